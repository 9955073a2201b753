// The offline copy of one build of the game (the build writes it as sw.js,
// with self.wbBuild first: the build's name and each file's SHA-256).
//
// Installing fetches every file of the build into a cache named after it and
// checks each against its hash, so the cache never holds a file of another
// build (a server that was given a newer build meanwhile fails the install;
// the browser tries again on a later visit). The files are then served from
// that cache first, the network only for anything else. A new build waits
// until the page asks it to take over (before it loads anything), and then
// deletes every older build's cache whole.
'use strict';
var build = self.wbBuild;
var kPrefix = 'whiskerbloom-';
var kCache = kPrefix + build.name;

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function(b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
}

function fetchChecked(name) {
  return fetch(new Request(name, { cache: 'no-cache' })).then(function(response) {
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    var type = response.headers.get('Content-Type') || 'application/octet-stream';
    return response.arrayBuffer().then(function(bytes) {
      return crypto.subtle.digest('SHA-256', bytes).then(function(digest) {
        if (hex(digest) !== build.files[name]) throw new Error(name + ' is not of build ' + build.name);
        return new Response(bytes, { status: 200, headers: { 'Content-Type': type } });
      });
    });
  });
}

self.addEventListener('install', function(event) {
  var names = Object.keys(build.files);
  event.waitUntil(Promise.all(names.map(fetchChecked)).then(function(responses) {
    return caches.open(kCache).then(function(cache) {
      return Promise.all(names.map(function(name, i) { return cache.put(name, responses[i]); }));
    });
  }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(keys) {
    return Promise.all(keys.filter(function(k) { return k.indexOf(kPrefix) === 0 && k !== kCache; })
                           .map(function(k) { return caches.delete(k); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener('message', function(event) {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  var key = request.mode === 'navigate' ? 'index.html' : request;
  event.respondWith(caches.open(kCache).then(function(cache) {
    return cache.match(key, { ignoreSearch: true });
  }).then(function(hit) {
    return hit || fetch(request);
  }));
});
