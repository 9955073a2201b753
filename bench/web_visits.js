#!/usr/bin/env node
// Figures of the web version as a family's visits meet it, in headless
// Chromium on its software GL: the bytes the server sends on a first visit
// (with and without the precompressed copies) and on a second one (the
// service worker's copy), the time from opening the page to the title's
// first frame on a first and a second visit, and what the drawing buffer's
// cap saves on a phone (the cost of a frame at the capped and the full
// density).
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
  const firstFrame = await page.evaluate(() => [Module.wbFirstFrameMs, wbLoader.state().downloadedMs]);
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

// The cost of a frame on a portrait phone at a drawing buffer of `surface`
// (test mode: 30 frames stepped, then the canvas read back so the GPU
// process has drawn them all), for the title and the bath: ms a frame.
async function phoneFrameMs(browser, base, surface) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                             isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(`${base}?test=1&sw=0&fullscreen=0${surface ? `&surface=${surface}` : ''}`);
  await page.waitForFunction(() => window.wbTest && Module.wbBooted, null, { timeout: 60000 });
  const cdp = await context.newCDPSession(page);
  const step = (n) => page.evaluate((k) => wbTest.step(k), n);
  const tap = async (x, y) => {
    const at = await page.evaluate(([a, b]) => wbTest.engineToPage(a, b), [x, y]);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
    await step(1);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await step(1);
  };
  const cost = () => page.evaluate(() => {
    const c = document.getElementById('canvas');
    const sync = () => {
      const g = document.createElement('canvas').getContext('2d');
      g.drawImage(c, 0, 0, 1, 1);
      return g.getImageData(0, 0, 1, 1).data[0];
    };
    const runs = [];
    for (let r = 0; r < 3; r++) {
      sync();
      const t0 = performance.now();
      wbTest.step(30);
      sync();
      runs.push((performance.now() - t0) / 30);
    }
    return runs.sort((a, b) => a - b)[1];
  });
  await step(150);
  const out = { title: await cost() };
  // The buttons by their pictures: the game lays itself out by the surface's size.
  const centre = (picture) => page.evaluate((name) => {
    const find = (n) => {
      if (n.picture === name && n.visible !== false) return n;
      for (const c of n.children || []) { const hit = find(c); if (hit) return hit; }
      return null;
    };
    const [x, y, w, h] = find(wbTest.dump().tree).worldBox;
    return [x + w / 2, y + h / 2];
  }, picture);
  for (const [picture, frames] of [['MainScrn_play.png', 120], ['Character-1.png', 90], ['Loading_close.png', 60]]) {
    await tap(...(await centre(picture)));
    await step(frames);
  }
  out.bath = await cost();
  out.scene = await page.evaluate(() => wbTest.dump().scene);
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
  // [first frame, downloads done] a load: medians of each.
  const ms = (xs) => `${median(xs.map((x) => x[0])).toFixed(0)} ms (downloads done at ` +
                     `${median(xs.map((x) => x[1])).toFixed(0)} ms; ${xs.map((x) => x[0].toFixed(0)).join(', ')})`;
  console.log(`\npage open to first frame, first visit: ${ms(compressed.first)}; second visit: ${ms(compressed.second)}`);
  console.log(`without the precompressed copies: first ${ms(plain.first)}; second ${ms(plain.second)}`);

  const server = await countingServer({});
  const capped = await phoneFrameMs(browser, server.base, null);
  const full = await phoneFrameMs(browser, server.base, '2532x1170');
  server.close();
  console.log('\n| portrait phone, drawing buffer | title, ms a frame | bath, ms a frame |\n|---|---:|---:|');
  for (const r of [capped, full]) {
    console.log(`| ${r.buffer.join(' x ')} | ${r.title.toFixed(1)} | ${r.bath.toFixed(1)} (${r.scene}) |`);
  }
  await browser.close();
}

main().catch((e) => { console.error(e); process.exit(1); });
