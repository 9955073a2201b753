package org.whiskerbloom.game;

import org.whiskerbloom.test.HostLog;

// The game's bridge class: sharing, and the host's callbacks into the game.
public final class AndroidJNI {
    private AndroidJNI() {}

    public static void SaveImageAndroidJNI(String fileName) { HostLog.add("SaveImageAndroidJNI " + fileName); }

    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
    public static native void saveShareCallback();
    public static native void ScaleMyView();
}
