// Starts the guide in the page: the data folder from the browser's storage, the
// exhibition and the program from their hashed files (the service worker keeps
// them for offline visits), then main() with the page's arguments.
(function () {
  'use strict';
  var files = window.QM_FILES;
  var note = document.getElementById('note');
  var canvas = document.getElementById('canvas');
  var query = new URLSearchParams(location.search);

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js', { scope: './' }).catch(function (e) {
      console.warn('guide: no offline copy: ' + e);
    });
  }

  // The browser's own gestures stay off over the guide; the program reads the
  // touches itself.
  ['touchstart', 'touchmove', 'gesturestart', 'gesturechange'].forEach(function (type) {
    document.addEventListener(type, function (e) { if (e.cancelable) e.preventDefault(); }, { passive: false });
  });
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // The guide's arguments: the data folder always; a scripted visit and its
  // screenshots when the page is opened for a test or a demonstration.
  // A test or a demonstration gives the visit's text in window.QM_SCRIPT, or
  // names a script of the exhibition with ?script=.
  var args = ['--data-dir', '/data'];
  if (window.QM_SCRIPT) args.push('--script', '/visit.txt', '--screenshots', '/shots');
  else if (query.get('script')) args.push('--script', '/content/' + query.get('script').replace(/^\/+/, ''), '--screenshots', '/shots');
  if (/^[0-9]+$/.test(query.get('scene') || '')) args.push('--scene', query.get('scene'));
  if (window.QM_TIME_STEPS) args.push('--frame-times', '/frame-times.txt');
  // The text size the guide starts at (normal, large or largest): set by the page
  // in window.QM_TEXT_SIZE before this file runs, or by ?text-size=.
  var textSize = window.QM_TEXT_SIZE || query.get('text-size') || browserTextSize();
  if (/^(normal|large|largest)$/.test(textSize || '')) args.push('--text-size', textSize);

  // The browser's own text size (its font-size setting, or the phone's text size
  // where the browser passes it on as the system font), as a step of the guide's.
  // Taken only when it changed since it was last taken, so a step the visitor
  // chose in the corner menu holds until the browser's setting moves.
  function browserTextSize() {
    var probe = document.createElement('div');
    probe.style.cssText = 'position:absolute;visibility:hidden;font:-apple-system-body;';
    document.body.appendChild(probe);
    var system = parseFloat(getComputedStyle(probe).fontSize) / 17;
    probe.remove();
    var root = parseFloat(getComputedStyle(document.documentElement).fontSize) / 16;
    var scale = Math.max(root || 1, CSS.supports('font', '-apple-system-body') ? system || 1 : 1);
    var step = scale >= 1.37 ? 'largest' : scale >= 1.12 ? 'large' : 'normal';
    var before = null;
    try { before = localStorage.getItem('quillmoor-browser-text-size'); } catch (e) { /* private mode */ }
    if (before === step) return null;
    try { localStorage.setItem('quillmoor-browser-text-size', step); } catch (e) { /* private mode */ }
    return before === null && step === 'normal' ? null : step;
  }

  // Storage of the data folder: one IndexedDB transaction per copy, so a tab
  // closed during a save finds the last whole save. A save made while a copy is
  // under way is copied right after it.
  var persisting = false, again = false;
  function persist() {
    if (persisting) { again = true; return; }
    persisting = Module.persisting = true;
    FS.syncfs(false, function (err) {
      persisting = Module.persisting = false;
      if (err) console.error('guide: could not keep the data folder: ' + err);
      Module.persisted = (Module.persisted || 0) + 1;
      if (again) { again = false; persist(); }
    });
  }

  var Module = window.Module = {
    canvas: canvas,
    arguments: args,
    noInitialRun: true,
    persistData: persist,
    locateFile: function (name) { return files[name] || name; },
    mainScriptUrlOrBlob: files['quillmoor-guide.js'],
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    frames: [],
    onFrame: function (frame, scene) {
      if (Module.frames.length === 0) note.style.display = 'none';
      if (Module.sceneShown === undefined || Module.sceneShown !== scene) {
        Module.frames.push({ frame: frame, scene: scene, at: performance.now() });
        Module.sceneShown = scene;
      }
    },
    onExit: function (code) { Module.exitCode = code; },
    preRun: [function () {
      if (window.QM_SCRIPT) FS.writeFile('/visit.txt', window.QM_SCRIPT);
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      Module.addRunDependency('data');
      FS.syncfs(true, function (err) {
        if (err) console.error('guide: the data folder could not be read: ' + err);
        Module.removeRunDependency('data');
      });
    }],
    onRuntimeInitialized: function () {
      // Sound may start only after a tap; the program's output resumes then.
      var resume = function () {
        var ctx = Module.SDL2 && Module.SDL2.audioContext;
        if (ctx && ctx.state === 'suspended') ctx.resume();
      };
      ['pointerdown', 'touchend', 'keydown'].forEach(function (t) { document.addEventListener(t, resume, true); });
      Module.callMain(args);
    }
  };

  window.addEventListener('error', function (e) {
    note.textContent = 'The guide could not start: ' + e.message;
    note.style.display = 'flex';
  });

  function load(src) {
    var s = document.createElement('script');
    s.src = src;
    s.async = false;  // in order: the exhibition's loader, then the program
    document.body.appendChild(s);
  }
  load(files['content.js']);
  load(files['quillmoor-guide.js']);
})();
