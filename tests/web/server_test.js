#!/usr/bin/env node
// The web build's server (platform/web/serve.js) run as ./play --web runs it:
// a file that cannot be read, one that vanishes while it is asked for, a
// missing folder and bad ports, the precompressed copies and the headers a
// new build needs. Needs node only.
//
//   node server_test.js --repo DIR
// Exit status 0 when every check passed, 1 when one failed.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const zlib = require('zlib');
const { spawn, spawnSync } = require('child_process');
const h = require('./harness.js');
const { expect, expectEqual } = h;

const repo = path.resolve(h.option('--repo', path.join(__dirname, '../..')));
const serveJs = path.join(repo, 'platform/web/serve.js');

// A folder like a build: a page, a big file with its compressed copies.
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-serve-'));
fs.chmodSync(dir, 0o755);
const big = Buffer.alloc(200000);
for (let i = 0; i < big.length; i++) big[i] = (i * 7919) % 251 < 40 ? i % 256 : 65;
fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html><p>page</p>\n');
fs.writeFileSync(path.join(dir, 'sw.js'), 'self.x = 1;\n');
fs.writeFileSync(path.join(dir, 'manifest.webmanifest'), '{}\n');
fs.writeFileSync(path.join(dir, 'game.wasm'), big);
fs.writeFileSync(path.join(dir, 'game.wasm.gz'), zlib.gzipSync(big));
fs.writeFileSync(path.join(dir, 'game.wasm.br'), zlib.brotliCompressSync(big));
fs.writeFileSync(path.join(dir, 'game.data'), big);
fs.writeFileSync(path.join(dir, 'game.data.gz'), zlib.gzipSync(Buffer.from('an earlier build')));
// The compressed copy of game.data is older than the file: an earlier build's.
const past = new Date(Date.now() - 3600e3);
fs.utimesSync(path.join(dir, 'game.data.gz'), past, past);
fs.writeFileSync(path.join(dir, 'locked.data'), 'secret');
fs.chmodSync(path.join(dir, 'locked.data'), 0);

// Root reads any file: the server then runs as nobody, as a user would run
// it, from a copy beside the folder (the checkout may be closed to nobody).
const asRoot = process.getuid?.() === 0;
const asUser = asRoot ? { uid: 65534, gid: 65534 } : {};
const serverDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-serve-js-'));
fs.chmodSync(serverDir, 0o755);
const serverJs = asRoot ? path.join(serverDir, 'serve.js') : serveJs;
if (asRoot) fs.copyFileSync(serveJs, serverJs);

// The server as ./play --web starts it: resolves { port, child } once it listens.
function startServer(args = [dir, '--port', '0']) {
  const child = spawn(process.execPath, [serverJs, ...args], { stdio: ['ignore', 'pipe', 'pipe'], ...asUser });
  child.stderrText = '';
  child.stderr.on('data', (d) => { child.stderrText += d; });
  child.exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({ port: Number(m[1]), child });
    });
    child.exited.then((code) => reject(new Error(`the server exited (${code}): ${child.stderrText}`)));
  });
}

function get(port, file, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.get({ host: '127.0.0.1', port, path: file, headers, agent: false }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
      res.on('error', reject);
    });
    req.on('error', reject);
  });
}

// The whole run of a command: { status, lines of stderr, stdout }.
function run(command, args, options = {}) {
  const r = spawnSync(command, args, { encoding: 'utf8', timeout: 60000, ...options });
  return { status: r.status, err: r.stderr.trim().split('\n').filter(Boolean), out: r.stdout };
}

const checks = [];
const check = (name, fn) => checks.push({ name, fn });

check('a file that cannot be read answers 403 and the server goes on serving', async ({ port, child }) => {
  for (let i = 0; i < 3; i++) {
    expectEqual((await get(port, '/locked.data')).status, 403, 'the unreadable file');
    const page = await get(port, '/');
    expectEqual([page.status, page.body.toString()], [200, '<!doctype html><p>page</p>\n'], 'the page after it');
  }
  expectEqual(child.exitCode, null, 'the server\'s exit');
});

check('a file that vanishes while it is asked for, again and again: 200 whole or 404, never a crash', async ({ port, child }) => {
  const file = path.join(dir, 'flicker.data');
  const statuses = new Set();
  let flicker = true;
  // The build made again while the page is served: the file comes (whole,
  // under its name at once) and goes.
  const churn = (async () => {
    while (flicker) {
      fs.writeFileSync(`${file}.tmp`, big);
      fs.renameSync(`${file}.tmp`, file);
      await new Promise((r) => setImmediate(r));
      fs.rmSync(file, { force: true });
      await new Promise((r) => setImmediate(r));
    }
  })();
  for (let round = 0; round < 40; round++) {
    const answers = await Promise.all([1, 2, 3, 4, 5].map(() => get(port, '/flicker.data')));
    for (const a of answers) {
      statuses.add(a.status);
      if (a.status === 200) expect(a.body.equals(big), `a 200 with ${a.body.length} bytes, not the whole file`);
      else expectEqual(a.status, 404, 'a vanished file');
    }
  }
  flicker = false;
  await churn;
  expect(statuses.has(404), `the file never vanished under a request (${[...statuses]})`);
  expectEqual((await get(port, '/')).status, 200, 'the page afterwards');
  expectEqual(child.exitCode, null, 'the server\'s exit');
});

