#!/usr/bin/env node
// Figures of the web version in headless Chromium on its software GL
// (SwiftShader): the download, the time from opening the page to the
// title's first frame, and frames per second per scene at the browser's own
// pace (the page's normal mode, following the clock). Measured, not asserted.
//
//   node bench/web_bench.js [--web build/web] [--out DIR]
// (needs the web build and tests/web's npm packages: ./play --web or ./test)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const webDir = path.resolve(arg('--web', path.join(root, 'build/web')));
const outDir = path.resolve(arg('--out', path.join(root, 'build/web-bench')));
const { chromium } = require(path.join(root, 'tests/web/node_modules/playwright-core'));
const { serve } = require(path.join(root, 'platform/web/serve.js'));

const kLoads = 5;          // page loads for the first-frame time (median)
const kSeconds = 3;        // measured per scene
// The play-through's taps (engine points on 1024 x 768), as in the autoplay.
const kScenes = [
  { name: 'title', taps: [] },
  { name: 'selection', taps: [[535, 256]] },
  { name: 'bath', taps: [[272, 428], [900, 680]] },
  { name: 'dress-up', taps: [[959, 609], [842, 680]] },
  { name: 'feeding', taps: [[957, 187], [900, 680]] },
  { name: 'toy room', taps: [[957, 295], [900, 680]] },
  { name: 'photo booth', taps: [[956, 400], [900, 680]] },
];

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function sizes() {
  return ['index.html', 'game.js', 'game.wasm', 'game.data'].map((name) => {
    const bytes = fs.readFileSync(path.join(webDir, name));
    return { name, bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  });
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  let server;
  const port = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  const base = `http://127.0.0.1:${port}/?surface=1024x768`;
  const browser = await chromium.launch({
    executablePath: process.env.WB_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });

  const firstFrames = [];
  for (let i = 0; i < kLoads; i++) {
    const page = await context.newPage();
    await page.goto(base);
    await page.waitForFunction(() => window.Module && Module.wbFirstFrameMs, null, { timeout: 60000 });
    firstFrames.push(await page.evaluate(() => Module.wbFirstFrameMs));
    await page.close();
  }

  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.wbTest && Module.wbFirstFrameMs, null, { timeout: 60000 });
  const cdp = await context.newCDPSession(page);
  const tap = async (x, y) => {
    const at = await page.evaluate(([a, b]) => wbTest.engineToPage(a, b), [x, y]);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
    await page.waitForTimeout(50);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  const scenes = [];
  for (const scene of kScenes) {
    for (const [x, y] of scene.taps) {
      await tap(x, y);
      await page.waitForTimeout(2500);  // the scene opens, its curtain lifts
    }
    const m = await page.evaluate(async (seconds) => {
      let animationFrames = 0;
      let counting = true;
      const count = () => { if (counting) { animationFrames++; requestAnimationFrame(count); } };
      requestAnimationFrame(count);
      const f0 = wbTest.framesRun(), d0 = wbTest.framesDrawn(), t0 = performance.now();
      await new Promise((r) => setTimeout(r, seconds * 1000));
      counting = false;
      const dt = (performance.now() - t0) / 1000;
      return { fps: (wbTest.framesRun() - f0) / dt, drawnFps: (wbTest.framesDrawn() - d0) / dt,
               animationFps: animationFrames / dt, scene: wbTest.dump().scene };
    }, kSeconds);
    await page.screenshot({ path: path.join(outDir, `${scene.name.replace(/ /g, '-')}.png`) });
    scenes.push({ name: scene.name, ...m });
  }
  await browser.close();
  server.close();

  console.log('| file | bytes | gzip |\n|---|---:|---:|');
  for (const s of sizes()) console.log(`| ${s.name} | ${s.bytes} | ${s.gzip} |`);
  console.log(`\nfirst frame of the title after opening the page: median ${median(firstFrames).toFixed(0)} ms ` +
              `(${firstFrames.map((t) => t.toFixed(0)).join(', ')})\n`);
  console.log('| scene | running scene | game frames/s | of those drawn/s | animation frames/s |\n|---|---|---:|---:|---:|');
  for (const s of scenes)
    console.log(`| ${s.name} | ${s.scene} | ${s.fps.toFixed(1)} | ${s.drawnFps.toFixed(1)} | ${s.animationFps.toFixed(1)} |`);
}

main().catch((e) => { console.error(e); process.exit(1); });
