package org.whiskerbloom.engine;

import org.whiskerbloom.test.HostLog;

// The engine's activity, as far as the native side calls it.
public class EngineActivity {
    public static void showInterstitialAd() { HostLog.add("showInterstitialAd"); }

    public static void showMessageBox(String title, String text) { HostLog.add("messageBox " + title + "|" + text); }
}
