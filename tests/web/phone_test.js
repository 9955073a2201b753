#!/usr/bin/env node
// The web build on phones (Chromium's phone emulation: a touch screen,
// three device pixels to the CSS pixel), held upright and held sideways:
// the game gets a landscape surface at the phone's density, lies wholly
// inside the screen (turned a quarter on the upright one), and plays from
// the title to an activity by real touch events; turning the phone in the
// middle of a touch loses nothing; no browser gesture takes a finger.
//
//   node phone_test.js --web build/web --out DIR
// Exit status 0 when every check passed, 1 when one failed, 77 (skipped)
// when Chromium, the web build or playwright-core is missing.
'use strict';
const fs = require('fs');
const path = require('path');
const h = require('./harness.js');
const { expect, expectEqual, step, dumpOf, touch, tap, tapPicture, pointOn } = h;

const webDir = path.resolve(h.option('--web', 'build/web'));
const outDir = path.resolve(h.option('--out', 'build/web-phone-test'));
const { chromium, launchOptions } = h.browserOrSkip(webDir);

const kPhones = [
  { name: 'portrait phone', viewport: { width: 390, height: 844 } },
  { name: 'landscape phone', viewport: { width: 844, height: 390 } },
];
const kScale = 3;

const phoneContext = (browser, viewport) =>
  browser.newContext({ viewport, deviceScaleFactor: kScale, isMobile: true, hasTouch: true });

// The canvas and the game's design area on the page, in CSS pixels.
const placement = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const d = wbTest.dump().design;
  const corners = (pts) => pts.map(([x, y]) => wbFit.surfaceToPage(x, y));
  const box = (pts) => {
    const xs = pts.map((p) => p.x), ys = pts.map((p) => p.y);
    return { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
  };
  const [dw, dh] = d.size;
  return {
    buffer: [c.width, c.height],
    screen: [innerWidth, innerHeight],
    fit: wbTest.fit(),
    maxLongSide: wbFit.maxLongSide,
    canvas: box(corners([[0, 0], [c.width, 0], [0, c.height], [c.width, c.height]])),
    design: box([[0, 0], [dw, 0], [0, dh], [dw, dh]].map(([x, y]) => wbTest.engineToPage(x, y))),
  };
});

function expectInside(box, [w, h], what) {
  const e = 0.5;
  expect(box.left >= -e && box.top >= -e && box.right <= w + e && box.bottom <= h + e,
         `${what} is not inside the ${w} x ${h} screen: ${JSON.stringify(box)}`);
}

// The surface is landscape, at the phone's density (up to the cap), and the
// game is wholly inside the screen, as large as it fits.
function expectFitted(p, viewport, what) {
  const [bw, bh] = p.buffer;
  const long = Math.max(viewport.width, viewport.height), short = Math.min(viewport.width, viewport.height);
  expect(bw > bh, `${what}: the surface ${bw} x ${bh} is not landscape`);
  expect(Math.abs(bw / bh - long / short) < 0.01, `${what}: the surface ${bw} x ${bh} is not the screen's shape`);
  expect(bw <= p.maxLongSide && bw >= Math.min(p.maxLongSide, long * kScale) - 1,
         `${what}: the surface ${bw} x ${bh} does not follow the density ${kScale} up to ${p.maxLongSide}`);
  expectEqual(p.fit.turned, viewport.height > viewport.width, `${what}: turned a quarter`);
  expectInside(p.canvas, p.screen, `${what}: the canvas`);
  expectInside(p.design, p.screen, `${what}: the game`);
  const fills = Math.abs(p.canvas.right - p.canvas.left - p.screen[0]) < 1 ||
                Math.abs(p.canvas.bottom - p.canvas.top - p.screen[1]) < 1;
  expect(fills, `${what}: the canvas does not fill the screen either way: ${JSON.stringify(p.canvas)}`);
}

// The curtain is down while its close button lies on the game's area (a
// lifted curtain is moved far off it).
const curtainDown = async (page) => {
  const d = await dumpOf(page);
  const close = h.findPicture(d.tree, 'Loading_close.png');
  if (!close) return false;
  const [x, y] = close.worldBox, [w, hgt] = d.design.size;
  return x >= 0 && y >= 0 && x < w && y < hgt;
};

const shownFoam = async (page) => {
  let n = 0;
  const walk = (node) => {
    if (/^bath2_soap-foam/.test(node.picture || '') && node.visible !== false && node.opacity > 0) n++;
    (node.children || []).forEach(walk);
  };
  walk((await dumpOf(page)).tree);
  return n;
};

