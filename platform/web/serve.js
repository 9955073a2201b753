#!/usr/bin/env node
// A tiny static server for the web build: node serve.js DIR [--port N]
// Serves the files of DIR (no listing, nothing outside DIR, GET and HEAD
// only) on 127.0.0.1 only, so nothing is offered to the network. Prints the
// address on its first line; Ctrl-C stops it. --port 0 takes a free port.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.mp3': 'audio/mpeg', '.json': 'application/json',
};

function serve(root, port, onListening) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' });
      return res.end();
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      res.writeHead(400);
      return res.end();
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(base, '.' + name);
    let real;
    try {
      real = fs.realpathSync(file);
    } catch (e) {
      res.writeHead(404);
      return res.end('not found\n');
    }
    if (real !== base && !real.startsWith(base + path.sep)) {
      res.writeHead(404);
      return res.end('not found\n');
    }
    fs.stat(real, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404);
        return res.end('not found\n');
      }
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(real)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
      if (req.method === 'HEAD') return res.end();
      fs.createReadStream(real).pipe(res);
    });
  });
  server.listen(port, '127.0.0.1', () => onListening(server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  let root = null, port = 8060;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--port' && i + 1 < args.length) port = Number(args[++i]);
    else if (!root) root = args[i];
  }
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node serve.js DIR [--port N]');
    process.exit(2);
  }
  const server = serve(root, port, (p) => console.log(`http://127.0.0.1:${p}/`));
  server.on('error', (e) => { console.error(`cannot serve on port ${port}: ${e.message}`); process.exit(1); });
  process.on('SIGINT', () => server.close(() => process.exit(0)));
  process.on('SIGTERM', () => server.close(() => process.exit(0)));
}
