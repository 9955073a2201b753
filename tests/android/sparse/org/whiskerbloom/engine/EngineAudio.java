package org.whiskerbloom.engine;

import org.whiskerbloom.test.AudioLog;

// A player whose methods all have other signatures than the native side's.
public final class EngineAudio {
    private EngineAudio() {}

    public static void playEffect(String path, boolean loop) { AudioLog.add("playEffect " + path); }

    public static void setMusicVolume(double volume) { AudioLog.add("setMusicVolume " + volume); }
}
