#!/usr/bin/env node
// A tiny static server for the web build: node serve.js DIR [--port N]
// Serves the files of DIR (no listing, nothing outside DIR, GET and HEAD
// only) on 127.0.0.1 only, so nothing is offered to the network. Prints the
// address on its first line; Ctrl-C stops it. --port 0 takes a free port.
//
// It stays up whatever happens to the files: one that cannot be opened or
// read (no permission, removed while the build is made again) answers 403,
// 404 or 500 and the next request is served as usual. A big file's
// precompressed copy (NAME.br, NAME.gz, made by the build) is sent with
// Content-Encoding to a browser that accepts it. Every answer is revalidated
// (Cache-Control: no-cache, with an ETag), so a new build is seen at once.
// A missing folder or a port that cannot be used is one line on stderr and
// exit status 2.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.ico': 'image/x-icon', '.mp3': 'audio/mpeg', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
// Precompressed copies, best first.
const kEncodings = [['br', '.br'], ['gzip', '.gz']];

function accepted(req, encoding) {
  return (req.headers['accept-encoding'] || '').split(',').some((part) => {
    const [name, ...params] = part.trim().split(';');
    const q = params.find((p) => p.trim().startsWith('q='));
    return name.trim().toLowerCase() === encoding && !(q && Number(q.trim().slice(2)) === 0);
  });
}

// Opens `file` and checks it is a regular file: (fd, stat) or an HTTP status.
// The status of the file is taken from the open descriptor, so a file that
// vanishes between a look and the open cannot be half served.
function openFile(file, done) {
  fs.open(file, 'r', (err, fd) => {
    if (err) return done(err.code === 'EACCES' || err.code === 'EPERM' ? 403 : err.code === 'ENOENT' || err.code === 'ENOTDIR' ? 404 : 500);
    fs.fstat(fd, (err2, st) => {
      if (err2 || !st.isFile()) {
        fs.close(fd, () => {});
        return done(err2 ? 500 : 404);
      }
      done(0, fd, st);
    });
  });
}

function serve(root, port, onListening, options = {}) {
  const base = fs.realpathSync(root);
  const precompressed = options.precompressed !== false;
  const fail = (res, status) => {
    if (res.headersSent) return res.destroy();
    res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-cache' });
    res.end(`${http.STATUS_CODES[status].toLowerCase()}\n`);
  };
  const inside = (file) => {
    try {
      const real = fs.realpathSync(file);
      return real === base || real.startsWith(base + path.sep) ? real : null;
    } catch (e) {
      return null;
    }
  };
  const server = http.createServer((req, res) => {
    res.on('error', () => {});
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' });
      return res.end();
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      return fail(res, 400);
    }
    if (name.includes('\0')) return fail(res, 400);
    if (name.endsWith('/')) name += 'index.html';
    const real = inside(path.resolve(base, '.' + name));
    if (!real) return fail(res, 404);
    const type = kTypes[path.extname(real)] || 'application/octet-stream';
    // The copies to try: each accepted encoding's file, then the file itself.
    const tries = [];
    if (precompressed) {
      for (const [encoding, suffix] of kEncodings) {
        if (accepted(req, encoding)) tries.push({ encoding, file: real + suffix });
      }
    }
    tries.push({ encoding: null, file: real });
    let original = null;
    if (tries.length > 1) {
      try { original = fs.statSync(real); } catch (e) { /* answered when it is opened */ }
    }
    const next = () => {
      const t = tries.shift();
      // A compressed copy is only taken when it lies inside the folder too.
      if (t.encoding && !inside(t.file)) return next();
      openFile(t.file, (status, fd, st) => {
        if (status) return t.encoding ? next() : fail(res, status);
        // A copy older than its file is of an earlier build.
        if (t.encoding && (!original || st.mtimeMs < original.mtimeMs)) {
          fs.close(fd, () => {});
          return next();
        }
        send(req, res, t, fd, st, type);
      });
    };
    next();
  });

  function send(req, res, t, fd, st, type) {
    const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${t.encoding ? '-' + t.encoding : ''}"`;
    const headers = {
      'Content-Type': type,
      'Cache-Control': 'no-cache',
      ETag: etag,
      'Last-Modified': st.mtime.toUTCString(),
      Vary: 'Accept-Encoding',
    };
    if (t.encoding) headers['Content-Encoding'] = t.encoding;
    if (req.headers['if-none-match'] === etag) {
      fs.close(fd, () => {});
      res.writeHead(304, headers);
      return res.end();
    }
    headers['Content-Length'] = st.size;
    if (req.method === 'HEAD') {
      fs.close(fd, () => {});
      res.writeHead(200, headers);
      return res.end();
    }
    // The head goes out with the first bytes: a read that fails before them
    // is still answered 500; one that fails later cuts the answer short.
    for (const [key, value] of Object.entries(headers)) res.setHeader(key, value);
    if (st.size === 0) {
      fs.close(fd, () => {});
      res.writeHead(200);
      return res.end();
    }
    // No more than the length announced, though the file may grow meanwhile.
    const stream = fs.createReadStream(null, { fd, autoClose: true, start: 0, end: st.size - 1 });
    stream.on('error', () => {
      if (!res.headersSent) for (const key of Object.keys(headers)) res.removeHeader(key);
      fail(res, 500);
    });
    stream.pipe(res);
  }

  server.listen(port, '127.0.0.1', () => onListening(server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  let root = null, port = 8060, bad = null;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--port') {
      const text = i + 1 < args.length ? args[++i] : '';
      port = /^\d+$/.test(text) ? Number(text) : NaN;
      if (!(port >= 0 && port <= 65535)) bad = `--port wants a number 0..65535, not '${text}'`;
    } else if (!root) {
      root = args[i];
    } else {
      bad = `unexpected argument '${args[i]}' (usage: node serve.js DIR [--port N])`;
    }
  }
  const stop = (why) => {
    console.error(`error: ${why}`);
    process.exit(2);
  };
  if (bad) stop(bad);
  if (!root) stop('no folder to serve (usage: node serve.js DIR [--port N])');
  let st = null;
  try { st = fs.statSync(root); } catch (e) { /* reported below */ }
  if (!st || !st.isDirectory()) stop(`no folder '${root}' to serve (build the web version first: ./play --web)`);
  const server = serve(root, port, (p) => console.log(`http://127.0.0.1:${p}/`));
  server.on('error', (e) => stop(`cannot serve on port ${port}: ${e.code === 'EADDRINUSE' ? 'it is in use' : e.code === 'EACCES' ? 'not allowed' : e.message}`));
  process.on('SIGINT', () => server.close(() => process.exit(0)));
  process.on('SIGTERM', () => server.close(() => process.exit(0)));
}
