// wbTest.runScript(text, name): a whole driver script run inside the page
// (WebScript.cpp). Resolves to {status, error, dumps: {NAME: dump},
// screenshots: {NAME: "data:image/png;base64,..."}}: the headless driver's
// exit status (0 done, 1 a run failure, 2 a bad script) and its
// "NAME:LINE: ..." message. One script at a time.
mergeInto(LibraryManager.library, {
  $WBScript__postset: "Module['wbRunScript'] = WBScript.run;",
  $WBScript: {
    busy: false,
    lose: null,  // the WEBGL_lose_context of the canvas's context

    run: function(text, name) {
      if (WBScript.busy) return Promise.reject(new Error('a script is running already'));
      WBScript.busy = true;
      return new Promise(function(resolve, reject) {
        var done = function(out) {
          var answer;
          try { answer = JSON.parse(UTF8ToString(out)); } catch (e) { WBScript.busy = false; reject(e); return; }
          if (answer.state === 'waiting') {
            WBScript.afterSurface(function() { done(_wb_script_resume()); },
                                  function() { done(_wb_script_surface_not_back()); });
            return;
          }
          WBScript.busy = false;
          resolve({ status: answer.status, error: answer.error, dumps: answer.dumps, screenshots: answer.screenshots });
        };
        text = String(text);
        var bytes = lengthBytesUTF8(text);
        var buffer = _wb_script_buffer(bytes);
        if (buffer) stringToUTF8(text, buffer, bytes + 1);
        var shown = String(name || 'script');
        var size = lengthBytesUTF8(shown) + 1;
        var at = stackSave();
        var namePtr = stackAlloc(size);
        stringToUTF8(shown, namePtr, size);
        var out = _wb_script_start(namePtr, Module['wbScriptKeepBytes'] || 0);
        stackRestore(at);
        done(out);
      });
    },

    // How long the browser may take to give the context back (a test may
    // set Module.wbSurfaceWaitMs).
    surfaceMs: function() { return Module['wbSurfaceWaitMs'] || 20000; },

    // THEN once the context, lost by wb_script_lose_context, is back (the
    // host's own restore handler has made the surface again by then), or
    // LATE when it is not back in time.
    afterSurface: function(then, late) {
      var canvas = document.getElementById('canvas');
      var timer = setTimeout(function() {
        canvas.removeEventListener('webglcontextrestored', restored);
        late();
      }, WBScript.surfaceMs());
      var restored = function() { clearTimeout(timer); setTimeout(then, 0); };
      canvas.addEventListener('webglcontextrestored', restored, { once: true });
    },
  },

  wb_script_lose_context__deps: ['$WBScript'],
  wb_script_lose_context: function() {
    var canvas = document.getElementById('canvas');
    var gl = canvas && (canvas.getContext('webgl') || canvas.getContext('experimental-webgl'));
    var lose = WBScript.lose || (gl && gl.getExtension('WEBGL_lose_context'));
    if (!lose) return 0;
    WBScript.lose = lose;
    canvas.addEventListener('webglcontextlost', function() {
      setTimeout(function() { lose.restoreContext(); }, 0);
    }, { once: true });
    lose.loseContext();
    return 1;
  },
});
