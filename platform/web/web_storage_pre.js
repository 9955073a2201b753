// Before the game starts: the writable folder /save/ is IndexedDB-backed
// (IDBFS) and its saved files are read back in, so the settings and the last
// photo of an earlier visit are there when the game launches. A browser
// without IndexedDB (or with storage blocked) still plays, without saving.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/save');
  try {
    FS.mount(IDBFS, {}, '/save');
  } catch (e) {
    console.warn('no saved settings in this browser: ' + e);
    return;
  }
  addRunDependency('wb-saved-files');
  FS.syncfs(true, function(err) {
    if (err) console.warn('cannot read the saved settings: ' + err);
    removeRunDependency('wb-saved-files');
  });
});
