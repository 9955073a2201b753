package org.whiskerbloom.test;

// A look into the game from the test (libwhiskerbloom_bridge_hooks): calls the
// bridge facade's members by name and reads the engine's state.
public final class BridgeHooks {
    private BridgeHooks() {}

    // Calls demoClass::<member>; answers the member's result for the queries,
    // false for the rest; throws IllegalArgumentException for an unknown name.
    public static native boolean callBridge(String member);
    public static native String[] bridgeMembers();
    public static native String sceneClass();
    public static native boolean userDefaultBool(String key, boolean fallback);
    public static native float musicVolume();
    public static native float effectsVolume();
    public static native boolean animating();
    // Counts the recorded events of a kind whose field holds the value ("" for any).
    public static native int countEvents(String kind, String field, String value);
    public static native void watchForeground();
    public static native int foregroundNotifications();
    // The game's random numbers from this seed on (the headless driver's default is 1).
    public static native void seedRandom(int seed);
}
