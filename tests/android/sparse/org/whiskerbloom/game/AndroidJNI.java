package org.whiskerbloom.game;

// A bridge class that cannot share: only the callbacks.
public final class AndroidJNI {
    private AndroidJNI() {}

    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
    public static native void saveShareCallback();
    public static native void ScaleMyView();
}