// A finger dragged from one engine point to another in `frames` frames.
async function drag(page, from, to, frames) {
  await touch(page, 'touchStart', [{ id: 1, ...from }]);
  for (let i = 1; i <= frames; i++) {
    const t = i / frames;
    await touch(page, 'touchMove', [{ id: 1, x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t }]);
    await step(page, 1);
  }
  await touch(page, 'touchEnd', []);
  await step(page, 1);
}

const checks = [];
const check = (name, fn) => checks.push({ name, fn });

for (const phone of kPhones) {
  check(`${phone.name}: a landscape surface wholly inside the screen; title, kitty, bath, curtain, washing by touch`,
        async ({ browser, base }) => {
    const context = await phoneContext(browser, phone.viewport);
    const page = await h.openGame(context, `${base}?test=1&sw=0`);
    await step(page, 150);
    expectFitted(await placement(page), phone.viewport, 'the title');
    fs.mkdirSync(outDir, { recursive: true });
    await page.screenshot({ path: path.join(outDir, `${phone.name.replace(/ /g, '-')}-title.png`) });

    await tapPicture(page, 'MainScrn_play.png');
    // The first touch asked for fullscreen (a phone) and then for landscape.
    // (Headless Chromium grants fullscreen; the lock it may refuse.)
    await page.waitForFunction(() => wbTest.fit().fullscreen !== 'asked' && wbTest.fit().orientation !== 'asked');
    const screenAsked = await page.evaluate(() => [wbTest.fit(), !!document.fullscreenElement]);
    expectEqual([screenAsked[0].fullscreen, screenAsked[1]], ['entered', true], 'fullscreen after the first touch');
    expect(/^(locked|refused: )/.test(screenAsked[0].orientation),
           `landscape was not asked for: ${screenAsked[0].orientation}`);
    console.log(`  orientation lock: ${screenAsked[0].orientation}`);
    await step(page, 120);
    expectEqual((await dumpOf(page)).scene, 'Character_Selection', 'after the play button');
    await tapPicture(page, 'Character-1.png');
    await step(page, 90);
    expectEqual((await dumpOf(page)).scene, 'Phase2_BathView', 'after kitty 1');
    await tapPicture(page, 'Loading_close.png');
    await step(page, 60);
    expect(!(await curtainDown(page)), 'the curtain is still down');
    await page.screenshot({ path: path.join(outDir, `${phone.name.replace(/ /g, '-')}-bath.png`) });
    // The bath takes touches 3 s after it opened: the soap rubbed on the kitty foams.
    await step(page, 90);
    const before = await shownFoam(page);
    await drag(page, await pointOn(page, 'bath2_soap.png'), await pointOn(page, 'Cat_1.json', 0.12, 0.12), 90);
    await step(page, 18);
    const after = await shownFoam(page);
    expect(after > before, `the soap made no foam (${before} -> ${after} foam spots shown)`);
    expectFitted(await placement(page), phone.viewport, 'the bath');
    expectEqual(page.errors, [], 'page errors');
    await context.close();
  });
}

check('the phone turned in the middle of a touch: re-fitted at once, the touch goes on and chooses the kitty',
      async ({ browser, base }) => {
  const upright = kPhones[0].viewport;
  const sideways = { width: upright.height, height: upright.width };
  const context = await phoneContext(browser, upright);
  const page = await h.openGame(context, `${base}?test=1&sw=0&fullscreen=0`);
  await step(page, 150);
  await tapPicture(page, 'MainScrn_play.png');
  await step(page, 120);
  const kitty = await pointOn(page, 'Character-1.png');
  await touch(page, 'touchStart', [{ id: 1, ...kitty }]);
  await step(page, 1);
  const fitsBefore = (await page.evaluate(() => wbTest.fit())).fits;
  await page.setViewportSize(sideways);
  const turned = await placement(page);
  expect(turned.fit.fits > fitsBefore, 'no fit after the turn');
  expectFitted(turned, sideways, 'after the turn');
  await touch(page, 'touchMove', [{ id: 1, x: kitty.x + 10, y: kitty.y }]);
  await step(page, 1);
  await touch(page, 'touchEnd', []);
  await step(page, 1);
  const got = (await page.evaluate(() => wbTest.touches())).map((t) => [t.phase, t.id, Math.round(t.x), Math.round(t.y)]);
  const at = (p, dx = 0) => [Math.round(p.x + dx), Math.round(p.y)];
  // A touch lands on whole CSS pixels: within one of them (2.6 engine points here).
  const near = (a, b) => Math.abs(a[0] - b[0]) <= 3 && Math.abs(a[1] - b[1]) <= 3;
  const tail = got.slice(-3);
  expectEqual(tail.map((t) => [t[0], t[1]]), [['begin', 1], ['move', 1], ['end', 1]], 'the finger\'s touches');
  expect(near(tail[0].slice(2), at(kitty)) && near(tail[1].slice(2), at(kitty, 10)) && near(tail[2].slice(2), at(kitty, 10)),
         `the touches are not where the finger was: ${JSON.stringify(tail)} (kitty at ${at(kitty)})`);
  await step(page, 90);
  expectEqual((await dumpOf(page)).scene, 'Phase2_BathView', 'the kitty chosen across the turn');
  // And back upright: a tap plays at once.
  await page.setViewportSize(upright);
  expectFitted(await placement(page), upright, 'turned back');
  await tapPicture(page, 'Loading_close.png');
  await step(page, 60);
  expect(!(await curtainDown(page)), 'the curtain is still down after turning back');
  expectEqual(page.errors, [], 'page errors');
  await context.close();
});

