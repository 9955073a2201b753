package org.whiskerbloom.game;

import org.whiskerbloom.test.HostLog;

// An application class whose getInstance has another signature.
public class Whiskerbloom {
    public static Object getInstance() {
        HostLog.add("getInstance");
        return new Object();
    }
}
