package org.whiskerbloom.test;

import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import javax.imageio.ImageIO;
import org.whiskerbloom.engine.EngineRenderer;

// The library drawing through OpenGL ES 2.0 in the host's context, as an
// Android render thread drives it: the stand-in host makes an off-screen
// context on its render thread, then nativeSetPaths, nativeInit(1024, 768)
// and a second of frames. Each picture read from the context is the headless
// driver's screenshot of the same moment (same seed, same frames, same
// touches), drawn by the same GL renderer (--renderer gl): the title after a
// second, the kitty selection opened by a tap on the play button, and the
// selection again after the context was destroyed and made anew (every
// texture uploaded again, no second launch).
//
// Match: the same renderer on the same GL draws the same pixels, so every RGB
// value must be equal. A frame lost or added in the bridge moves only a few
// pixels (0.1 to 1.2 % of them at these moments), which a tolerance would let
// through; equality does not, and the test shows it can see the slip: each
// picture must differ from the headless screenshot one frame earlier.
//
// Exits 77 (skipped) when the machine has no OpenGL ES 2.0 through EGL.
//
//   java -Xcheck:jni -Dwb.lib=... -Dwb.hooks=... -Dwb.gl=... -Dwb.whiskerbloom=...
//        org.whiskerbloom.test.DrawingTest full ASSETS WRITABLE
public final class DrawingTest {
    private static final int W = 1024, H = 768;
    private static final int SKIPPED = 77;
    private static final List<String> failures = new ArrayList<>();
    private static Path work;

    // The moments compared, as the headless driver's script says them, each
    // also one frame earlier ("-1"); the render thread below plays the same
    // frames and touches.
    private static final String SCRIPT = String.join("\n",
        "frames 59", "screenshot title-1.png", "frames 1", "screenshot title.png",
        "down 0 535 256", "up 0 535 256", "frames 57", "screenshot selection-1.png", "frames 1",
        "screenshot selection.png",
        "surface", "frames 29", "screenshot after-loss-1.png", "frames 1", "screenshot after-loss.png", "");