check('no browser gesture: no scrolling, zooming, long-press menu, selection or double-tap zoom', async ({ browser, base }) => {
  const context = await phoneContext(browser, kPhones[0].viewport);
  const page = await h.openGame(context, `${base}?test=1&sw=0&fullscreen=0`);
  await step(page, 150);
  const styles = await page.evaluate(() => ['html', 'body', '#stage', '#canvas'].map((sel) => {
    const s = getComputedStyle(document.querySelector(sel));
    return [sel, s.touchAction, s.overscrollBehaviorY, s.userSelect];
  }));
  expectEqual(styles, [['html', 'none', 'none', 'none'], ['body', 'none', 'none', 'none'],
                       ['#stage', 'none', 'auto', 'none'], ['#canvas', 'none', 'auto', 'none']],
              'touch-action, overscroll-behavior and user-select');
  const viewport = await page.evaluate(() => document.querySelector('meta[name=viewport]').content);
  for (const part of ['width=device-width', 'maximum-scale=1', 'user-scalable=no']) {
    expect(viewport.includes(part), `the viewport meta lacks ${part}: ${viewport}`);
  }
  // The browser's own handling of these events is prevented, wherever on the page.
  const prevented = await page.evaluate(() => ['contextmenu', 'selectstart', 'dblclick', 'touchmove'].map((type) => {
    const e = type === 'touchmove' ? new TouchEvent(type, { bubbles: true, cancelable: true })
                                   : new MouseEvent(type, { bubbles: true, cancelable: true });
    document.getElementById('status').dispatchEvent(e);
    return [type, e.defaultPrevented];
  }));
  expectEqual(prevented, [['contextmenu', true], ['selectstart', true], ['dblclick', true], ['touchmove', true]],
              'prevented');
  // Two fingers spread and a finger pulled down: the page neither zooms nor scrolls.
  const mid = { x: 512, y: 384 };
  await touch(page, 'touchStart', [{ id: 1, x: mid.x - 50, y: mid.y }, { id: 2, x: mid.x + 50, y: mid.y }]);
  for (let i = 1; i <= 5; i++) {
    await touch(page, 'touchMove', [{ id: 1, x: mid.x - 50 - 40 * i, y: mid.y }, { id: 2, x: mid.x + 50 + 40 * i, y: mid.y }]);
  }
  await touch(page, 'touchEnd', []);
  await touch(page, 'touchStart', [{ id: 1, x: 300, y: 700 }]);
  for (let i = 1; i <= 5; i++) await touch(page, 'touchMove', [{ id: 1, x: 300, y: 700 - 100 * i }]);
  await touch(page, 'touchEnd', []);
  expectEqual(await page.evaluate(() => [visualViewport.scale, scrollX, scrollY, visualViewport.offsetTop]),
              [1, 0, 0, 0], 'zoom and scroll after a pinch and a pull');
  await context.close();
});

(async () => {
  const { base, server } = await h.serveDir(webDir);
  const browser = await chromium.launch(launchOptions);
  await h.runChecks(checks, { browser, base }, async () => {
    await browser.close();
    server.close();
  });
})().catch((e) => { console.error(e); process.exit(1); });
