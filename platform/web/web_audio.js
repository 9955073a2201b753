// Web Audio for the game's AudioBackend (WebAudioBackend.cpp calls these).
//
// Pictures of state kept here:
//   effects[id] = {path, loop, requested (ms), source}: asked for and not over;
//   music = {path, loop, source}: the one background track.
// A sound starts once its buffer is decoded and the context runs. Browsers
// keep an AudioContext suspended until a user gesture; the first touch,
// click or key resumes it, and then everything still asked for starts: the
// music and the loops from their beginning, a one-shot from where it would
// be by now (or not at all when it would be over), so the sound still
// matches what the game shows.
// Every call is also kept in `calls` (Module.wbSoundCalls): the page's test
// mode reads it.
mergeInto(LibraryManager.library, {
  $WBAudio__postset: 'WBAudio.init();',
  $WBAudio: {
    ctx: null, musicGain: null, effectsGain: null,
    buffers: {}, effects: {}, music: null, finished: [], calls: [],
    musicVolume: 1, effectsVolume: 1, started: 0,
    kMaxCalls: 20000,

    init: function() {
      var Ctx = (typeof window !== 'undefined') && (window.AudioContext || window.webkitAudioContext);
      Module['wbSoundCalls'] = WBAudio.calls;
      Module['wbAudioState'] = function() {
        return { state: WBAudio.ctx ? WBAudio.ctx.state : 'none',
                 music: WBAudio.music ? WBAudio.music.path : null,
                 musicPlaying: !!(WBAudio.music && WBAudio.music.source),
                 musicVolume: WBAudio.musicVolume, effectsVolume: WBAudio.effectsVolume,
                 sourcesStarted: WBAudio.started };
      };
      if (!Ctx) return;  // no Web Audio: every call is still recorded, nothing plays
      WBAudio.ctx = new Ctx();
      WBAudio.musicGain = WBAudio.ctx.createGain();
      WBAudio.effectsGain = WBAudio.ctx.createGain();
      WBAudio.musicGain.connect(WBAudio.ctx.destination);
      WBAudio.effectsGain.connect(WBAudio.ctx.destination);
      WBAudio.ctx.onstatechange = function() { if (WBAudio.ctx.state === 'running') WBAudio.startPending(); };
      var resume = function() { if (WBAudio.ctx.state !== 'running') WBAudio.ctx.resume().catch(function() {}); };
      ['touchstart', 'touchend', 'mousedown', 'pointerup', 'keydown'].forEach(function(type) {
        window.addEventListener(type, resume, { capture: true, passive: true });
      });
    },

    record: function(call) {
      call.t = performance.now() / 1000;
      if (WBAudio.calls.length >= WBAudio.kMaxCalls) WBAudio.calls.shift();
      WBAudio.calls.push(call);
    },

    running: function() { return WBAudio.ctx && WBAudio.ctx.state === 'running'; },

    // One decode per file; null when it cannot be read or decoded.
    buffer: function(path) {
      if (!(path in WBAudio.buffers)) {
        WBAudio.buffers[path] = new Promise(function(resolve) {
          if (!WBAudio.ctx) return resolve(null);
          var bytes;
          try { bytes = FS.readFile(path); } catch (e) { return resolve(null); }
          var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
          WBAudio.ctx.decodeAudioData(copy, resolve, function() {
            console.warn('cannot decode sound: ' + path);
            resolve(null);
          });
        });
      }
      return WBAudio.buffers[path];
    },

    source: function(buf, loop, gain) {
      var s = WBAudio.ctx.createBufferSource();
      s.buffer = buf;
      s.loop = !!loop;
      s.connect(gain);
      WBAudio.started++;
      return s;
    },

    startEffect: function(id) {
      var e = WBAudio.effects[id];
      if (!e || e.source || !WBAudio.running()) return;
      WBAudio.buffer(e.path).then(function(buf) {
        if (WBAudio.effects[id] !== e || e.source || !WBAudio.running()) return;
        if (!buf) return WBAudio.finish(id);
        var offset = e.loop ? 0 : (performance.now() - e.requested) / 1000;
        if (offset >= buf.duration) return WBAudio.finish(id);
        e.source = WBAudio.source(buf, e.loop, WBAudio.effectsGain);
        e.source.onended = function() { if (WBAudio.effects[id] === e) WBAudio.finish(id); };
        e.source.start(0, offset);
      });
    },

    startMusic: function() {
      var m = WBAudio.music;
      if (!m || m.source || !WBAudio.running()) return;
      WBAudio.buffer(m.path).then(function(buf) {
        if (WBAudio.music !== m || m.source || !buf || !WBAudio.running()) return;
        m.source = WBAudio.source(buf, m.loop, WBAudio.musicGain);
        m.source.start(0);
      });
    },

    startPending: function() {
      WBAudio.startMusic();
      for (var id in WBAudio.effects) WBAudio.startEffect(+id);
    },

    finish: function(id) {
      delete WBAudio.effects[id];
      WBAudio.finished.push(id);
    },

    stopSource: function(s) {
      if (!s) return;
      s.onended = null;
      try { s.stop(); } catch (e) {}
      s.disconnect();
    },
  },

  wb_audio_play_effect__deps: ['$WBAudio'],
  wb_audio_play_effect: function(id, path, loop) {
    var file = UTF8ToString(path);
    WBAudio.record({ op: 'playEffect', id: id, file: file, loop: !!loop });
    if (!file) { WBAudio.finished.push(id); return; }  // missing: plays nothing
    WBAudio.effects[id] = { path: file, loop: !!loop, requested: performance.now(), source: null };
    WBAudio.startEffect(id);
  },

  wb_audio_stop_effect__deps: ['$WBAudio'],
  wb_audio_stop_effect: function(id) {
    WBAudio.record({ op: 'stopEffect', id: id });
    var e = WBAudio.effects[id];
    if (!e) return;
    WBAudio.stopSource(e.source);
    delete WBAudio.effects[id];
  },

  wb_audio_stop_all_effects__deps: ['$WBAudio'],
  wb_audio_stop_all_effects: function() {
    WBAudio.record({ op: 'stopAllEffects' });
    for (var id in WBAudio.effects) WBAudio.stopSource(WBAudio.effects[id].source);
    WBAudio.effects = {};
  },

  wb_audio_play_music__deps: ['$WBAudio'],
  wb_audio_play_music: function(path, loop) {
    var file = UTF8ToString(path);
    WBAudio.record({ op: 'playMusic', file: file, loop: !!loop });
    if (WBAudio.music) WBAudio.stopSource(WBAudio.music.source);
    WBAudio.music = file ? { path: file, loop: !!loop, source: null } : null;
    WBAudio.startMusic();
  },

  wb_audio_stop_music__deps: ['$WBAudio'],
  wb_audio_stop_music: function() {
    WBAudio.record({ op: 'stopMusic' });
    if (WBAudio.music) WBAudio.stopSource(WBAudio.music.source);
    WBAudio.music = null;
  },

  wb_audio_music_volume__deps: ['$WBAudio'],
  wb_audio_music_volume: function(v) {
    WBAudio.record({ op: 'musicVolume', value: Math.round(v * 1e6) / 1e6 });
    WBAudio.musicVolume = v;
    if (WBAudio.musicGain) WBAudio.musicGain.gain.value = v;
  },

  wb_audio_effects_volume__deps: ['$WBAudio'],
  wb_audio_effects_volume: function(v) {
    WBAudio.record({ op: 'effectsVolume', value: Math.round(v * 1e6) / 1e6 });
    WBAudio.effectsVolume = v;
    if (WBAudio.effectsGain) WBAudio.effectsGain.gain.value = v;
  },

  wb_audio_take_finished__deps: ['$WBAudio'],
  wb_audio_take_finished: function(out, max) {
    var n = Math.min(max, WBAudio.finished.length);
    for (var i = 0; i < n; i++) HEAPU32[(out >> 2) + i] = WBAudio.finished[i];
    WBAudio.finished.splice(0, n);
    return n;
  },
});
