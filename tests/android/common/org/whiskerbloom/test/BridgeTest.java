package org.whiskerbloom.test;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.whiskerbloom.engine.EngineRenderer;
import org.whiskerbloom.game.AndroidJNI;

// Drives the Android library as a host would and checks what reached the Java
// side. "full": a host with every method the game calls. "sparse": one that
// lacks them all; every call must then do nothing, leave no exception behind
// and crash nothing.
//
//   java -Xcheck:jni -Dwb.lib=... -Dwb.hooks=... org.whiskerbloom.test.BridgeTest full|sparse ASSETS WRITABLE
public final class BridgeTest {
    private static final int KEYCODE_BACK = 4;
    private static final int KEYCODE_VOLUME_UP = 24;
    private static final List<String> failures = new ArrayList<>();
    private static boolean full;

    private static void check(boolean ok, String what) {
        if (!ok) failures.add(what);
    }

    private static void checkEqual(Object expected, Object actual, String what) {
        check(expected.equals(actual), what + ": expected " + expected + ", got " + actual);
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) EngineRenderer.nativeRender();
    }

    // A tap at a design point of the 1024 x 768 title, in surface pixels.
    private static void tap(float x, float y) {
        EngineRenderer.nativeTouchesBegin(0, x, 768 - y);
        frames(1);
        EngineRenderer.nativeTouchesEnd(0, x, 768 - y);
        frames(2);
    }

    public static void main(String[] args) throws Exception {
        full = args[0].equals("full");
        String assets = args[1];
        Path writable = Path.of(args[2]);
        System.load(System.getProperty("wb.lib"));
        System.load(System.getProperty("wb.hooks"));
        try {
            run(assets, writable);
        } catch (Throwable t) {  // a pending exception left by native code lands here
            t.printStackTrace();
            failures.add("exception reached Java: " + t);
        }
        if (!failures.isEmpty()) {
            for (String f : failures) System.out.println("FAILED: " + f);
            System.exit(1);
        }
        System.out.println("bridge test passed (" + args[0] + " host), host saw " + HostLog.calls());
    }

    // The title's music loops at 0.2 and its voice plays, from files of the
    // asset folder. The sparse host's player has none of the methods: each
    // is reported once, however often it is called, and nothing is heard.
    private static void checkLaunchSounds(String assets) {
        List<String> heard = AudioLog.calls();
        if (full) {
            List<String> wanted = List.of("playMusic Screen 1.mp3 true", "setMusicVolume 0.2",
                                          "playEffect 1 whiskerbloom  false");
            int at = 0;
            for (String call : heard) {
                if (at < wanted.size() && call.equals(wanted.get(at))) at++;
            }
            check(at == wanted.size(), "launch sounds in order " + wanted + ", heard " + heard);
            check(!AudioLog.paths().isEmpty(), "the player was given paths");
            for (String path : AudioLog.paths()) {
                check(path.startsWith(assets + "/") && Files.isRegularFile(Path.of(path)),
                      "a sound file of the asset folder: " + path);
            }
        } else {
            checkEqual(List.of(), heard, "the sparse player hears nothing");
        }
    }

    private static void checkMissingPlayerLoggedOnce() {
        String missing = "JNI: static method org/whiskerbloom/engine/EngineAudio.playEffect"
                         + "(ILjava/lang/String;Z)V not found (it does nothing)";
        check(BridgeHooks.countEvents("sound", "op", "playEffect") > 1, "effects played more than once");
        checkEqual(1, BridgeHooks.countEvents("log", "text", missing), "a missing player method logged once");
        checkEqual(List.of(), AudioLog.calls(), "the sparse player hears nothing");
    }

    private static void run(String assets, Path writable) throws Exception {
        EngineRenderer.nativeSetPaths(assets, writable.toString());
        BridgeHooks.watchForeground();

        // First surface: the game launches and shows the title.
        EngineRenderer.nativeInit(1024, 768);
        frames(60);
        checkEqual("Main_Screen", BridgeHooks.sceneClass(), "scene after launch");
        checkEqual(1, BridgeHooks.countEvents("sound", "op", "playMusic"), "music started");
        checkEqual(0.2f, BridgeHooks.musicVolume(), "music volume at launch");
        checkLaunchSounds(assets);

        // The surface again (context lost): same game, no restart.
        EngineRenderer.nativeInit(1024, 768);
        frames(2);
        checkEqual(1, BridgeHooks.foregroundNotifications(), "foreground notification");
        checkEqual(1, BridgeHooks.countEvents("scene", "", ""), "scenes started");
        checkEqual(1, BridgeHooks.countEvents("sound", "op", "playMusic"), "music started after a second surface");
        checkEqual("Main_Screen", BridgeHooks.sceneClass(), "scene after a second surface");

        // The title's back key asks the application class for its instance.
        check(EngineRenderer.nativeKeyDown(KEYCODE_BACK), "back key taken");
        check(!EngineRenderer.nativeKeyDown(KEYCODE_VOLUME_UP), "other keys left to the host");
        frames(2);
        checkEqual(full ? 1 : 0, HostLog.count("getInstance"), "getInstance calls");
        checkEqual("Main_Screen", BridgeHooks.sceneClass(), "the title stays after its back key");

        // Touches: the play button opens the selection; moves, cancels and a
        // batch whose arrays disagree change nothing.
        EngineRenderer.nativeTouchesBegin(3, 100, 100);
        EngineRenderer.nativeTouchesMove(new int[] {3}, new float[] {120}, new float[] {110});
        EngineRenderer.nativeTouchesMove(new int[] {3, 4}, new float[] {1}, new float[] {1, 2});
        EngineRenderer.nativeTouchesCancel(new int[] {3}, new float[] {120}, new float[] {110});
        frames(2);
        tap(535, 256);
        checkEqual("Character_Selection", BridgeHooks.sceneClass(), "scene after the play button");
        EngineRenderer.nativeKeyDown(KEYCODE_BACK);
        frames(2);
        checkEqual("Main_Screen", BridgeHooks.sceneClass(), "scene after the selection's back key");

        // Pause and resume: the game's background rule silences the player
        // before the host holds it; coming back, the host lets go first and
        // the foreground rule sets the volumes. Repeats change nothing.
        int heard = AudioLog.size();
        EngineRenderer.nativeOnPause();
        EngineRenderer.nativeOnPause();
        check(!BridgeHooks.animating(), "frames stop in the background");
        checkEqual(0.0f, BridgeHooks.musicVolume(), "music in the background");
        checkEqual(full ? List.of("setMusicVolume 0.0", "setEffectsVolume 0.0", "onPause") : List.of(),
                   AudioLog.since(heard), "the player on pause");
        frames(5);
        heard = AudioLog.size();
        EngineRenderer.nativeOnResume();
        EngineRenderer.nativeOnResume();
        check(BridgeHooks.animating(), "frames run again");
        checkEqual(0.15f, BridgeHooks.musicVolume(), "music back in the foreground");
        checkEqual(1.0f, BridgeHooks.effectsVolume(), "effects back in the foreground");
        checkEqual(full ? List.of("onResume", "setMusicVolume 0.15", "setEffectsVolume 1.0") : List.of(),
                   AudioLog.since(heard), "the player on resume");
        frames(2);

        // The facade: three members reach the host, the others nothing.
        int before = HostLog.size();
        for (String member : BridgeHooks.bridgeMembers()) {
            for (int i = 0; i < 2; i++) BridgeHooks.callBridge(member);
        }
        List<String> calls = HostLog.calls().subList(before, HostLog.size());
        List<String> expected = new ArrayList<>();
        if (full) {
            for (String c : new String[] {"showInterstitialAd", "SaveImageAndroidJNI Image_Save.png", "showAdColonyVideoAd"}) {
                expected.add(c);
                expected.add(c);
            }
        }
        checkEqual(expected, new ArrayList<>(calls), "host calls of the facade");

        // The host's callbacks: message boxes and the saved flag, the first
        // "video shown" before any "available".
        before = HostLog.size();
        AndroidJNI.AdColonyVideoShown();
        check(!BridgeHooks.userDefaultBool("isAdColonyAdAvailable", true), "flag false after video shown");
        check(!BridgeHooks.callBridge("isAdcolonyAdAvailable"), "facade reads false");
        AndroidJNI.isAdColonyAdAvailable();
        check(BridgeHooks.userDefaultBool("isAdColonyAdAvailable", false), "flag true after ad available");
        check(BridgeHooks.callBridge("isAdcolonyAdAvailable"), "facade reads true");
        AndroidJNI.saveShareCallback();
        AndroidJNI.ScaleMyView();
        checkEqual(1, BridgeHooks.countEvents("log", "text", "Sharing Done"), "share callback log line");
        expected.clear();
        if (full) {
            expected.add("messageBox AdColony Video Compelte|AdColony Video Compelte");
            expected.add("messageBox AdColony ad Available|AdColony ad Available");
        }
        checkEqual(expected, new ArrayList<>(HostLog.calls().subList(before, HostLog.size())), "message boxes");
        checkEqual(2, BridgeHooks.countEvents("messageBox", "", ""), "message boxes recorded");
        String saved = Files.readString(writable.resolve("UserDefault.xml"));
        check(saved.contains("isAdColonyAdAvailable"), "the flag is saved in the writable folder: " + saved);

        frames(10);
        checkEqual("Main_Screen", BridgeHooks.sceneClass(), "the game runs on");
        if (!full) checkMissingPlayerLoggedOnce();
    }
}
