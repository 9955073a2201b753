#!/usr/bin/env node
// The last step of the web build, after game.js, game.wasm and game.data
// are linked into DIR:
//
//   node package_build.js --out DIR [--icons ART_DIR]
//
// - copies the page (index.html, page_fit.js, page_loader.js) next to them,
//   with the sizes of the downloads written into the page for its loading bar;
// - the home-screen icons and the tab icon from the art folder (the
//   placeholder-art generator draws web-icon-192.png, web-icon-512.png and
//   web-favicon.png; favicon.ico wraps the last), and the web app manifest;
// - sw.js, the service worker, with the build's name (a hash of its files)
//   and each file's SHA-256;
// - NAME.gz and NAME.br of the big files, for servers that send them with
//   Content-Encoding (serve.js does).
// Without --icons the icons already in DIR are kept. Exit status 1 with one
// line on stderr when a file is missing.
'use strict';
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const zlib = require('zlib');

const kPage = ['index.html', 'page_fit.js', 'page_loader.js'];
const kGame = ['game.js', 'game.wasm', 'game.data'];
const kIcons = ['web-icon-192.png', 'web-icon-512.png'];
const kCompressed = ['game.js', 'game.wasm', 'game.data'];
const kColours = { background: '#000000', theme: '#ffd6e8' };

function die(why) {
  console.error(`package_build: ${why}`);
  process.exit(1);
}
function option(name) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : null;
}

const out = option('--out');
const icons = option('--icons');
if (!out || !fs.existsSync(out)) die(`no build folder '${out}' (usage: --out DIR [--icons ART_DIR])`);
const src = __dirname;
const read = (file) => {
  try {
    return fs.readFileSync(file);
  } catch (e) {
    return die(`cannot read ${file}: ${e.code || e.message}`);
  }
};
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
// Writes only what changed, so an unchanged file keeps its time (and the
// server's ETag for it).
// `touch`: an unchanged file is given the time of now all the same.
function write(name, bytes, touch = false) {
  const file = path.join(out, name);
  const buffer = Buffer.isBuffer(bytes) ? bytes : Buffer.from(bytes);
  if (fs.existsSync(file) && fs.readFileSync(file).equals(buffer)) {
    if (touch) fs.utimesSync(file, new Date(), new Date());
    return;
  }
  const temp = `${file}.tmp${process.pid}`;
  fs.writeFileSync(temp, buffer);
  fs.renameSync(temp, file);
}

// A favicon.ico holding one PNG (every current browser reads it).
function icoOf(png) {
  const head = Buffer.alloc(22);
  head.writeUInt16LE(0, 0);
  head.writeUInt16LE(1, 2);          // an icon
  head.writeUInt16LE(1, 4);          // one picture
  const w = png.readUInt32BE(16), h = png.readUInt32BE(20);
  head.writeUInt8(w >= 256 ? 0 : w, 6);
  head.writeUInt8(h >= 256 ? 0 : h, 7);
  head.writeUInt16LE(1, 10);         // planes
  head.writeUInt16LE(32, 12);        // bits a pixel
  head.writeUInt32LE(png.length, 14);
  head.writeUInt32LE(22, 18);        // where the picture starts
  return Buffer.concat([head, png]);
}

// --- icons and the manifest
if (icons) {
  for (const name of kIcons) write(name, read(path.join(icons, name)));
  write('favicon.ico', icoOf(read(path.join(icons, 'web-favicon.png'))));
}
for (const name of [...kIcons, 'favicon.ico']) {
  if (!fs.existsSync(path.join(out, name))) die(`no ${name} in ${out} (give --icons ART_DIR)`);
}
const manifest = {
  name: 'Whiskerbloom',
  short_name: 'Whiskerbloom',
  description: 'Look after a kitty: bath, dress-up, food, toys and photos.',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  orientation: 'landscape',
  background_color: kColours.background,
  theme_color: kColours.theme,
  icons: kIcons.map((name) => {
    const size = read(path.join(out, name)).readUInt32BE(16);
    return { src: name, sizes: `${size}x${size}`, type: 'image/png', purpose: 'any' };
  }),
};
write('manifest.webmanifest', JSON.stringify(manifest, null, 2) + '\n');

// --- the page, with the downloads' sizes for its loading bar
for (const name of kGame) if (!fs.existsSync(path.join(out, name))) die(`no ${name} in ${out} (link the game first)`);
const gameHash = sha256(kGame.map((name) => sha256(read(path.join(out, name)))).join('\n'));
const sizes = {};
for (const name of ['game.wasm', 'game.data']) sizes[name] = fs.statSync(path.join(out, name)).size;
const info = { hash: gameHash.slice(0, 16), sizes };
const page = read(path.join(src, 'index.html')).toString('utf8');
if (!page.includes('<!--build-info-->')) die('index.html has no <!--build-info--> place');
write('index.html', page.replace('<!--build-info-->', `<script>window.wbBuildInfo = ${JSON.stringify(info)};</script>`));
for (const name of kPage.slice(1)) write(name, read(path.join(src, name)));

// --- the service worker: the build's name and every file's hash
const files = {};
for (const name of [...kPage, ...kGame, 'manifest.webmanifest', ...kIcons, 'favicon.ico']) {
  files[name] = sha256(read(path.join(out, name)));
}
const buildName = sha256(Object.entries(files).map(([n, h]) => `${n} ${h}`).join('\n')).slice(0, 16);
write('sw.js', `self.wbBuild = ${JSON.stringify({ name: buildName, files })};\n` +
               read(path.join(src, 'service_worker.js')).toString('utf8'));

// --- precompressed copies (made again only when the file is newer)
for (const name of kCompressed) {
  const file = path.join(out, name);
  const mtime = fs.statSync(file).mtimeMs;
  const stale = (suffix) => !fs.existsSync(file + suffix) || fs.statSync(file + suffix).mtimeMs < mtime;
  if (!stale('.gz') && !stale('.br')) continue;
  const bytes = read(file);
  write(name + '.gz', zlib.gzipSync(bytes, { level: 9 }), true);
  write(name + '.br', zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }), true);
}
console.log(`web build ${buildName} in ${out}`);
