package org.whiskerbloom.game;

import org.whiskerbloom.engine.EngineActivity;
import org.whiskerbloom.test.HostLog;

// The game's activity with the rewarded video.
public class ZorbeltActivityWithoutMoreRate extends EngineActivity {
    public static void showAdColonyVideoAd() { HostLog.add("showAdColonyVideoAd"); }
}
