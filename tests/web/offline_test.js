#!/usr/bin/env node
// The web build as a family meets it: offline after the first visit, a new
// build taking the place of the kept one whole, installable (Chromium's own
// check, in a profile kept on disk as an installed app needs), a loading bar
// that fills under a slow network, a failed download that offers to try
// again, and a browser without WebGL told so.
//
//   node offline_test.js --web build/web --out DIR
// Exit status 0 when every check passed, 1 when one failed, 77 (skipped)
// when Chromium, the web build or playwright-core is missing.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness.js');
const { expect, expectEqual, step, dumpOf, tapPicture } = h;

const webDir = path.resolve(h.option('--web', 'build/web'));
const outDir = path.resolve(h.option('--out', 'build/web-offline-test'));
const { chromium, launchOptions } = h.browserOrSkip(webDir);
const packageBuild = path.join(__dirname, '../../platform/web/package_build.js');

const kViewport = { width: 1024, height: 768 };
const buildInfo = (dir) => {
  const page = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  return { page: JSON.parse(/wbBuildInfo = (\{.*?\});/.exec(page)[1]).hash,
           cache: 'whiskerbloom-' + JSON.parse(/self\.wbBuild = (\{.*?\});/.exec(sw)[1]).name };
};

// The kept copies of the game: cache names and each cache's file names.
const cached = (page) => page.evaluate(async () => {
  const out = {};
  for (const key of await caches.keys()) {
    out[key] = (await (await caches.open(key)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
  }
  return out;
});

// The title drawn: the canvas is mostly lit, the title scene runs.
async function expectTitle(page, what) {
  const lit = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const g = document.createElement('canvas');
    g.width = c.width; g.height = c.height;
    const x = g.getContext('2d');
    x.drawImage(c, 0, 0);
    const d = x.getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 30) n++;
    return n / (c.width * c.height);
  });
  expect(lit > 0.5, `${what}: the canvas is mostly dark (${lit})`);
  expectEqual((await dumpOf(page)).scene, 'Main_Screen', `${what}: the scene`);
}

async function playsATap(page, what) {
  await tapPicture(page, 'MainScrn_play.png');
  await step(page, 120);
  expectEqual((await dumpOf(page)).scene, 'Character_Selection', `${what}: after the play button`);
}

const checks = [];
const check = (name, fn) => checks.push({ name, fn });

check('first visit, then no network: a reload draws the title and a tap plays', async (ctx) => {
  const page = await h.openGame(ctx.context, `${ctx.kept.base}?test=1`);
  ctx.keptPage = page;
  await page.waitForFunction(() => wbTest.loader().offlineReady && navigator.serviceWorker.controller, null,
                             { timeout: 30000 });
  const info = buildInfo(ctx.keptDir);
  const files = ['favicon.ico', 'game.data', 'game.js', 'game.wasm', 'index.html', 'manifest.webmanifest',
                 'page_fit.js', 'page_loader.js', 'web-icon-192.png', 'web-icon-512.png'];
  expectEqual(await cached(page), { [info.cache]: files }, 'the kept copy');
  await ctx.context.setOffline(true);
  const asked = ctx.kept.requests.length;
  try {
    await page.reload();
    await page.waitForFunction(() => window.wbTest && Module.wbBooted, null, { timeout: 60000 });
    await step(page, 150);
    await expectTitle(page, 'offline');
    // The browser's own check for a new sw.js is not under the emulated
    // network (on a real phone it finds none): every other file came from the copy.
    expectEqual(ctx.kept.requests.slice(asked).filter((p) => p !== '/sw.js'), [],
                'requests that reached the server while offline');
    await playsATap(page, 'offline');
  } finally {
    await ctx.context.setOffline(false);
  }
  expectEqual(page.errors, [], 'page errors');
});