    private static void check(boolean ok, String what) {
        if (!ok) failures.add(what);
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) EngineRenderer.nativeRender();
    }

    public static void main(String[] args) throws Exception {
        String assets = args[1];
        Path writable = Path.of(args[2]);
        work = writable.getParent();
        System.load(System.getProperty("wb.lib"));
        System.load(System.getProperty("wb.hooks"));
        System.load(System.getProperty("wb.gl"));

        int[] outcome = {0};
        Thread renderThread = new Thread(null, () -> {
            String noGl = GlContext.create(W, H);
            if (noGl != null) {
                System.out.println("SKIPPED: no OpenGL ES 2.0 through EGL here: " + noGl);
                outcome[0] = SKIPPED;
                return;
            }
            System.out.println("drawing with " + GlContext.rendererName());
            try {
                run(assets, writable, headlessScreenshots(assets));
            } catch (Throwable t) {  // a pending exception left by native code lands here
                t.printStackTrace();
                failures.add("exception reached Java: " + t);
            } finally {
                GlContext.destroy();
            }
        }, "GLThread", 64L << 20);
        renderThread.start();
        renderThread.join();
        if (outcome[0] == SKIPPED) System.exit(SKIPPED);
        if (!failures.isEmpty()) {
            for (String f : failures) System.out.println("FAILED: " + f);
            System.exit(1);
        }
        System.out.println("drawing test passed");
    }

    private static Path headlessScreenshots(String assets) throws Exception {
        Path out = work.resolve("headless");
        Path script = work.resolve("moments.txt");
        Files.writeString(script, SCRIPT);
        Process p = new ProcessBuilder(System.getProperty("wb.whiskerbloom"), "--headless", "--surface", W + "x" + H,
                                       "--seed", "1", "--assets", assets, "--renderer", "gl",
                                       "--writable", Files.createDirectories(work.resolve("headless-writable")).toString(),
                                       "--out", out.toString(), "--script", script.toString())
                        .redirectErrorStream(true).redirectOutput(work.resolve("headless.log").toFile()).start();
        if (p.waitFor() != 0) throw new IllegalStateException("the headless driver failed: see headless.log");
        return out;
    }

    private static void run(String assets, Path writable, Path reference) throws Exception {
        EngineRenderer.nativeSetPaths(assets, writable.toString());
        BridgeHooks.seedRandom(1);
        EngineRenderer.nativeInit(W, H);
        frames(60);
        compare("title.png", reference);

        // The play button opens the kitty selection.
        EngineRenderer.nativeTouchesBegin(0, 535, H - 256);
        frames(1);
        EngineRenderer.nativeTouchesEnd(0, 535, H - 256);
        frames(59);
        check("Character_Selection".equals(BridgeHooks.sceneClass()), "the play button opens the selection");
        compare("selection.png", reference);

        // The context dies and a new one is made: the same picture, drawn
        // with textures uploaded again into the new context; no relaunch.
        int scenes = BridgeHooks.countEvents("scene", "", "");
        GlContext.destroy();
        String noGl = GlContext.create(W, H);
        check(noGl == null, "a second context: " + noGl);
        EngineRenderer.nativeInit(W, H);
        frames(30);
        compare("after-loss.png", reference);
        check(BridgeHooks.countEvents("scene", "", "") == scenes, "no scene started by the new context");
        check(BridgeHooks.countEvents("sound", "op", "playMusic") == 1, "the music started once");
        check("Character_Selection".equals(BridgeHooks.sceneClass()), "the selection stays");
    }

    private static void compare(String name, Path reference) throws Exception {
        byte[] gl = GlContext.readPixels();
        if (gl == null) {
            failures.add(name + ": no picture read from the context");
            return;
        }
        save(gl, work.resolve("gl-" + name).toFile());
        long[] same = differences(gl, reference.resolve(name), name);
        long[] earlier = differences(gl, reference.resolve(name.replace(".png", "-1.png")), name + " one frame earlier");
        if (same == null || earlier == null) return;
        System.out.println(name + ": " + same[0] + " pixels differ from the headless picture, " + earlier[0] +
                           " from the one a frame earlier");
        check(same[1] >= 50, name + ": the reference holds a picture (" + same[1] + " colours)");
        check(same[0] == 0, name + ": " + same[0] + " pixels differ from the headless picture of the same moment");
        check(earlier[0] > 0, name + ": the picture a frame earlier is the same, so a lost frame would not show");
    }

    // {pixels whose RGB differ, colours in the reference}, or null (a failure noted) when it cannot be read.
    private static long[] differences(byte[] gl, Path file, String what) throws Exception {
        BufferedImage want = ImageIO.read(file.toFile());
        if (want == null) {
            failures.add(what + ": no headless picture");
            return null;
        }
        if (want.getWidth() != W || want.getHeight() != H) {
            failures.add(what + ": the headless screenshot is " + want.getWidth() + "x" + want.getHeight());
            return null;
        }
        long differ = 0;
        Set<Integer> colours = new HashSet<>();
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                int rgb = want.getRGB(x, y) & 0xffffff;
                colours.add(rgb);
                int at = (y * W + x) * 4;
                int got = ((gl[at] & 0xff) << 16) | ((gl[at + 1] & 0xff) << 8) | (gl[at + 2] & 0xff);
                if (got != rgb) differ++;
            }
        }
        return new long[] {differ, colours.size()};
    }

    private static void save(byte[] rgba, File file) throws Exception {
        BufferedImage img = new BufferedImage(W, H, BufferedImage.TYPE_INT_RGB);
        for (int i = 0, n = W * H; i < n; i++)
            img.setRGB(i % W, i / W, ((rgba[4 * i] & 0xff) << 16) | ((rgba[4 * i + 1] & 0xff) << 8) | (rgba[4 * i + 2] & 0xff));
        ImageIO.write(img, "png", file);
    }
}
