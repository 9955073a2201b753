// The game's place on the page (window.wbFit): the game is landscape only,
// so its drawing buffer is always landscape, at the device's pixel density
// up to a cap. On a portrait screen the canvas is turned a quarter
// (clockwise) so that it fills the upright screen, and every touch is mapped
// back through the turn. Turning the phone, resizing the window and entering
// or leaving fullscreen fit it again at once; the drawing buffer (and so the
// game's layout) stays as it was at launch.
//
// The first touch on a phone asks for fullscreen and then locks the
// orientation to landscape, where the browser allows it. No browser gesture
// (scrolling, zooming, pull-to-refresh, the long-press menu, selection,
// double-tap zoom) takes a finger from the game.
(function() {
  'use strict';
  // The drawing buffer's long side at most: beyond twice the game's design
  // width (1024) its pictures get no sharper, and every frame fills every
  // pixel (bench/README.md has the figures).
  var kMaxLongSide = 2048;

  var params = new URLSearchParams(location.search);
  var dpr = window.devicePixelRatio || 1;
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('canvas');

  // The drawing buffer: ?surface=WxH as asked (as --surface does on the
  // desktop), else the screen's long side by its short side, in device pixels.
  var asked = /^(\d+)x(\d+)$/.exec(params.get('surface') || '');
  var width, height, ratio;
  if (asked) {
    width = +asked[1];
    height = +asked[2];
    ratio = dpr;
  } else {
    var longSide = Math.max(stage.clientWidth, stage.clientHeight, 1);
    var shortSide = Math.max(Math.min(stage.clientWidth, stage.clientHeight), 1);
    ratio = Math.min(dpr, kMaxLongSide / longSide);
    width = Math.max(16, Math.round(longSide * ratio));
    height = Math.max(16, Math.round(shortSide * ratio));
  }

  var fit = { turned: false, scale: 1, cx: 0, cy: 0, w: 0, h: 0, fits: 0 };

  function refit() {
    var r = stage.getBoundingClientRect();
    var w = r.width || 1, h = r.height || 1;
    // Turned when the screen's shape is not the buffer's.
    var turned = (width > height) !== (w > h) && w !== h;
    var scale = turned ? Math.min(w / height, h / width) : Math.min(w / width, h / height);
    canvas.style.width = (width * scale) + 'px';
    canvas.style.height = (height * scale) + 'px';
    canvas.style.transform = 'translate(-50%, -50%)' + (turned ? ' rotate(90deg)' : '');
    fit.turned = turned;
    fit.scale = scale;
    fit.cx = r.left + w / 2;
    fit.cy = r.top + h / 2;
    fit.w = stage.clientWidth;
    fit.h = stage.clientHeight;
    fit.fits++;
  }
  // A touch can come before the browser's resize event (a phone turned with
  // a finger on the screen): the fit is checked against the screen first.
  function current() {
    if (stage.clientWidth !== fit.w || stage.clientHeight !== fit.h) refit();
  }

  // Page point (CSS pixels, as touches come) -> drawing-buffer pixel.
  function pageToSurface(x, y) {
    current();
    var ex = x - fit.cx, ey = y - fit.cy;
    var dx = fit.turned ? ey : ex, dy = fit.turned ? -ex : ey;
    return { x: width / 2 + dx / fit.scale, y: height / 2 + dy / fit.scale };
  }
  // Drawing-buffer pixel -> page point.
  function surfaceToPage(x, y) {
    current();
    var dx = (x - width / 2) * fit.scale, dy = (y - height / 2) * fit.scale;
    return fit.turned ? { x: fit.cx - dy, y: fit.cy + dx } : { x: fit.cx + dx, y: fit.cy + dy };
  }

  refit();
  window.addEventListener('resize', refit);
  window.addEventListener('orientationchange', refit);
  document.addEventListener('fullscreenchange', refit);
  document.addEventListener('webkitfullscreenchange', refit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', refit);
  if (window.ResizeObserver) new ResizeObserver(current).observe(stage);
  if (window.matchMedia) {
    var portrait = matchMedia('(orientation: portrait)');
    if (portrait.addEventListener) portrait.addEventListener('change', refit);
  }

  // The first touch on a phone: fullscreen, then landscape where allowed.
  var screenState = { fullscreen: 'not asked', orientation: 'not asked' };
  function lockLandscape() {
    var o = screen.orientation;
    if (!o || !o.lock) { screenState.orientation = 'not offered'; return; }
    screenState.orientation = 'asked';
    o.lock('landscape').then(function() { screenState.orientation = 'locked'; },
                             function(e) { screenState.orientation = 'refused: ' + e.name; });
  }
  function firstTouch() {
    document.removeEventListener('touchstart', firstTouch, true);
    if (params.get('fullscreen') === '0') { screenState.fullscreen = 'off'; return; }
    if (!window.matchMedia || !matchMedia('(pointer: coarse)').matches) { screenState.fullscreen = 'not a phone'; return; }
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (document.fullscreenElement || !request) {
      screenState.fullscreen = document.fullscreenElement ? 'already' : 'not offered';
      lockLandscape();
      return;
    }
    screenState.fullscreen = 'asked';
    var asked = request.call(root, { navigationUI: 'hide' });
    if (!asked || !asked.then) { lockLandscape(); return; }
    asked.then(function() { screenState.fullscreen = 'entered'; lockLandscape(); },
               function(e) { screenState.fullscreen = 'refused: ' + e.name; });
  }
  document.addEventListener('touchstart', firstTouch, true);

  // Browser gestures off (the CSS has touch-action and overscroll-behavior
  // too): no long-press menu, no selection, no double-tap or pinch zoom.
  var prevent = function(e) { e.preventDefault(); };
  document.addEventListener('contextmenu', prevent);
  document.addEventListener('selectstart', prevent);
  document.addEventListener('dblclick', prevent);
  document.addEventListener('gesturestart', prevent);
  document.addEventListener('touchmove', prevent, { passive: false });

  window.wbFit = {
    width: width,
    height: height,
    ratio: ratio,
    maxLongSide: kMaxLongSide,
    refit: refit,
    pageToSurface: pageToSurface,
    surfaceToPage: surfaceToPage,
    state: function() {
      current();
      return { turned: fit.turned, scale: fit.scale, fits: fit.fits, width: width, height: height,
               fullscreen: screenState.fullscreen, orientation: screenState.orientation };
    },
  };
})();
