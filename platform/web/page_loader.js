// Loading the game (window.wbLoader): game.wasm and game.data are fetched
// here so that the bar fills with their bytes as they arrive (the
// WebAssembly compiles as soon as it is in); then game.js starts with both
// in memory. A failed download shows a plain message with
// a button to try again (what arrived is kept); a browser without WebGL is
// told so before anything is downloaded.
//
// After the first start the service worker (sw.js) keeps this build for
// playing offline. A newer build on the server is fetched whole and takes
// over before anything is loaded, and the page starts again from it, so a
// page never runs with the files of another build.
(function() {
  'use strict';
  // The build's file sizes (written into the page by the build); the
  // response's own length where the page was not packaged.
  var build = window.wbBuildInfo || { hash: '', sizes: {} };
  var kFiles = ['game.wasm', 'game.data'];
  var params = new URLSearchParams(location.search);

  var bar = document.getElementById('progress');
  var status = document.getElementById('status');
  var message = document.getElementById('message');
  var retry = document.getElementById('retry');

  var loaded = {}, received = {}, expected = {};
  var state = { phase: 'starting', failures: 0, offline: 'not asked', offlineReady: false, build: build.hash };

  function show(text, canRetry) {
    message.textContent = text;
    retry.hidden = !canRetry;
    bar.hidden = !!text;
    status.hidden = false;
  }
  function progress() {
    var got = 0, total = 0;
    kFiles.forEach(function(f) {
      got += received[f] || 0;
      total += expected[f] || build.sizes[f] || 0;
    });
    if (total > 0) bar.value = Math.min(1, got / total);
    bar.setAttribute('aria-valuenow', String(Math.round(bar.value * 100)));
  }
  function fail(what) {
    state.phase = 'failed';
    state.failures++;
    console.warn('download failed: ' + what);
    show('The game could not be downloaded. Check the internet connection, then try again.', true);
  }

  // Nothing to try again (no WebGL, the game would not start).
  function stop(text) {
    state.phase = 'failed';
    show(text, false);
  }

  // A download still going when "Try again" is tapped (the art, slow, when
  // the code failed at once) is waited for, not started a second time: two
  // at once counted into one tally and the retry failed on its length.
  var going = {};
  function download(name) {
    if (loaded[name]) return Promise.resolve();
    if (going[name]) return going[name];
    var done = function() { delete going[name]; };
    going[name] = fetchFile(name).then(done, function(e) { done(); throw e; });
    return going[name];
  }

  function fetchFile(name) {
    received[name] = 0;
    return fetch(name).then(function(response) {
      if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
      // Content-Length counts compressed bytes when the answer is compressed.
      var length = +response.headers.get('Content-Length');
      if (!build.sizes[name] && length && !response.headers.get('Content-Encoding')) expected[name] = length;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function(b) { received[name] = b.byteLength; progress(); return new Uint8Array(b); });
      }
      var reader = response.body.getReader();
      var parts = [];
      var pump = function() {
        return reader.read().then(function(r) {
          if (r.done) return;
          parts.push(r.value);
          received[name] += r.value.length;
          progress();
          return pump();
        });
      };
      return pump().then(function() {
        var all = new Uint8Array(received[name]), at = 0;
        parts.forEach(function(p) { all.set(p, at); at += p.length; });
        return all;
      });
    }).then(function(bytes) {
      if (build.sizes[name] && bytes.length !== build.sizes[name]) {
        throw new Error(name + ': ' + bytes.length + ' bytes, not ' + build.sizes[name]);
      }
      // The WebAssembly compiles while the art still downloads.
      if (name === 'game.wasm') return WebAssembly.compile(bytes).then(function(m) { loaded[name] = m; });
      loaded[name] = bytes;
    });
  }

  function webglMissing() {
    var c = document.createElement('canvas');
    var gl = null;
    try { gl = c.getContext('webgl') || c.getContext('experimental-webgl'); } catch (e) { gl = null; }
    if (!gl) return true;
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return false;
  }

  function startGame() {
    state.phase = 'starting the game';
    state.downloadedMs = performance.now();
    var data = loaded['game.data'];
    var compiled = loaded['game.wasm'];
    Module.instantiateWasm = function(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then(function(instance) { receive(instance, compiled); },
                                                      function(e) { stop('The game could not start here (' + e + ').'); });
      return {};
    };
    Module.getPreloadedPackage = function(name, size) {
      return /game\.data$/.test(name) && data.length === size ? data.buffer : null;
    };
    var script = document.createElement('script');
    script.src = 'game.js';
    script.onerror = function() { script.remove(); fail('game.js'); };
    document.body.appendChild(script);
  }

  function load() {
    state.phase = 'downloading';
    show('', false);
    progress();
    Promise.all(kFiles.map(download)).then(startGame, function(e) { fail(e.message || String(e)); });
  }

  // Called by the page once the game started (its main ran).
  function started() {
    state.phase = 'playing';
    status.hidden = true;
    keepOffline();
  }

  // state.offline: 'asked', then 'kept' or 'not kept' (a copy that would
  // not be all of one build, or no room).
  function keepOffline() {
    if (!('serviceWorker' in navigator) || params.get('sw') === '0') return;
    state.offline = 'asked';
    navigator.serviceWorker.register('sw.js').then(function(reg) {
      var worker = reg.installing;
      if (worker) {
        worker.addEventListener('statechange', function() {
          if (worker.state === 'redundant' && state.offline === 'asked') state.offline = 'not kept';
        });
      }
      return navigator.serviceWorker.ready;
    }).then(function() {
      state.offlineReady = true;
      state.offline = 'kept';
    }, function(e) {
      state.offline = 'not kept';
      console.warn('cannot keep the game for offline play: ' + e);
    });
  }

  // Before anything is loaded the server is asked for a newer build (a
  // short wait at most: offline, or on a slow network, the kept build plays).
  // A newer one is fetched whole, takes over, and the page starts again from
  // it (resolves false then); one that fails to install, or takes longer
  // than kUpdateFetchMs, leaves the kept build to play this time.
  var kUpdateCheckMs = 2000, kUpdateFetchMs = 15000;
  function takeNewerBuild() {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller || params.get('sw') === '0') {
      return Promise.resolve(true);
    }
    var wait = function(ms) { return new Promise(function(resolve) { setTimeout(resolve, ms); }); };
    return navigator.serviceWorker.getRegistration().then(function(reg) {
      if (!reg) return true;
      var asked = reg.waiting ? Promise.resolve() : Promise.race([reg.update().catch(function() {}), wait(kUpdateCheckMs)]);
      return asked.then(function() {
        var worker = reg.waiting || reg.installing;
        if (!worker) return true;
        state.phase = 'updating';
        // A slow network plays the kept build; the new one waits for the next visit.
        return Promise.race([new Promise(function(resolve) {
          var settle = function() {
            if (worker.state === 'installed') resolve(true);
            else if (worker.state === 'redundant' || worker.state === 'activated') resolve(false);
          };
          worker.addEventListener('statechange', settle);
          settle();
        }), wait(kUpdateFetchMs).then(function() { return false; })]).then(function(installed) {
          if (!installed) return true;
          return new Promise(function(resolve) {
            navigator.serviceWorker.addEventListener('controllerchange', function() { resolve(); });
            worker.postMessage('take-over');
          }).then(function() {
            location.reload();
            return false;
          });
        });
      });
    }).catch(function() { return true; });
  }

  retry.addEventListener('click', load);

  window.wbLoader = {
    start: function() {
      if (webglMissing()) {
        stop('This browser cannot show the game: it gives no WebGL (3D drawing). ' +
             'Try another browser, or turn on hardware acceleration in its settings.');
        return;
      }
      takeNewerBuild().then(function(go) { if (go) load(); });
    },
    started: started,
    fail: stop,
    state: function() { return Object.assign({}, state); },
  };
})();
