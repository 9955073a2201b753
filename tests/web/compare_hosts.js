#!/usr/bin/env node
// The same scripts on the native headless driver and in a browser engine's
// page (wbTest.runScript): the built-in autoplay on 1024x768 and 1136x640
// (with a dump beside every screenshot) and the scripts in scripts/, which
// between them use every command of the driver. Every dump must be equal
// field for field (numbers to the float precision the game keeps them in),
// every screenshot within the renderers' parity tolerance (png.js). A
// difference names the script, the dump and the first differing field.
// Then a few checks of runScript itself: its statuses, messages and limits.
//
//   node compare_hosts.js --engine chromium|firefox|webkit --web build/web
//        --whiskerbloom build/asan/whiskerbloom --out DIR [--native DIR] [--figures]
//   node compare_hosts.js --native-only --whiskerbloom ... --native DIR
//
// The native runs are made first, or once for all engines with --native-only
// and then read from --native DIR.
// --figures also prints the seconds of each autoplay in the page beside the
// native driver's, and the time from opening the page to its first frame.
// Exit status 0 when all agree, 1 on a difference, 77 (skipped) when the
// engine, the web build or the npm packages are missing; on CI (CI=true) a
// missing engine is a failure.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFile, spawnSync } = require('child_process');
const { launchEngine, EngineMissing } = require('./engines.js');
const { comparePictures, firstDifference } = require('./compare.js');

const kSkip = 77;
function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const engineName = option('--engine', 'chromium');
const webDir = path.resolve(option('--web', 'build/web'));
const nativeBin = path.resolve(option('--whiskerbloom', 'build/asan/whiskerbloom'));
const outDir = path.resolve(option('--out', `build/compare-${engineName}`));
const figures = process.argv.includes('--figures');
const root = path.resolve(__dirname, '../..');