check('a new build on the server replaces the kept one whole on the next visit', async (ctx) => {
  const page = ctx.keptPage;
  expect(page, 'needs the first visit');
  const old = buildInfo(ctx.keptDir);
  // A new build: another game.js, packaged again.
  const marker = '\n// another build of the game\n';
  fs.appendFileSync(path.join(ctx.keptDir, 'game.js'), marker);
  execFileSync(process.execPath, [packageBuild, '--out', ctx.keptDir], { stdio: 'ignore' });
  const next = buildInfo(ctx.keptDir);
  expect(next.page !== old.page && next.cache !== old.cache, 'the new build has the old names');
  // The next visit finds it, fetches it whole and starts again from it. The
  // page waits only a moment for the server's answer before it plays the kept
  // build (a slow network must not keep a child waiting), so on a busy
  // machine the visit after that is the one that finds the new build waiting.
  let visits = 0, onNewBuild = false;
  while (!onNewBuild && visits < 3) {
    ++visits;
    await page.reload();
    await page.waitForFunction(() => window.wbTest && Module.wbBooted, null, { timeout: 60000 });
    onNewBuild = await page.evaluate((hash) => wbBuildInfo.hash === hash, next.page);
  }
  expect(onNewBuild, `the new build did not start in ${visits} visits`);
  const kept = await cached(page);
  expectEqual(Object.keys(kept), [next.cache], 'the kept copies after the update');
  const keptScript = await page.evaluate(async () => (await caches.match('game.js')).text());
  expect(keptScript.endsWith(marker), 'the kept game.js is not the new build\'s');
  await step(page, 150);
  await expectTitle(page, 'the new build');
  await playsATap(page, 'the new build');
  expectEqual(page.errors, [], 'page errors');
});

check('a copy is never kept of files that are not all of one build', async (ctx) => {
  // The server's game.js changed after the build was packaged (a build
  // being made again while it is served): sw.js names another game.js.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-mixed-'));
  for (const f of fs.readdirSync(webDir)) fs.copyFileSync(path.join(webDir, f), path.join(dir, f));
  fs.appendFileSync(path.join(dir, 'game.js'), '\n// half of a new build\n');
  fs.rmSync(path.join(dir, 'game.js.br'));
  fs.rmSync(path.join(dir, 'game.js.gz'));
  const mixed = await countedServer(dir);
  try {
    const page = await h.openGame(ctx.context, `${mixed.base}?test=1`);
    await page.waitForFunction(() => wbLoader.state().offline !== 'asked' && wbLoader.state().offline !== 'not asked',
                               null, { timeout: 30000 });
    expectEqual(await page.evaluate(async () => [await caches.keys(), !!navigator.serviceWorker.controller,
                                                 wbLoader.state().offline]),
                [[], false, 'not kept'], 'kept copies, a controlling worker, the offline copy');
    await step(page, 150);
    await expectTitle(page, 'played from the network');
    await page.close();
  } finally {
    mixed.server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

check('installable: Chromium finds nothing missing; the manifest and its icons', async (ctx) => {
  const page = ctx.keptPage;
  expect(page, 'needs the first visit');
  const { installabilityErrors } = await page.cdp.send('Page.getInstallabilityErrors');
  expectEqual(installabilityErrors, [], 'installability errors');
  const { url, errors, data } = await page.cdp.send('Page.getAppManifest');
  expectEqual(errors, [], `errors in ${url}`);
  const m = JSON.parse(data);
  expectEqual([m.name, m.short_name, m.orientation, m.start_url], ['Whiskerbloom', 'Whiskerbloom', 'landscape', './'],
              'name, short name, orientation and start');
  expect(['fullscreen', 'standalone'].includes(m.display), `display ${m.display}`);
  for (const colour of [m.background_color, m.theme_color]) expect(/^#[0-9a-f]{6}$/.test(colour), `colour ${colour}`);
  // Each icon is a PNG of the size it claims; the tab icon is there too.
  const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
    const r = await fetch(icon.src);
    const b = new DataView(await r.arrayBuffer());
    return [icon.sizes, r.headers.get('Content-Type'), `${b.getUint32(16)}x${b.getUint32(20)}`];
  })), m.icons);
  expectEqual(icons.map((i) => i[0]).sort(), ['192x192', '512x512'], 'icon sizes');
  for (const [sizes, type, real] of icons) expectEqual([type, real], ['image/png', sizes], `icon ${sizes}`);
  const favicon = await page.evaluate(async () => {
    const r = await fetch('/favicon.ico');
    const b = new Uint8Array(await r.arrayBuffer());
    return [r.status, b[2], b[4], String.fromCharCode(...b.subarray(23, 26))];
  });
  expectEqual(favicon, [200, 1, 1, 'PNG'], 'favicon.ico: an icon of one PNG');
});

// Polls the loading bar until the game runs: every value it showed, in order.
async function barValues(page) {
  const values = [];
  for (let i = 0; i < 600; i++) {
    const s = await page.evaluate(() => {
      const bar = document.querySelector('progress, [role=progressbar]');
      return { value: bar ? Number(bar.value ?? bar.getAttribute('aria-valuenow')) : null, booted: !!(window.Module && Module.wbBooted) };
    });
    if (values[values.length - 1] !== s.value) values.push(s.value);
    if (s.booted) break;
    await page.waitForTimeout(50);
  }
  return values;
}

