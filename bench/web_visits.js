#!/usr/bin/env node
// Figures of the web version as a family's visits meet it, in headless
// Chromium on its software GL: the bytes the server sends on a first visit
// (with and without the precompressed copies) and on a second one (the
// service worker's copy), the time from opening the page to the title's
// first frame on a first and a second visit, and what the drawing buffer's
// cap saves on a phone (frames a second at the capped and the full density).
// Measured, not asserted.
//
//   taskset -c 0,1 node bench/web_visits.js [--web build/web] [--loads N]
// (needs the web build and tests/web's npm packages: ./play --web or ./test)
'use strict';
const path = require('path');

const root = path.resolve(__dirname, '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const webDir = path.resolve(arg('--web', path.join(root, 'build/web')));
const kLoads = Number(arg('--loads', 5));
const { chromium } = require(path.join(root, 'tests/web/node_modules/playwright-core'));
const { serve } = require(path.join(root, 'platform/web/serve.js'));

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;

// A server that counts the bytes it writes (headers included).
async function countingServer(options) {
  let server;
  const port = await new Promise((resolve) => { server = serve(webDir, 0, resolve, options); });
  const sockets = new Set();
  let closed = 0;
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => { closed += s.bytesWritten; sockets.delete(s); });
  });
  return {
    base: `http://127.0.0.1:${port}/`,
    bytes: () => closed + [...sockets].reduce((n, s) => n + s.bytesWritten, 0),
    close: () => { for (const s of sockets) s.destroy(); server.close(); },
  };
}

async function visit(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.wbFirstFrameMs, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => Module.wbFirstFrameMs);
  // The offline copy is made after the start: part of the first visit.
  await page.waitForFunction(() => wbLoader.state().offlineReady, null, { timeout: 60000 });
  await page.waitForTimeout(300);
  return { page, firstFrame };
}

async function visits(browser, precompressed) {
  const server = await countingServer({ precompressed });
  const first = [], second = [];
  let firstBytes = 0, secondBytes = 0;
  for (let i = 0; i < kLoads; i++) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    let before = server.bytes();
    const a = await visit(context, server.base);
    firstBytes = server.bytes() - before;
    first.push(a.firstFrame);
    await a.page.close();
    before = server.bytes();
    const b = await visit(context, server.base);
    secondBytes = server.bytes() - before;
    second.push(b.firstFrame);
    await context.close();
  }
  server.close();
  return { first, second, firstBytes, secondBytes };
}

// Frames a second on a portrait phone at a drawing buffer of `surface`.
async function phoneFps(browser, base, surface) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                             isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(`${base}?sw=0&fullscreen=0${surface ? `&surface=${surface}` : ''}`);
  await page.waitForFunction(() => window.wbTest && Module.wbFirstFrameMs, null, { timeout: 60000 });
  const cdp = await context.newCDPSession(page);
  const tap = async (x, y) => {
    const at = await page.evaluate(([a, b]) => wbTest.engineToPage(a, b), [x, y]);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
    await page.waitForTimeout(50);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  // Waits are in the game's time (a slow machine runs it slower than the clock).
  const gameWait = async (seconds) => {
    const until = (await page.evaluate(() => wbTest.framesRun())) + Math.round(seconds * 60);
    await page.waitForFunction((n) => wbTest.framesRun() >= n, until, { timeout: 120000, polling: 100 });
  };
  const out = {};
  await gameWait(2.5);
  for (const [scene, taps] of [['title', []], ['bath', [[535, 256, 2], [272, 428, 1.5], [900, 680, 1]]]]) {
    for (const [x, y, wait] of taps) {
      await tap(x, y);
      await gameWait(wait);
    }
    out[scene] = await page.evaluate(async () => {
      const f0 = wbTest.framesRun(), t0 = performance.now();
      let frames = 0, on = true;
      const count = () => { if (on) { frames++; requestAnimationFrame(count); } };
      requestAnimationFrame(count);
      await new Promise((r) => setTimeout(r, 3000));
      on = false;
      const dt = (performance.now() - t0) / 1000;
      return { steps: (wbTest.framesRun() - f0) / dt, frames: frames / dt, scene: wbTest.dump().scene };
    });
  }
  out.buffer = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  await context.close();
  return out;
}

async function main() {
  const browser = await chromium.launch({
    executablePath: process.env.WB_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-background-networking', '--disable-component-update', '--no-first-run',
           ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  const compressed = await visits(browser, true);
  const plain = await visits(browser, false);
  console.log('| visit | bytes sent, precompressed copies | without them |\n|---|---:|---:|');
  console.log(`| first | ${compressed.firstBytes} (${kib(compressed.firstBytes)}) | ${plain.firstBytes} (${kib(plain.firstBytes)}) |`);
  console.log(`| second | ${compressed.secondBytes} (${kib(compressed.secondBytes)}) | ${plain.secondBytes} (${kib(plain.secondBytes)}) |`);
  const ms = (xs) => `${median(xs).toFixed(0)} ms (${xs.map((t) => t.toFixed(0)).join(', ')})`;
  console.log(`\npage open to first frame, first visit: ${ms(compressed.first)}; second visit: ${ms(compressed.second)}`);
  console.log(`without the precompressed copies: first ${ms(plain.first)}; second ${ms(plain.second)}`);

  const server = await countingServer({});
  const capped = await phoneFps(browser, server.base, null);
  const full = await phoneFps(browser, server.base, '2532x1170');
  server.close();
  console.log('\n| portrait phone, buffer | title steps/s | frames/s | bath steps/s | frames/s |\n|---|---:|---:|---:|---:|');
  for (const r of [capped, full]) {
    console.log(`| ${r.buffer.join(' x ')} | ${r.title.steps.toFixed(1)} | ${r.title.frames.toFixed(1)} | ` +
                `${r.bath.steps.toFixed(1)} (${r.bath.scene}) | ${r.bath.frames.toFixed(1)} |`);
  }
  await browser.close();
}

main().catch((e) => { console.error(e); process.exit(1); });
