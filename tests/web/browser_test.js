#!/usr/bin/env node
// The web build in a real headless Chromium (the system's, no browser
// download), served from 127.0.0.1, in the page's test mode where
// wbTest.step(n) runs exactly n frames. The same steps run in the native
// headless driver, and the pictures and sound calls are compared with its.
//
//   node browser_test.js --web build/web --whiskerbloom build/asan/whiskerbloom --out DIR
//
// Exit status 0 when every check passed, 1 when one failed, 77 (skipped)
// when Chromium, the web build or playwright-core is missing.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const kSkip = 77;
const kSurface = { w: 1024, h: 768 };
// Two renderers draw the same frame with different edges: within this.
const kMeanTolerance = 1.5;       // mean absolute difference per channel
const kFarFraction = 0.01;        // share of pixels differing by more than kFar
const kFar = 16;

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const webDir = path.resolve(option('--web', 'build/web'));
const nativeBin = path.resolve(option('--whiskerbloom', 'build/asan/whiskerbloom'));
const outDir = path.resolve(option('--out', 'build/web-test'));
const { findChromium, waitBooted, step, toPage, touch, tap, findPicture } = require('./harness.js');
const chromiumPath = findChromium();

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(kSkip);
}
if (!fs.existsSync(chromiumPath)) skip(`no Chromium at ${chromiumPath} (apt-get install chromium)`);
if (!fs.existsSync(path.join(webDir, 'game.js'))) skip(`no web build in ${webDir} (emscripten missing?)`);
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (e) {
  skip('playwright-core is not installed (npm ci in tests/web)');
}
const { serve } = require('../../platform/web/serve.js');

// --- the native side: the headless driver on the same steps -----------------
// Steps are the driver's script commands; the browser side replays them.
const kTapPlay = [535, 256];     // the title's play button
const kTapKitty = [272, 428];    // kitty 1 on the selection
const kTapCurtain = [900, 680];  // the bath curtain's close button
const kJourney = [
  ['wait', 2.5], ['shot', 'title'],
  ['tap', ...kTapPlay], ['wait', 2], ['shot', 'selection'],
  ['tap', ...kTapKitty], ['wait', 1.5], ['tap', ...kTapCurtain], ['wait', 1], ['shot', 'bath'],
];