function skip(why) {
  if (process.env.CI === 'true') {
    console.log(`error: ${why} (required on CI)`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${why}`);
  process.exit(kSkip);
}
const { serve } = require('../../platform/web/serve.js');

// --- the scripts ------------------------------------------------------------------
// The autoplay with a dump after every screenshot, under the screenshot's name.
const autoplay = fs.readFileSync(path.join(root, 'platform/desktop/autoplay.txt'), 'utf8')
  .replace(/^screenshot (\S+)\.png$/gm, 'screenshot $1.png\ndump $1.json');
const scriptsDir = path.join(__dirname, 'scripts');
const cases = [
  { name: 'autoplay-1024x768', text: autoplay, surface: '1024x768' },
  { name: 'autoplay-1136x640', text: autoplay, surface: '1136x640' },
  ...fs.readdirSync(scriptsDir).filter((f) => f.endsWith('.txt')).sort()
    .map((f) => ({ name: path.basename(f, '.txt'), text: fs.readFileSync(path.join(scriptsDir, f), 'utf8'), surface: '1024x768' })),
];
// Every command of the driver's language, each used by some case ("set"
// both of a value and of an array's entry).
const kEveryCommand = ['wait', 'frames', 'down', 'move', 'up', 'cancel', 'tap', 'drag', 'back', 'background',
                       'foreground', 'surface', 'host', 'set', 'screenshot', 'dump', 'tap-on', 'drag-on', 'down-on',
                       'move-on', 'up-on'];
function unusedCommands() {
  const lines = cases.flatMap((c) => c.text.split('\n').map((l) => l.replace(/#.*/, '').trim().split(/\s+/)));
  const used = new Set(lines.map((w) => w[0]));
  const missing = kEveryCommand.filter((v) => !used.has(v));
  if (!lines.some((w) => w[0] === 'set' && /\[\d+\]$/.test(w[1] || ''))) missing.push('set NAME[I]');
  if (!lines.some((w) => w[0] === 'set' && w[1] && !w[1].includes('['))) missing.push('set NAME');
  return missing;
}
const outputsOf = (text, verb) => [...text.matchAll(new RegExp(`^${verb} (\\S+)`, 'gm'))].map((m) => m[1]);

const kPageWritable = '/save/';

// --- the native side ---------------------------------------------------------------
// Each case runs in OUT/native/NAME with its writable folder beside it; with
// --native-only that is all, and the engines' runs read it from --native DIR.
const nativeDir = path.resolve(option('--native', path.join(outDir, 'native')));
const nativeOnly = process.argv.includes('--native-only');
const writableOf = (c) => path.join(nativeDir, `${c.name}-writable`);

function runNative(c, renderer) {
  const dir = path.join(nativeDir, c.name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const script = path.join(dir, `${c.name}.txt`);
  fs.writeFileSync(script, c.text);
  fs.rmSync(writableOf(c), { recursive: true, force: true });
  fs.mkdirSync(writableOf(c), { recursive: true });
  const started = Date.now();
  return new Promise((resolve, reject) => {
    execFile(nativeBin, ['--headless', '--surface', c.surface, '--seed', '1', '--renderer', renderer,
                         '--script', script, '--out', dir, '--writable', writableOf(c)],
             { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, maxBuffer: 1 << 24 },
             (err, stdout, stderr) => {
               if (err) return reject(new Error(`${c.name}: the native driver failed: ${String(stderr).trim()}`));
               fs.writeFileSync(path.join(dir, 'seconds'), `${(Date.now() - started) / 1000}\n`);
               resolve();
             });
  });
}

// What a native run kept: its dumps (parsed) and screenshots (PNG bytes).
function readNative(c) {
  const dir = path.join(nativeDir, c.name);
  if (!fs.existsSync(path.join(dir, 'seconds'))) throw new Error(`${c.name}: no native run in ${dir}`);
  const dumps = {}, screenshots = {};
  // The writable folder is a folder on disk here and /save/ in the page: a
  // text naming a file in it names the page's folder.
  const text = (n) => fs.readFileSync(path.join(dir, n), 'utf8').split(`${writableOf(c)}/`).join(kPageWritable);
  for (const n of outputsOf(c.text, 'dump')) dumps[n] = JSON.parse(text(n));
  for (const n of outputsOf(c.text, 'screenshot')) screenshots[n] = fs.readFileSync(path.join(dir, n));
  return { dumps, screenshots, seconds: +fs.readFileSync(path.join(dir, 'seconds'), 'utf8') };
}

// The native pictures are drawn by the same OpenGL ES 2.0 renderer where EGL
// gives a context, else by the software renderer (within the same tolerance).
async function nativeRenderer() {
  try {
    await runNative({ name: 'probe', text: 'screenshot probe.png\n', surface: '64x64' }, 'gl');
    return 'gl';
  } catch (e) {
    return 'software';
  }
}

async function runAllNative() {
  const renderer = await nativeRenderer();
  console.log(`native pictures drawn with --renderer ${renderer}`);
  // The runs go at once.
  await Promise.all(cases.map((c) => runNative(c, renderer)));
}

// --- the comparison -------------------------------------------------------------------
const problems = [];
const problem = (text) => { problems.push(text); console.log(`  DIFFERENT ${text}`); };

function compareRun(c, native, page) {
  const before = problems.length;
  if (page.status !== 0) return problem(`${c.name}: runScript gave status ${page.status}: ${page.error}`);
  const keep = path.join(outDir, engineName, c.name);
  fs.mkdirSync(keep, { recursive: true });
  for (const [n, dump] of Object.entries(page.dumps)) {
    fs.mkdirSync(path.dirname(path.join(keep, n)), { recursive: true });
    fs.writeFileSync(path.join(keep, n), `${JSON.stringify(dump, null, 2)}\n`);
  }
  for (const n of Object.keys(native.dumps)) {
    if (!(n in page.dumps)) { problem(`${c.name}: dump ${n}: none in the page`); continue; }
    const d = firstDifference(native.dumps[n], page.dumps[n], engineName);
    if (d) problem(`${c.name}: dump ${n}: ${d}`);
  }
  for (const n of Object.keys(native.screenshots)) {
    if (!(n in page.screenshots)) { problem(`${c.name}: screenshot ${n}: none in the page`); continue; }
    const png = Buffer.from(page.screenshots[n].replace(/^data:image\/png;base64,/, ''), 'base64');
    fs.mkdirSync(path.dirname(path.join(keep, n)), { recursive: true });
    fs.writeFileSync(path.join(keep, n), png);
    const r = comparePictures(native.screenshots[n], png);
    if (!r.agree) problem(`${c.name}: screenshot ${n}: ${r.text}`);
  }
  const extra = [...Object.keys(page.dumps).filter((n) => !(n in native.dumps)),
                 ...Object.keys(page.screenshots).filter((n) => !(n in native.screenshots))];
  if (extra.length) problem(`${c.name}: the page kept ${extra.join(', ')}, the native driver did not`);
  if (problems.length > before) return;
  console.log(`ok ${c.name}: ${Object.keys(native.dumps).length} dumps, ${Object.keys(native.screenshots).length} screenshots` +
              (figures ? ` (page ${page.seconds.toFixed(2)} s, native ${native.seconds.toFixed(2)} s)` : ''));
}

// --- the page -------------------------------------------------------------------------
// Every page on an origin of its own (a server on its own port): nothing one
// script saved in IndexedDB is there for the next.
async function openPage(engine, surface, query = 'test=1&seed=1') {
  let server;
  const port = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  const opened = Date.now();
  await engine.goto(`http://127.0.0.1:${port}/?${query}&surface=${surface}`);
  const booted = await engine.evaluate(`new Promise((resolve) => {
    const started = Date.now();
    (function look() {
      if (window.Module && (Module.wbBooted || Module.wbError)) return resolve(Module.wbError || 'booted');
      if (Date.now() - started > 60000) return resolve('the page did not boot in 60 s');
      setTimeout(look, 20);
    })();
  })`);
  if (booted !== 'booted') throw new Error(`the page: ${booted}`);
  return { close: () => server.close(), openedAt: opened };
}

async function runInPage(engine, c) {
  const page = await openPage(engine, c.surface);
  try {
    const started = Date.now();
    const result = await engine.evaluate(`wbTest.runScript(${JSON.stringify(c.text)}, ${JSON.stringify(c.name)})`);
    result.seconds = (Date.now() - started) / 1000;
    return result;
  } finally {
    page.close();
  }
}

// runScript itself: statuses and messages as the driver's (those marked
// native are checked against the native driver's own run of the same text),
// the page's limits.
const kChecks = [
  { what: 'a bad line 3 stops before anything runs', text: 'wait 1\nframes 2\nwiat 3\nscreenshot never.png\n',
    status: 2, error: /^checks:3: unknown command 'wiat'$/, native: true },
  { what: 'a picture not on screen', text: 'frames 2\ntap-on Character-1.png\ndump never.json\n',
    status: 1, error: /^checks:2: no visible 'Character-1\.png' on screen in Main_Screen$/, native: true },
  { what: 'a step longer than a simulated day', text: 'wait 86401\n',
    status: 2, error: /^checks:1: '86401' seconds is longer than one simulated day \(86400 s\)$/, native: true },
  { what: 'a finger id beyond an int', text: 'down 2147483648 10 10\n',
    status: 2, error: /^checks:1: '2147483648' is not a finger id$/, native: true },
  { what: 'a script larger than 16 MB', text: null, status: 2, error: /^checks: the script is larger than 16 MB$/ },
  { what: 'a finished script keeps what it asked for', text: 'frames 3\ndump a/b.json\nscreenshot c.png\n',
    status: 0, error: /^$/, kept: ['a/b.json', 'c.png'] },
];

// The native driver on a script file named "checks": its status and message.
function nativeCheck(text) {
  const dir = fs.mkdtempSync(path.join(outDir, 'check-'));
  fs.writeFileSync(path.join(dir, 'checks'), text);
  const r = spawnSync(nativeBin, ['--headless', '--script', 'checks', '--out', 'out'],
                      { cwd: dir, encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: r.status, error: String(r.stderr).trim().split('\n').pop() };
}

async function checkRunScript(engine) {
  const page = await openPage(engine, '1024x768');
  try {
    for (const k of kChecks) {
      // The large script is made in the page: 16 MB and one byte.
      const text = k.text === null ? `'#'.repeat(${16 * 1024 * 1024 + 1})` : JSON.stringify(k.text);
      const r = await engine.evaluate(`wbTest.runScript(${text}, 'checks').then((r) =>
        ({ status: r.status, error: r.error, kept: [...Object.keys(r.dumps), ...Object.keys(r.screenshots)] }))`);
      const fine = r.status === k.status && k.error.test(r.error) &&
                   (!k.kept || JSON.stringify(r.kept) === JSON.stringify(k.kept));
      const n = fine && k.native ? nativeCheck(k.text) : r;
      if (n.status !== r.status || n.error !== r.error)
        problem(`runScript: ${k.what}: "${r.error}" (${r.status}) but the native driver says "${n.error}" (${n.status})`);
      else if (!fine) problem(`runScript: ${k.what}: status ${r.status}, "${r.error}", kept ${JSON.stringify(r.kept)}`);
      else console.log(`ok runScript: ${k.what}`);
    }
    // What the page keeps in its memory is bounded: lowered to two and a
    // half dumps, a third distinct one is refused, a dump kept again under
    // its own name is not counted twice.
    const kept = await engine.evaluate(`wbTest.runScript('dump a.json\\n', 'checks').then((first) => {
      Module.wbScriptKeepBytes = Math.round(2.5 * JSON.stringify(first.dumps['a.json'], null, 2).length);
      return wbTest.runScript('dump a.json\\ndump a.json\\ndump b.json\\ndump c.json\\n', 'checks');
    }).then((r) => { Module.wbScriptKeepBytes = 0; return [r.status, r.error]; })`);
    if (kept[0] !== 1 || !/^checks:4: cannot keep the dump 'c\.json': the page keeps at most \d+ bytes/.test(kept[1]))
      problem(`runScript: the page's memory limit: ${JSON.stringify(kept)}`);
    else console.log('ok runScript: what the page keeps is bounded');
    // A context the browser does not give back ends the run at its line
    // (last: the page's context stays lost).
    const r = await engine.evaluate(`(() => {
      const lose = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
      lose.restoreContext = () => {};
      Module.wbSurfaceWaitMs = 500;
      return wbTest.runScript('frames 1\\nsurface\\nframes 1\\n', 'checks').then((r) => [r.status, r.error]);
    })()`);
    if (JSON.stringify(r) !== JSON.stringify([1, 'checks:2: the browser did not give the WebGL context back']))
      problem(`runScript: a context not given back: ${JSON.stringify(r)}`);
    else console.log('ok runScript: a context not given back ends the run at its line');
  } finally {
    page.close();
  }
}

// Page open (the test mode off, as a player opens it) to its first drawn frame.
async function firstFrame(engine) {
  const page = await openPage(engine, '1024x768', 'seed=1');
  try {
    const ms = await engine.evaluate(`new Promise((resolve) => {
      (function look() { if (Module.wbFirstFrameMs) return resolve(Module.wbFirstFrameMs); setTimeout(look, 10); })();
    })`);
    console.log(`figure ${engineName}: page open to first frame ${(ms / 1000).toFixed(2)} s (from navigation start)`);
  } finally {
    page.close();
  }
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  if (nativeOnly) {
    await runAllNative();
    console.log(`native runs of ${cases.length} scripts in ${nativeDir}`);
    return;
  }
  if (!fs.existsSync(path.join(webDir, 'game.js'))) skip(`no web build in ${webDir} (emscripten missing?)`);
  let engine;
  try {
    engine = await launchEngine(engineName);
  } catch (e) {
    if (e instanceof EngineMissing) skip(e.message);
    throw e;
  }
  try {
    const missing = unusedCommands();
    if (missing.length) problem(`the scripts leave out ${missing.join(', ')}`);
    // Without --native the native runs are made here first.
    if (!process.argv.includes('--native')) await runAllNative();
    for (const c of cases) compareRun(c, readNative(c), await runInPage(engine, c));
    await checkRunScript(engine);
    if (figures) await firstFrame(engine);
  } finally {
    await engine.close();
  }
  console.log(problems.length ? `${engineName}: ${problems.length} difference(s)` : `${engineName}: the hosts agree`);
  process.exit(problems.length ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
