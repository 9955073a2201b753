// The page's side of the web host (WebHost.cpp calls these).
mergeInto(LibraryManager.library, {
  // Saving: the game writes files into /save/ (in memory); this copies the
  // folder into IndexedDB. IDBFS writes every changed file in one IndexedDB
  // transaction, so a reload sees the old store or the new one, never half.
  // Syncs never overlap: a request during one runs again when it ends.
  $WBStorage: {
    busy: false, again: false, done: 0, failed: 0,
    sync: function() {
      if (WBStorage.busy) { WBStorage.again = true; return; }
      WBStorage.busy = true;
      FS.syncfs(false, function(err) {
        WBStorage.busy = false;
        if (err) { WBStorage.failed++; console.warn('cannot save the settings: ' + err); }
        else WBStorage.done++;
        if (WBStorage.again) { WBStorage.again = false; WBStorage.sync(); }
      });
    },
  },
  $WBStorage__postset: "Module['wbStorageState'] = function() { return { busy: WBStorage.busy || WBStorage.again, saved: WBStorage.done, failed: WBStorage.failed }; };",

  wb_storage_sync__deps: ['$WBStorage'],
  wb_storage_sync: function() { WBStorage.sync(); },

  // Share: the browser's share sheet where it has one for files, else the
  // picture is offered as a download named like the file.
  wb_share_file: function(path) {
    var file = UTF8ToString(path);
    var name = file.split('/').pop();
    var bytes;
    try { bytes = FS.readFile(file); } catch (e) { console.warn('nothing to share: ' + file); return; }
    var blob = new Blob([bytes], { type: 'image/png' });
    (Module['wbShares'] = Module['wbShares'] || []).push({ name: name, size: bytes.length });
    var download = function() {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
    };
    try {
      var shared = new File([blob], name, { type: 'image/png' });
      if (navigator.canShare && navigator.canShare({ files: [shared] })) {
        navigator.share({ files: [shared] }).catch(download);
        return;
      }
    } catch (e) {}
    download();
  },

  // Host calls that do nothing in a browser (ads, promotion) are logged.
  wb_host_log: function(text) { console.log('host: ' + UTF8ToString(text)); },
});

mergeInto(LibraryManager.library, {
  // A page point (CSS pixels) to the drawing buffer's pixel, through the
  // canvas's fit on the page and its quarter turn on a portrait screen
  // (page_fit.js).
  wb_page_to_surface: function(x, y, out) {
    var p = window['wbFit']['pageToSurface'](x, y);
    HEAPF64[out >> 3] = p['x'];
    HEAPF64[(out >> 3) + 1] = p['y'];
  },
});