check('precompressed copies go to browsers that take them; an older copy is never sent', async ({ port }) => {
  const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (b) => b };
  const cases = [
    // file, Accept-Encoding, the encoding wanted
    ['/game.wasm', 'gzip, deflate, br', 'br'],
    ['/game.wasm', 'gzip', 'gzip'],
    ['/game.wasm', 'br;q=0, gzip', 'gzip'],
    ['/game.wasm', '', 'none'],
    ['/game.data', 'gzip', 'none'],   // its .gz is of an earlier build
    ['/index.html', 'gzip, br', 'none'],
  ];
  for (const [file, accept, wanted] of cases) {
    const a = await get(port, file, accept ? { 'Accept-Encoding': accept } : {});
    const what = `${file} with '${accept}'`;
    expectEqual([a.status, a.headers['content-encoding'] || 'none'], [200, wanted], what);
    expectEqual(Number(a.headers['content-length']), a.body.length, `${what}: Content-Length`);
    const plain = fs.readFileSync(path.join(dir, file));
    expect(decode[wanted](a.body).equals(plain), `${what}: not the file's bytes`);
    expect(/Accept-Encoding/.test(a.headers.vary || ''), `${what}: no Vary: Accept-Encoding`);
  }
});

check('types, revalidation and the folder\'s bounds', async ({ port }) => {
  const cases = [
    // path, status, Content-Type
    ['/', 200, 'text/html; charset=utf-8'],
    ['/sw.js', 200, 'text/javascript; charset=utf-8'],
    ['/manifest.webmanifest', 200, 'application/manifest+json'],
    ['/game.wasm', 200, 'application/wasm'],
    ['/missing.js', 404, 'text/plain; charset=utf-8'],
    ['/../' + path.basename(serveJs), 404, 'text/plain; charset=utf-8'],
    ['/%2e%2e/%2e%2e/etc/passwd', 404, 'text/plain; charset=utf-8'],
    ['/%E0%A4%A', 400, 'text/plain; charset=utf-8'],
  ];
  for (const [file, status, type] of cases) {
    const a = await get(port, file);
    expectEqual([a.status, a.headers['content-type']], [status, type], file);
  }
  // A new build is seen at once: the page and the service worker are revalidated every time.
  for (const file of ['/', '/sw.js']) {
    const a = await get(port, file);
    expectEqual(a.headers['cache-control'], 'no-cache', `${file}: Cache-Control`);
    const again = await get(port, file, { 'If-None-Match': a.headers.etag });
    expectEqual([again.status, again.body.length], [304, 0], `${file} unchanged`);
  }
  const before = await get(port, '/sw.js');
  fs.writeFileSync(path.join(dir, 'sw.js'), 'self.x = 22;\n');
  const after = await get(port, '/sw.js', { 'If-None-Match': before.headers.etag });
  expectEqual([after.status, after.body.toString()], [200, 'self.x = 22;\n'], 'sw.js of a new build');
});

check('a missing folder or a bad port: one clear line and exit status 2', async ({ port }) => {
  const cases = [
    [[path.join(dir, 'no-such-folder')], /no folder .*no-such-folder/],
    [[path.join(dir, 'index.html')], /no folder/],
    [[dir, '--port', '99999'], /--port wants a number 0\.\.65535, not '99999'/],
    [[dir, '--port', 'eighty'], /--port wants a number/],
    [[dir, '--port', String(port)], new RegExp(`cannot serve on port ${port}: it is in use`)],
  ];
  for (const [args, message] of cases) {
    const r = run(process.execPath, [serveJs, ...args]);
    expectEqual([r.status, r.err.length], [2, 1], `serve.js ${args.join(' ')}: status and lines (${r.err})`);
    expect(message.test(r.err[0]), `serve.js ${args.join(' ')}: '${r.err[0]}'`);
  }
  // ./play --web answers a bad port itself, before building anything.
  for (const bad of ['99999', '-1', 'x80']) {
    const r = run('bash', [path.join(repo, 'play'), '--web', '--port', bad]);
    expectEqual([r.status, r.err], [2, [`error: --port wants a number 0..65535, not '${bad}'`]], `./play --web --port ${bad}`);
  }
});

(async () => {
  const server = await startServer();
  await h.runChecks(checks, server, async () => {
    server.child.kill('SIGTERM');
    await server.child.exited;
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(serverDir, { recursive: true, force: true });
  });
})().catch((e) => { console.error(e); process.exit(1); });
