package org.whiskerbloom.game;

import org.whiskerbloom.test.HostLog;

// The game's application class.
public class Whiskerbloom {
    private static final Whiskerbloom instance = new Whiskerbloom();

    public static Whiskerbloom getInstance() {
        HostLog.add("getInstance");
        return instance;
    }
}
