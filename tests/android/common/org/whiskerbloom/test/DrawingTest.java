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
// and a second of frames. Each picture read from the context matches the
// headless driver's software screenshot of the same moment (same seed, same
// frames, same touches): the title after a second, the kitty selection
// opened by a tap on the play button, and the selection again after the
// context was destroyed and made anew (every texture uploaded again, no
// second launch).
//
// Match: over the RGB channels, the mean absolute difference of each channel
// is at most 1.5, and at most 1 % of the pixels differ by more than 16 in
// some channel (renderers differ along picture edges).
//
// Exits 77 (skipped) when the machine has no OpenGL ES 2.0 through EGL.
//
//   java -Xcheck:jni -Dwb.lib=... -Dwb.hooks=... -Dwb.gl=... -Dwb.whiskerbloom=...
//        org.whiskerbloom.test.DrawingTest full ASSETS WRITABLE
public final class DrawingTest {
    private static final int W = 1024, H = 768;
    private static final double MEAN_LIMIT = 1.5;
    private static final int FAR = 16;
    private static final double FAR_SHARE = 0.01;
    private static final int SKIPPED = 77;
    private static final List<String> failures = new ArrayList<>();
    private static Path work;

    // The moments compared, as the headless driver's script says them; the
    // render thread below plays the same frames and touches.
    private static final String SCRIPT = String.join("\n",
        "frames 60", "screenshot title.png",
        "down 0 535 256", "up 0 535 256", "frames 58", "screenshot selection.png",
        "surface", "frames 30", "screenshot after-loss.png", "");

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
        Path reference = headlessScreenshots(assets);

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
                run(assets, writable, reference);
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
                                       "--seed", "1", "--assets", assets,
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
        BufferedImage want = ImageIO.read(reference.resolve(name).toFile());
        if (gl == null || want == null) {
            failures.add(name + ": no picture to compare");
            return;
        }
        save(gl, work.resolve("gl-" + name).toFile());
        if (want.getWidth() != W || want.getHeight() != H) {
            failures.add(name + ": the headless screenshot is " + want.getWidth() + "x" + want.getHeight());
            return;
        }
        long[] sum = new long[3];
        long far = 0;
        Set<Integer> colours = new HashSet<>();
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                int argb = want.getRGB(x, y);
                colours.add(argb & 0xffffff);
                int at = (y * W + x) * 4;
                boolean isFar = false;
                for (int c = 0; c < 3; c++) {
                    int expected = (argb >> (16 - 8 * c)) & 0xff;
                    int d = Math.abs((gl[at + c] & 0xff) - expected);
                    sum[c] += d;
                    isFar |= d > FAR;
                }
                if (isFar) far++;
            }
        }
        double pixels = (double) W * H;
        String means = String.format("%.3f %.3f %.3f", sum[0] / pixels, sum[1] / pixels, sum[2] / pixels);
        System.out.println(name + ": mean differences (RGB) " + means + ", far pixels " + far);
        check(colours.size() >= 50, name + ": the reference holds a picture (" + colours.size() + " colours)");
        for (int c = 0; c < 3; c++) check(sum[c] / pixels <= MEAN_LIMIT, name + ": mean differences " + means);
        check(far <= FAR_SHARE * pixels, name + ": " + far + " pixels differ by more than " + FAR);
    }

    private static void save(byte[] rgba, File file) throws Exception {
        BufferedImage img = new BufferedImage(W, H, BufferedImage.TYPE_INT_RGB);
        for (int i = 0, n = W * H; i < n; i++)
            img.setRGB(i % W, i / W, ((rgba[4 * i] & 0xff) << 16) | ((rgba[4 * i + 1] & 0xff) << 8) | (rgba[4 * i + 2] & 0xff));
        ImageIO.write(img, "png", file);
    }
}