function runNative() {
  const dir = path.join(outDir, 'native');
  fs.mkdirSync(dir, { recursive: true });
  const script = kJourney.map(([cmd, ...a]) =>
    cmd === 'shot' ? `screenshot ${a[0]}.png\ndump ${a[0]}.json` : `${cmd} ${a.join(' ')}`).join('\n') + '\n';
  // The native side draws with the same OpenGL ES 2.0 renderer where EGL
  // gives it a context, else with the software renderer.
  const run = (renderer) => execFileSync(nativeBin,
    ['--headless', '--surface', `${kSurface.w}x${kSurface.h}`, '--renderer', renderer, '--script', '-', '--out', dir],
    { input: script, stdio: ['pipe', 'ignore', 'pipe'],
      env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
  try {
    run('gl');
    console.log('native pictures drawn with --renderer gl');
  } catch (e) {
    console.log(`no native GL (${String(e.stderr || e.message).trim().split('\n').pop()}): --renderer software`);
    run('software');
  }
  const read = (name) => ({ png: fs.readFileSync(path.join(dir, `${name}.png`)),
                            dump: JSON.parse(fs.readFileSync(path.join(dir, `${name}.json`), 'utf8')) });
  return { title: read('title'), selection: read('selection'), bath: read('bath') };
}

// --- the browser side -----------------------------------------------------------
async function openGame(context, base, query = 'test=1') {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.cdp = await context.newCDPSession(page);
  await page.goto(`${base}?${query}&surface=${kSurface.w}x${kSurface.h}`);
  await waitBooted(page, page.cdp);
  return page;
}

async function replay(page, commands, onShot) {
  for (const [cmd, ...a] of commands) {
    if (cmd === 'wait') await step(page, Math.round(a[0] * 60));
    else if (cmd === 'tap') await tap(page, a[0], a[1]);
    else if (cmd === 'shot') await onShot(a[0]);
  }
}

// Compares the canvas with a PNG inside the page (both decoded by the browser
// without colour conversion); keeps the canvas as DIR/web/NAME.png.
async function compareWith(page, png, name) {
  const result = await page.evaluate(async (b64) => {
    const canvas = document.getElementById('canvas');
    const w = canvas.width, h = canvas.height;
    const pixels = (source) => {
      const c = document.createElement('canvas');
      c.width = w; c.height = h;
      const g = c.getContext('2d');
      g.drawImage(source, 0, 0);
      return g.getImageData(0, 0, w, h).data;
    };
    const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                          { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    if (image.width !== w || image.height !== h) return { size: [image.width, image.height, w, h] };
    const a = pixels(canvas), b = pixels(image);
    let sum = 0, far = 0, lit = 0;
    for (let i = 0; i < a.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; c++) {
        const d = Math.abs(a[i + c] - b[i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 16) far++;
      if (a[i] + a[i + 1] + a[i + 2] > 30) lit++;
    }
    const n = w * h;
    return { mean: sum / (n * 3), farFraction: far / n, litFraction: lit / n, png: canvas.toDataURL('image/png') };
  }, png.toString('base64'));
  if (result.png) {
    fs.mkdirSync(path.join(outDir, 'web'), { recursive: true });
    fs.writeFileSync(path.join(outDir, 'web', `${name}.png`), Buffer.from(result.png.split(',')[1], 'base64'));
  }
  return result;
}

function expectSamePicture(result, what) {
  if (result.size) throw new Error(`${what}: sizes differ ${result.size}`);
  console.log(`  ${what}: mean difference ${result.mean.toFixed(3)}, ${(result.farFraction * 100).toFixed(3)} % far`);
  // A blank canvas would be far from any scene of the game.
  expect(result.litFraction > 0.5, `${what}: the canvas is mostly dark (${result.litFraction})`);
  expect(result.mean <= kMeanTolerance && result.farFraction <= kFarFraction,
         `${what}: mean difference ${result.mean.toFixed(3)}, ${(result.farFraction * 100).toFixed(2)} % far`);
}

// The canvas as raw pixels (to compare two moments of the page itself).
const canvasPng = (page) => page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'))
  .then((url) => Buffer.from(url.split(',')[1], 'base64'));

const dumpOf = (page) => page.evaluate(() => wbTest.dump());
const soundCall = (c) => {
  const out = { op: c.op };
  if ('file' in c) out.file = path.basename(c.file);
  if ('loop' in c) out.loop = c.loop;
  if ('id' in c) out.id = c.id;
  if ('value' in c) out.value = Math.round(c.value * 1e6) / 1e6;
  return out;
};
async function tapPicture(page, picture) {
  const node = findPicture((await dumpOf(page)).tree, picture);
  expect(node, `no ${picture} on the screen`);
  const [x, y, w, h] = node.worldBox;
  await tap(page, x + w / 2, y + h / 2);
}

// --- a tiny runner ---------------------------------------------------------------
class CheckFailed extends Error {}
function expect(ok, message) { if (!ok) throw new CheckFailed(message); }
function expectEqual(actual, wanted, message) {
  const a = JSON.stringify(actual), b = JSON.stringify(wanted);
  expect(a === b, `${message}:\n  got    ${a}\n  wanted ${b}`);
}

const checks = [];
const check = (name, fn) => checks.push({ name, fn });

// --- the checks ----------------------------------------------------------------------
let native;

check('the journey draws and sounds as the native driver: title, kitty selection, bath', async (ctx) => {
  const page = await openGame(ctx.context, ctx.base);
  const audioBefore = await page.evaluate(() => wbTest.audio());
  expect(audioBefore.state !== 'running' && !audioBefore.musicPlaying,
         `sound plays before any gesture: ${JSON.stringify(audioBefore)}`);
  await replay(page, kJourney, async (name) => {
    const dump = await dumpOf(page);
    expectEqual(dump.scene, native[name].dump.scene, `${name}: the running scene`);
    expectEqual(dump.frame, native[name].dump.frame, `${name}: frames since launch`);
    expectSamePicture(await compareWith(page, native[name].png, name), name);
  });
  // The same sound calls as the native run, in order; the backend first
  // hears the volumes it starts with when it is installed.
  const nativeCalls = native.bath.dump.events.filter((e) => e.kind === 'sound').map(soundCall);
  const webCalls = (await page.evaluate(() => wbTest.sounds())).map(soundCall);
  const lead = webCalls.slice(0, webCalls.length - nativeCalls.length);
  expect(lead.every((c) => /Volume$/.test(c.op) && c.value === 1), `unexpected calls first: ${JSON.stringify(lead)}`);
  expectEqual(webCalls.slice(lead.length), nativeCalls, 'sound calls');
  expectEqual(nativeCalls.slice(0, 2), [{ op: 'playMusic', file: 'Screen 1.mp3', loop: true },
                                        { op: 'musicVolume', value: 0.2 }], 'the launch music');
  expect(nativeCalls.some((c) => c.op === 'playEffect' && c.file === 'whiskerbloom '), 'the title voice');
  // The first touch started the sound: the music plays, at 0.2.
  await page.waitForFunction(() => wbTest.audio().musicPlaying, null, { timeout: 10000 });
  const audio = await page.evaluate(() => wbTest.audio());
  expectEqual([audio.state, path.basename(audio.music), Math.round(audio.musicVolume * 100) / 100],
              ['running', 'Screen 1.mp3', 0.2], 'the music after the first touch');
  expectEqual(page.errors, [], 'page errors');
  ctx.bathPage = page;
});

check('a lost and restored WebGL context draws the same picture again', async (ctx) => {
  const page = ctx.bathPage;
  expect(page, 'needs the bath of the journey');
  await page.evaluate(() => wbTest.redraw());
  const before = await canvasPng(page);
  await page.evaluate(() => { window.wbLose = document.getElementById('canvas').getContext('webgl')
                                .getExtension('WEBGL_lose_context'); wbLose.loseContext(); });
  await page.waitForFunction(() => wbTest.contextEvents().lost === 1);
  expectEqual(await step(page, 1), 0, 'frames run while the context is lost');
  await page.evaluate(() => wbLose.restoreContext());
  await page.waitForFunction(() => wbTest.contextEvents().restored === 1);
  await page.evaluate(() => wbTest.redraw());
  expectSamePicture(await compareWith(page, before, 'bath-restored'), 'after the restored context');
  expectEqual((await dumpOf(page)).scene, 'Phase2_BathView', 'the scene after the restored context');
});

check('touches: each finger its own id, the mouse is finger 0, at the points touched', async (ctx) => {
  const page = await openGame(ctx.context, ctx.base);
  await step(page, 150);
  const a = { id: 11, x: 100, y: 600 }, b = { id: 12, x: 800, y: 200 }, b2 = { id: 12, x: 700, y: 300 };
  const c = { id: 13, x: 400, y: 400 };
  // The protocol's touchEnd lists the fingers that lift (none: all of them).
  await touch(page, 'touchStart', [a]);
  await touch(page, 'touchStart', [a, b]);
  await touch(page, 'touchMove', [a, b2]);
  await touch(page, 'touchEnd', [a]);          // the first finger lifts
  await touch(page, 'touchStart', [b2, c]);    // a new finger takes the free id
  await touch(page, 'touchEnd', [c]);
  await touch(page, 'touchEnd', []);
  const m = await toPage(page, 300, 500);
  await page.mouse.move(m.x, m.y);
  await page.mouse.down();
  await page.mouse.move(m.x + 50, m.y);
  await page.mouse.up();
  const got = (await page.evaluate(() => wbTest.touches()))
    .map((t) => [t.phase, t.id, Math.round(t.x), Math.round(t.y)]);
  expectEqual(got, [
    ['begin', 1, 100, 600], ['begin', 2, 800, 200], ['move', 2, 700, 300], ['end', 1, 100, 600],
    ['begin', 1, 400, 400], ['end', 1, 400, 400], ['end', 2, 700, 300],
    ['begin', 0, 300, 500], ['move', 0, 350, 500], ['end', 0, 350, 500],
  ], 'touches handed to the game');
  await page.close();
});

check('a mouse click plays: the play button opens the kitty selection', async (ctx) => {
  const page = await openGame(ctx.context, ctx.base);
  await step(page, 150);
  const at = await toPage(page, ...kTapPlay);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await step(page, 1);
  await page.mouse.up();
  await step(page, 120);
  expectEqual((await dumpOf(page)).scene, 'Character_Selection', 'the scene after the click');
  // The kitties have jumped in and stand still for a while: those frames run
  // and draw nothing (the canvas keeps its picture).
  const counts = () => page.evaluate(() => [wbTest.framesRun(), wbTest.framesDrawn()]);
  const [run0, drawn0] = await counts();
  await step(page, 60);
  const [run1, drawn1] = await counts();
  expectEqual(run1 - run0, 60, 'frames run on the kitty selection');
  expect(drawn1 - drawn0 < 40, `frames drawn of 60 on the still kitty selection: ${drawn1 - drawn0}`);
  expect(drawn0 > 150, `frames drawn of the moving title and the kitties' jump: ${drawn0}`);
  await page.close();
});

check('Escape and Backspace are the back key; a hidden page is the background', async (ctx) => {
  const page = await openGame(ctx.context, ctx.base);
  const state = async () => {
    const d = await dumpOf(page);
    return [d.scene, d.animating, Math.round(d.audio.musicVolume * 100) / 100, d.audio.effectsVolume];
  };
  for (const key of ['Escape', 'Backspace']) {
    await step(page, 150);
    await tap(page, ...kTapPlay);
    await step(page, 120);
    expectEqual((await dumpOf(page)).scene, 'Character_Selection', `before ${key}`);
    await page.keyboard.press(key);
    await step(page, 60);
    expectEqual((await dumpOf(page)).scene, 'Main_Screen', `after ${key} on the kitty selection`);
  }
  // The page's visibility as the browser reports it when the tab is hidden.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await step(page, 2);
  expectEqual(await state(), ['Main_Screen', false, 0, 0], 'hidden');
  await setHidden(false);
  await step(page, 2);
  expectEqual(await state(), ['Main_Screen', true, 0.15, 1], 'shown again');
  await page.close();
});

check('share offers Image_Save.png as a download; host calls are logged', async (ctx) => {
  const page = await openGame(ctx.context, ctx.base);
  const logged = [];
  page.on('console', (m) => { if (m.text().startsWith('host: ')) logged.push(m.text().split(' ')[1]); });
  await replay(page, kJourney.filter(([cmd]) => cmd !== 'shot'), async () => {});
  await step(page, 180);
  await tapPicture(page, 'Setting_setting.png');
  await step(page, 100);
  const download = page.waitForEvent('download', { timeout: 20000 });
  await tapPicture(page, 'Setting_share.png');
  for (let i = 0; i < 10 && !(await page.evaluate(() => wbTest.shares().length)); i++) await step(page, 30);
  const file = await download;
  expectEqual(file.suggestedFilename(), 'Image_Save.png', 'the download');
  const bytes = fs.readFileSync(await file.path());
  expectEqual([...bytes.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47], 'a PNG');
  expect(bytes.length > 10000, `a picture of the scene, not ${bytes.length} bytes`);
  const hostCalls = (await dumpOf(page)).events.filter((e) => e.kind === 'host').map((e) => e.call);
  expect(hostCalls.includes('SaveImageAndroidJNI'), `no share call among ${hostCalls}`);
  // Every host call since the page was watched went to the console too, in order.
  expect(logged.includes('SaveImageAndroidJNI'), `the share was not logged: ${logged}`);
  expectEqual(logged, hostCalls.slice(hostCalls.length - logged.length), 'host calls logged to the console');
  await page.close();
});

// The records IDBFS keeps for the writable folder: what a reload reads back.
const savedFiles = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('/save');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    const files = {};
    const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
    cursor.onerror = () => reject(cursor.error);
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) { db.close(); resolve(files); return; }
      if (c.value.contents) files[c.key] = new TextDecoder().decode(c.value.contents);
      c.continue();
    };
  };
}));
const savedState = (page) => page.evaluate(() => wbTest.storage());

