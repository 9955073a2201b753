package org.whiskerbloom.engine;

import org.whiskerbloom.test.AudioLog;

// The host's player, as the native side calls it: records every call.
public final class EngineAudio {
    private EngineAudio() {}

    public static void preloadEffect(String path) { AudioLog.add("preloadEffect " + AudioLog.path(path)); }

    public static void playEffect(int id, String path, boolean loop) {
        AudioLog.add("playEffect " + id + " " + AudioLog.path(path) + " " + loop);
    }

    public static void pauseEffect(int id) { AudioLog.add("pauseEffect " + id); }

    public static void resumeEffect(int id) { AudioLog.add("resumeEffect " + id); }

    public static void stopEffect(int id) { AudioLog.add("stopEffect " + id); }

    public static void stopAllEffects() { AudioLog.add("stopAllEffects"); }

    public static void playMusic(String path, boolean loop) { AudioLog.add("playMusic " + AudioLog.path(path) + " " + loop); }

    public static void stopMusic() { AudioLog.add("stopMusic"); }

    public static void setMusicVolume(float volume) { AudioLog.add("setMusicVolume " + volume); }

    public static void setEffectsVolume(float volume) { AudioLog.add("setEffectsVolume " + volume); }

    public static void onPause() { AudioLog.add("onPause"); }

    public static void onResume() { AudioLog.add("onResume"); }
}
