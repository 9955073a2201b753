// What the phone, offline and server tests of the web build share: finding
// Chromium (skipped without it), launching it with WebGL on its software GL,
// serving a folder, real touches through the DevTools protocol at the points
// wbTest.engineToPage gives, and a tiny runner of named checks.
'use strict';
const fs = require('fs');
const path = require('path');

const kSkip = 77;

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(kSkip);
}

// WB_CHROMIUM, else the chromium on the PATH (Debian's: /usr/bin/chromium).
function findChromium() {
  if (process.env.WB_CHROMIUM) return process.env.WB_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

// playwright-core and Chromium, and the web build in webDir; skipped without.
function browserOrSkip(webDir) {
  const executablePath = findChromium();
  if (!fs.existsSync(executablePath)) skip(`no Chromium at ${executablePath} (apt-get install chromium)`);
  if (!fs.existsSync(path.join(webDir, 'game.js')) || !fs.existsSync(path.join(webDir, 'sw.js'))) {
    skip(`no web build in ${webDir} (emscripten missing?)`);
  }
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch (e) {
    skip('playwright-core is not installed (npm ci in tests/web)');
  }
  // WebGL on the software GL; no background connections (the machine's
  // network is closed to them); root cannot start Chromium in its sandbox.
  const args = ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];
  return { chromium, launchOptions: { executablePath, headless: true, args } };
}

const { serve } = require('../../platform/web/serve.js');
// Serves `dir` on a free port: { base, server }.
async function serveDir(dir, options) {
  let server;
  const port = await new Promise((resolve) => { server = serve(dir, 0, resolve, options); });
  return { base: `http://127.0.0.1:${port}/`, server };
}

// Waits until the game booted, asking through the DevTools protocol itself:
// playwright's own evaluate counts as a user gesture, which would let sound
// start before any touch.
async function waitBooted(page, cdp, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const { result } = await cdp.send('Runtime.evaluate', {
      expression: '!!(window.wbTest && window.Module && Module.wbBooted)', returnByValue: true });
    if (result.value) return;
    if (Date.now() > until) throw new Error(`the game did not boot in ${timeoutMs / 1000} s`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Opens the game and waits until it booted.
async function openGame(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.cdp = await context.newCDPSession(page);
  await page.goto(url);
  await waitBooted(page, page.cdp);
  return page;
}

const step = (page, n) => page.evaluate((k) => wbTest.step(k), n);
const dumpOf = (page) => page.evaluate(() => wbTest.dump());
const toPage = (page, x, y) => page.evaluate(([a, b]) => wbTest.engineToPage(a, b), [x, y]);

// Real touch events: `points` are engine points with an id each (for
// touchEnd, the fingers that lift).
async function touch(page, type, points) {
  const touchPoints = [];
  for (const p of points) {
    const at = await toPage(page, p.x, p.y);
    touchPoints.push({ x: at.x, y: at.y, id: p.id });
  }
  await page.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
}

// The driver's tap: down, one frame, up, one frame.
async function tap(page, x, y) {
  await touch(page, 'touchStart', [{ id: 1, x, y }]);
  await step(page, 1);
  await touch(page, 'touchEnd', []);
  await step(page, 1);
}

// A shown picture (or skeleton file) in the dump's tree.
function findPicture(node, picture) {
  if (!node) return null;
  if ((node.picture === picture || node.file === picture) && node.visible !== false) return node;
  for (const child of node.children || []) {
    const hit = findPicture(child, picture);
    if (hit) return hit;
  }
  return null;
}

// The engine point at fractions (fx, fy) of a shown picture's box.
async function pointOn(page, picture, fx = 0.5, fy = 0.5) {
  const node = findPicture((await dumpOf(page)).tree, picture);
  expect(node, `no ${picture} on the screen`);
  const [x, y, w, h] = node.worldBox;
  return { x: x + w * fx, y: y + h * fy };
}

async function tapPicture(page, picture) {
  const p = await pointOn(page, picture);
  await tap(page, p.x, p.y);
}

// --- the runner
class CheckFailed extends Error {}
function expect(ok, message) { if (!ok) throw new CheckFailed(message); }
function expectEqual(actual, wanted, message) {
  const a = JSON.stringify(actual), b = JSON.stringify(wanted);
  expect(a === b, `${message}:\n  got    ${a}\n  wanted ${b}`);
}

// Runs every check in order with ctx; exit status 0 when all passed, else 1.
async function runChecks(checks, ctx, done = async () => {}) {
  let failed = 0;
  for (const { name, fn } of checks) {
    try {
      await fn(ctx);
      console.log(`ok - ${name}`);
    } catch (e) {
      failed++;
      console.log(`not ok - ${name}\n  ${e instanceof CheckFailed ? e.message : e.stack}`);
    }
  }
  await done();
  console.log(failed ? `${failed} failed` : 'all passed');
  process.exit(failed ? 1 : 0);
}

module.exports = {
  kSkip, option, skip, findChromium, browserOrSkip, serveDir, waitBooted, openGame, step, dumpOf, toPage, touch, tap,
  findPicture, pointOn, tapPicture, expect, expectEqual, runChecks,
};