check('the settings survive a reload, written whole; the sound switch lives for one session', async (ctx) => {
  const page = await openGame(ctx.context, ctx.base);
  await step(page, 150);
  expectEqual(await page.evaluate(() => [wbTest.host('isAdColonyAdAvailable'), wbTest.host('noSuchCall')]),
              [1, 0], 'host callbacks run by name');
  await step(page, 1);  // the frame after the store's flush copies the folder
  await page.waitForFunction(() => { const s = wbTest.storage(); return !s.busy && s.saved > 0; });
  expectEqual((await savedState(page)).failed, 0, 'failed saves');
  // What a reload reads back: the store as the game flushed it, and no half-written copy.
  let files = await savedFiles(page);
  expectEqual(Object.keys(files).filter((f) => f.startsWith('/save/UserDefault')), ['/save/UserDefault.xml'],
              'the saved store');
  expect(/key="isAdColonyAdAvailable"/.test(files['/save/UserDefault.xml']),
         `the flag is not in the saved store:\n${files['/save/UserDefault.xml']}`);

  // The sound switched off in the settings panel, then the page reloaded.
  await replay(page, kJourney.filter(([cmd]) => cmd !== 'shot'), async () => {});
  await step(page, 180);  // the bath's touch comes on
  await tapPicture(page, 'Setting_setting.png');
  await step(page, 100);  // the buttons take touches 1.5 s after unfolding
  await tapPicture(page, 'Setting_sound-on.png');
  await step(page, 2);
  expectEqual((await dumpOf(page)).globals.sound_flag, 0, 'sound after the switch');
  await page.waitForFunction(() => !wbTest.storage().busy);
  files = await savedFiles(page);
  expect(!/sound_flag/.test(files['/save/UserDefault.xml']), 'the sound switch was saved');
  await page.reload();
  await page.waitForFunction(() => window.wbTest && Module.wbBooted, null, { timeout: 60000 });
  await step(page, 150);
  const dump = await dumpOf(page);
  expectEqual(dump.userDefaults.isAdColonyAdAvailable, 'true', 'the saved flag after the reload');
  expectEqual([dump.globals.sound_flag, Math.round(dump.audio.musicVolume * 100) / 100, dump.audio.effectsVolume],
              [1, 0.2, 1], 'sound flag and volumes after the reload');
  expect(findPicture(dump.tree, 'Setting_sound-on.png'), 'the title shows the sound as on');
  // The first touch starts the sound: the music plays at the game's volume.
  await tap(page, 100, 100);
  await page.waitForFunction(() => wbTest.audio().musicPlaying, null, { timeout: 10000 });
  const audio = await page.evaluate(() => wbTest.audio());
  expectEqual([audio.state, Math.round(audio.musicVolume * 100) / 100], ['running', 0.2], 'the music after the reload');
  expectEqual(page.errors, [], 'page errors');
  await page.close();
});

// --- main -----------------------------------------------------------------------------
(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  native = runNative();
  let server;
  const port = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  const browser = await chromium.launch({
    executablePath: chromiumPath, headless: true,
    // WebGL on the software GL; no background connections (the machine's
    // network is closed to them); root cannot start Chromium in its sandbox.
    args: ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-quic', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  const context = await browser.newContext({ viewport: { width: kSurface.w, height: kSurface.h }, hasTouch: true,
                                             acceptDownloads: true });
  const ctx = { context, base: `http://127.0.0.1:${port}/` };
  let passed = 0, failed = 0;
  for (const { name, fn } of checks) {
    try {
      await fn(ctx);
      passed++;
      console.log(`ok - ${name}`);
    } catch (e) {
      failed++;
      console.log(`not ok - ${name}\n  ${e instanceof CheckFailed ? e.message : e.stack}`);
    }
  }
  await browser.close();
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