check('the loading bar fills with the downloads on a slow network', async (ctx) => {
  const page = await ctx.context.newPage();
  const cdp = await ctx.context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  // About 1.5 MB a second: the build's compressed 3 MB take a couple of seconds.
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 40, downloadThroughput: 1.5e6, uploadThroughput: 1e6 });
  await page.goto(`${ctx.plain.base}?test=1&sw=0`, { waitUntil: 'commit' });
  const values = await barValues(page);
  const inBetween = values.filter((v) => v > 0 && v < 1);
  expect(inBetween.length >= 4, `the bar did not move as bytes came: ${values}`);
  expect(values.every((v, i) => i === 0 || v >= values[i - 1]), `the bar went back: ${values}`);
  expectEqual(values[values.length - 1], 1, `the bar's last value (${values})`);
  expectEqual(await page.evaluate(() => document.getElementById('status').hidden), true, 'the bar hidden once playing');
  console.log(`  the bar showed ${values.length} values: ${values.map((v) => v.toFixed(2)).join(' ')}`);
  await page.close();
});

check('a failed download says so and offers to try again, which plays', async (ctx) => {
  const cases = [
    ['game.data', (route) => route.abort('internetdisconnected')],
    ['game.wasm', (route) => route.fulfill({ status: 503, body: 'busy' })],
  ];
  for (const [file, failure] of cases) {
    const page = await ctx.context.newPage();
    let failures = 1;
    await page.route(`**/${file}`, (route) => (failures-- > 0 ? failure(route) : route.continue()));
    // The other file is slow to come (held back 3 s): "Try again" is tapped
    // while it still downloads, as a child on a slow network would.
    const other = file === 'game.wasm' ? 'game.data' : 'game.wasm';
    await page.route(`**/${other}`, async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 3000));
      await route.continue();
    });
    await page.goto(`${ctx.plain.base}?test=1&sw=0`);
    await page.waitForSelector('#retry', { state: 'visible', timeout: 30000 });
    const message = await page.textContent('#message');
    expect(/could not be downloaded.*try again/i.test(message), `${file}: the message '${message}'`);
    expectEqual(await page.evaluate(() => wbLoader.state().phase), 'failed', `${file}: the loader`);
    await page.click('#retry');
    await page.waitForFunction(() => window.wbTest && Module.wbBooted, null, { timeout: 60000 }).catch(async (e) => {
      throw new Error(`${file}: no game after trying again (${JSON.stringify(await page.evaluate(() => wbLoader.state()))}, ` +
                      `'${await page.textContent('#message')}'): ${e.message}`);
    });
    await step(page, 150);
    await expectTitle(page, `${file} after trying again`);
    expectEqual(await page.isVisible('#retry'), false, `${file}: the retry button after playing`);
    await page.close();
  }
});

check('a browser without WebGL is told so plainly, and nothing big is downloaded', async (ctx) => {
  const page = await ctx.context.newPage();
  await page.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
      return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
    };
  });
  const asked = [];
  page.on('request', (r) => asked.push(new URL(r.url()).pathname));
  await page.goto(`${ctx.plain.base}?sw=0`);
  await page.waitForFunction(() => /WebGL/.test(document.getElementById('message').textContent), null, { timeout: 20000 });
  expect(await page.isVisible('#message'), 'the message is not shown');
  expectEqual(await page.isVisible('#retry'), false, 'a retry that could not help');
  expect(!asked.some((p) => /game\.(wasm|data|js)$/.test(p)), `downloaded without WebGL: ${asked}`);
  await page.screenshot({ path: path.join(outDir, 'no-webgl.png') });
  await page.close();
});

// A server that lists the paths asked for.
async function countedServer(dir) {
  const s = await h.serveDir(dir);
  s.requests = [];
  s.server.on('request', (req) => { s.requests.push(new URL(req.url, 'http://x').pathname); });
  return s;
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const keptDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-offline-'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-profile-'));
  for (const f of fs.readdirSync(webDir)) fs.copyFileSync(path.join(webDir, f), path.join(keptDir, f));
  const kept = await countedServer(keptDir);
  const plain = await countedServer(webDir);
  // A profile kept on disk: Chromium answers installability only there.
  const context = await chromium.launchPersistentContext(profile, { ...launchOptions, viewport: kViewport, hasTouch: true });
  await h.runChecks(checks, { context, kept, plain, keptDir }, async () => {
    await context.close();
    kept.server.close();
    plain.server.close();
    fs.rmSync(keptDir, { recursive: true, force: true });
    fs.rmSync(profile, { recursive: true, force: true });
  });
})().catch((e) => { console.error(e); process.exit(1); });
