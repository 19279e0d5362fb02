// The page around the game: turns the address into the game's arguments, downloads the
// game (salon.wasm and the asset packs) with one loading bar, puts the preference store back
// from the browser's local storage, and shows what the game hands out (toasts, links,
// shares, a failure in words). Module.drive(line) answers one driver line.
//
// The first download is the program, the game pack (content and manifest) and the starting
// scene's atlas pages and sounds (assets.json, made by tools/web/plan_assets.py); the
// browser decodes those pages off the main thread while the program still downloads
// (Module.pictures). Every other file is fetched one at a time once the first frame is
// drawn, the files of the scenes the running scene names first, and written into the game's
// file system whole; the game switches to a scene once its files are there.
"use strict";
(function () {
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var problem = document.getElementById("problem");
  var toastBox = document.getElementById("toast");
  var query = new URLSearchParams(location.search);
  var STORE_PREFIX = "salon:";
  var BINARY = "base64:"; // a stored file that is bytes, not text (the gallery's pictures)

  function fail(sentence) {
    loading.style.display = "none";
    canvas.style.display = "none";
    problem.querySelector(".text").textContent = sentence;
    problem.style.display = "flex";
    page.failed = sentence;
  }
  problem.querySelector("button").addEventListener("click", function () { location.reload(); });

  // ---- what the game asks of the page (app/web/page_bridge.cpp) ----

  var toastTimer = 0;
  var page = {
    failed: "",
    firstFrameAt: 0,
    marks: {}, // when the downloads ended and the program started (ms since navigation)
    storageProblem: "",
    fail: fail,
    firstFrame: function () {
      page.firstFrameAt = performance.now();
      loading.style.display = "none";
      readyResolve();
      fetchLater();
      setInterval(pictures.dropUntaken, 5000);
    },
    // The game switched scenes: its files, then those of the scenes it names, come first.
    sceneChanged: function (scene) {
      current = scene;
      fetchLater();
    },
    toast: function (text, longDuration) {
      toastBox.textContent = text;
      toastBox.classList.add("shown");
      clearTimeout(toastTimer);
      toastTimer = setTimeout(function () { toastBox.classList.remove("shown"); },
                              longDuration ? 3500 : 2000);
    },
    openLink: function (url) {
      if (!/^https?:\/\//i.test(url)) return;
      window.open(url, "_blank", "noopener,noreferrer");
    },
    share: function (file, text, subject) {
      var data = null;
      try { if (file) data = Module.FS.readFile(file); } catch (e) { data = null; }
      var name = file ? file.split("/").pop() : "";
      if (navigator.share) {
        var shared = { title: subject || undefined, text: text || undefined };
        if (data && typeof File === "function") {
          var f = new File([data], name, { type: name.endsWith(".png") ? "image/png" : "" });
          if (!navigator.canShare || navigator.canShare({ files: [f] })) shared.files = [f];
        }
        navigator.share(shared).catch(function () { /* the player closed the sheet */ });
      } else if (data) {
        var link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([data]));
        link.download = name;
        link.click();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
      } else {
        console.log("share: this browser has no share sheet; nothing to download");
      }
    },
    // A gallery picture: its bytes go into local storage as base64 behind BINARY.
    saveBinaryFile: function (path) {
      try {
        var bytes = Module.FS.readFile(path), text = "";
        for (var i = 0; i < bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        localStorage.setItem(STORE_PREFIX + path, BINARY + btoa(text));
        return true;
      } catch (e) {
        return false;
      }
    },
    forgetFile: function (path) {
      try { localStorage.removeItem(STORE_PREFIX + path); } catch (e) { /* nothing kept */ }
    },
    // The store file was replaced whole; its text goes into local storage in one piece.
    saveFile: function (path) {
      try {
        localStorage.setItem(STORE_PREFIX + path, Module.FS.readFile(path, { encoding: "utf8" }));
        return true;
      } catch (e) {
        return false;
      }
    },
  };

  // ---- sound: browsers start audio only from a gesture ----

  // The game's OpenAL opens its AudioContext before anyone touched the page; the first tap,
  // click or key resumes it (touchend rather than touchstart: phones only count the former).
  // Making an AudioContext takes the main thread a while (90 ms in headless Chromium), so the
  // page makes the game's one while the program downloads and hands it over when asked.
  var audioContexts = [];
  var NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  var spareAudioContext = null;
  if (NativeAudioContext) {
    var TrackedAudioContext = function (options) {
      var c = spareAudioContext;
      spareAudioContext = null;
      if (!c || options !== undefined)
        c = options === undefined ? new NativeAudioContext() : new NativeAudioContext(options);
      audioContexts.push(c);
      return c;
    };
    TrackedAudioContext.prototype = NativeAudioContext.prototype;
    window.AudioContext = TrackedAudioContext;
    if (window.webkitAudioContext) window.webkitAudioContext = TrackedAudioContext;
  }
  var gestures = ["touchend", "pointerup", "mousedown", "keydown"];
  function wakeAudio() {
    var waiting = 0;
    audioContexts.forEach(function (c) {
      if (c.state === "suspended") { c.resume(); ++waiting; }
    });
    if (!waiting && audioContexts.length)
      gestures.forEach(function (e) { document.removeEventListener(e, wakeAudio, true); });
  }
  gestures.forEach(function (e) { document.addEventListener(e, wakeAudio, true); });
  page.audioStates = function () { return audioContexts.map(function (c) { return c.state; }); };

  var readyResolve;
  var ready = new Promise(function (resolve) { readyResolve = resolve; });

  // ---- storage ----

  try {
    var probe = STORE_PREFIX + "probe";
    localStorage.setItem(probe, "1");
    localStorage.removeItem(probe);
  } catch (e) {
    page.storageProblem = (e && e.name) || "no local storage";
  }

  function restoreStore() {
    if (page.storageProblem) return;
    for (var i = 0; i < localStorage.length; ++i) {
      var key = localStorage.key(i);
      if (!key || key.indexOf(STORE_PREFIX + "/data/") !== 0) continue;
      var path = key.slice(STORE_PREFIX.length);
      Module.FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
      var value = localStorage.getItem(key);
      if (value.indexOf(BINARY) === 0) {
        var text = atob(value.slice(BINARY.length)), bytes = new Uint8Array(text.length);
        for (var k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k);
        Module.FS.writeFile(path, bytes);
      } else {
        Module.FS.writeFile(path, value);
      }
    }
  }

  // ---- the game's arguments ----

  var fixtures = query.get("content") === "fixtures";
  var args = [];
  if (query.has("drive")) args.push("--drive");
  if (query.has("seed")) args.push("--seed", query.get("seed"));
  if (query.has("scene")) args.push("--scene", query.get("scene"));
  if (query.has("size")) args.push("--size", query.get("size"));
  if (fixtures) args.push("--content", "/salon/fixtures", "--data", "/data/fixtures");
  else args.push("--data", "/data/game");
  var size = /^(\d+)x(\d+)$/.exec(query.get("size") || "");
  if (size) canvas.style.aspectRatio = size[1] + " / " + size[2];

  // ---- downloads: the packs and the program at once, one bar ----

  var packs = fixtures ? ["game.data", "fixtures.data"] : ["game.data"];
  var sizes = {};
  var loaded = {};

  function showProgress() {
    var have = 0, total = 0;
    Object.keys(sizes).forEach(function (k) { total += sizes[k]; have += loaded[k] || 0; });
    var fill = loading.querySelector(".fill");
    fill.style.width = total ? Math.min(100, Math.round(100 * have / total)) + "%" : "10%";
  }

  function download(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + " (" + response.status + " " + response.statusText + ")");
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var parts = [], count = 0;
      function next() {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(count), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all.buffer;
          }
          parts.push(step.value);
          count += step.value.length;
          loaded[name] = count;
          showProgress();
          return next();
        });
      }
      return next();
    }, function () {
      throw new Error(name + " (no connection)");
    });
  }

  // The program compiles while it downloads: its bytes go to the compiler as they arrive,
  // counted for the loading bar on the way. Where the browser cannot, it compiles once in.
  function compileWhileDownloading(name) {
    if (!WebAssembly.compileStreaming || !window.TransformStream || !window.Response)
      return download(name).then(function (bytes) { return WebAssembly.compile(bytes); });
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + " (" + response.status + " " + response.statusText + ")");
      if (!response.body) return response.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
      var counted = response.body.pipeThrough(new TransformStream({
        transform: function (chunk, out) {
          loaded[name] = (loaded[name] || 0) + chunk.length;
          showProgress();
          out.enqueue(chunk);
        },
      }));
      return WebAssembly.compileStreaming(new Response(counted, {
        headers: { "Content-Type": "application/wasm" },
      }));
    }, function () {
      throw new Error(name + " (no connection)");
    });
  }

  function script(src) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement("script");
      s.src = src;
      s.onload = resolve;
      s.onerror = function () { reject(new Error(src)); };
      document.body.appendChild(s);
    });
  }

  function downloadFailed(e) {
    fail("The game could not be downloaded: " + e.message + ". Check the connection and reload.");
  }

  if (!document.createElement("canvas").getContext("webgl")) {
    fail("This browser cannot draw with WebGL, which the game needs. Turn on hardware " +
         "acceleration in the browser's settings, or open the game in another browser.");
    return;
  }

  // ---- pictures decoded by the browser ----

  // The browser's decoder runs off the main thread. Pages are premultiplied at build time, so
  // the bitmaps keep the file's values as they are (no premultiplying, no colour conversion)
  // and upload unchanged: the same pixels as the game's own decoder. The game takes a bitmap
  // at the page's first upload (engine/render/web/png_stb.cpp) and decodes anything else
  // itself. ?pictures=game turns this off (the browser tests compare both).
  var browserDecodes = query.get("pictures") !== "game" && !!window.createImageBitmap;
  var pictures = {
    // file system path -> {at, bitmap once decoded, failed when it did not decode}
    held: {},
    shown: {}, // file system path -> true while the game holds the texture made from it
    decode: function (path, bytes) {
      if (!browserDecodes) return Promise.resolve();
      var entry = { at: performance.now() };
      pictures.held[path] = entry;
      return createImageBitmap(new Blob([bytes], { type: "image/png" }), {
        premultiplyAlpha: "none", colorSpaceConversion: "none",
      }).then(function (bitmap) {
        if (pictures.held[path] === entry) entry.bitmap = bitmap; else bitmap.close();
      }, function () {
        entry.failed = true; // the game decodes it itself and says what is wrong
      });
    },
    // The pages a scene is about to show, from the game's file system (its switch waits for
    // them, app/web/downloads.cpp): how many are still decoding.
    decodeAhead: function (paths) {
      if (!browserDecodes) return 0;
      var decoding = 0;
      paths.forEach(function (path) {
        if (pictures.shown[path]) return; // on screen already
        if (!pictures.held[path]) {
          var bytes = null;
          try { bytes = Module.FS.readFile(path); } catch (e) { return; }
          pictures.decode(path, bytes);
          page.picturesDecodedAhead.push(path);
        }
        var entry = pictures.held[path];
        if (!entry.bitmap && !entry.failed) ++decoding;
      });
      return decoding;
    },
    // Into the texture bound on gl: true when a bitmap of that size was there. Whatever the
    // answer, the page keeps no copy afterwards.
    upload: function (gl, path, rgb565, width, height) {
      var entry = pictures.held[path];
      delete pictures.held[path];
      var bitmap = entry && entry.bitmap;
      if (!bitmap) return 0;
      var ok = bitmap.width === width && bitmap.height === height;
      if (ok) {
        gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
        gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
        if (rgb565) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, bitmap);
        else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
        ok = gl.getError() === gl.NO_ERROR;
      }
      bitmap.close();
      if (ok) {
        ++page.picturesUploaded;
        pictures.shown[path] = true;
      }
      return ok ? 1 : 0;
    },
    released: function (path) { delete pictures.shown[path]; },
  };
  // A decoded page the game has not taken within ten seconds goes (a starting page the first
  // screens never drew, a page it held already): if the game draws it later, it decodes the
  // file itself.
  pictures.dropUntaken = function () {
    var now = performance.now();
    Object.keys(pictures.held).forEach(function (path) {
      var entry = pictures.held[path];
      if (now - entry.at < 10000 || !(entry.bitmap || entry.failed)) return;
      delete pictures.held[path];
      if (entry.bitmap) entry.bitmap.close();
    });
  };
  page.picturesUploaded = 0; // pages the game took from the browser's decoder
  page.picturesDecodedAhead = []; // the paths decoded for scene switches, in order
  page.decodedPictures = function () { return Object.keys(pictures.held); };

  // ---- the later files ----

  var plan = fixtures ? Promise.resolve(null)
                      : fetch("assets.json").then(function (r) { return r.ok ? r.json() : null; },
                                                  function () { return null; });
  var current = query.get("scene") || ""; // the first scene of the build when empty
  var arrived = {}, fetching = false, early = [];
  page.laterFiles = function () { return Object.keys(arrived); };

  function wanted(p) {
    // The running scene's files, then those of the scenes it names, then build order.
    var first = [];
    var s = p.scenes[current];
    if (s) {
      first = first.concat(s.files);
      s.next.forEach(function (n) { if (p.scenes[n]) first = first.concat(p.scenes[n].files); });
    }
    p.order.forEach(function (n) { if (p.scenes[n]) first = first.concat(p.scenes[n].files); });
    p.later.forEach(function (f) { first.push(f.path); });
    for (var i = 0; i < first.length; ++i) if (!arrived[first[i]]) return first[i];
    return null;
  }

  function writeLater(path, bytes) {
    var full = "/salon/assets/" + path;
    Module.FS.mkdirTree(full.slice(0, full.lastIndexOf("/")));
    Module.FS.writeFile(full + ".part", new Uint8Array(bytes));
    Module.FS.rename(full + ".part", full); // the game sees a file only once it is whole
    arrived[path] = true;
  }

  function fetchLater() {
    if (fetching) return;
    plan.then(function (p) {
      if (!p || fetching) return;
      var path = wanted(p);
      if (!path) return;
      var entry = p.later.filter(function (f) { return f.path === path; })[0];
      fetching = true;
      return fetch(entry.url).then(function (r) {
        if (!r.ok) throw new Error(entry.url + " (" + r.status + ")");
        return r.arrayBuffer();
      }).then(function (bytes) {
        writeLater(path, bytes);
        fetching = false;
        fetchLater();
      }, function (e) {
        fetching = false;
        console.warn("a later file could not be fetched: " + e.message + "; trying again");
        setTimeout(fetchLater, 2000);
      });
    });
  }

  // The starting scene (?scene=, else the build's first) needs its files before it starts;
  // its pages are decoded as they arrive. A set page waits until it is drawn.
  var startFiles = plan.then(function (p) {
    if (!p) return;
    if (!current) current = p.order[0] || "";
    if (!p.scenes[current]) return;
    var entries = p.scenes[current].files.map(function (path) {
      return p.later.filter(function (f) { return f.path === path; })[0];
    }).filter(Boolean);
    entries.forEach(function (e) { sizes[e.url] = e.bytes; });
    return Promise.all(entries.map(function (entry) {
      return download(entry.url).then(function (bytes) {
        early.push([entry.path, bytes]);
        if (!entry.set && /\.png$/.test(entry.path))
          return pictures.decode("/salon/assets/" + entry.path, bytes);
      });
    }));
  });
  function writeEarly() { early.forEach(function (e) { writeLater(e[0], e[1]); }); }

  // The program and the packs at once; the program compiles as soon as it is in, while the
  // packs still come.
  var fetched = {};
  var compiled = compileWhileDownloading("salon.wasm");
  var packData = Promise.all(packs.map(function (name) {
    return download(name).then(function (buffer) { fetched[name] = buffer; });
  }));
  fetch("files.json").then(function (r) { return r.ok ? r.json() : {}; }).then(function (known) {
    ["salon.wasm"].concat(packs).forEach(function (k) { if (known[k]) sizes[k] = known[k]; });
    showProgress();
  }, function () {});

  window.Module = {
    arguments: args,
    salonPage: page,
    pictures: pictures,
    preRun: [restoreStore, writeEarly],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    getPreloadedPackage: function (name) {
      var buffer = fetched[name];
      delete fetched[name];
      return buffer;
    },
    instantiateWasm: function (imports, done) {
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          done(instance, module);
        });
      }).catch(function (e) { fail("The game could not start: " + e.message + "."); });
      return {};
    },
    onRuntimeInitialized: function () { page.marks.started = performance.now(); },
    onAbort: function (what) { fail("The game stopped: " + what + "."); },
    // One driver line in, the answer line out.
    drive: function (line) {
      if (typeof line !== "string") line = JSON.stringify(line);
      if (!Module.calledRun) return '{"ok": false, "error": "the game has not started yet"}';
      return Module.ccall("salon_drive", "string", ["string"], [line]);
    },
    // Resolves once the first frame is on the canvas.
    ready: function () { return ready; },
    page: page,
  };

  window.addEventListener("pagehide", function () {
    if (Module.calledRun && Module._salon_page_hidden) Module._salon_page_hidden();
  });

  if (NativeAudioContext && !query.has("drive")) {
    setTimeout(function () {
      try { spareAudioContext = spareAudioContext || new NativeAudioContext(); } catch (e) { /* made when asked */ }
    }, 0);
  }

  compiled.catch(downloadFailed);
  Promise.all([packData, startFiles]).then(function () {
    page.marks.downloaded = performance.now();
    return Promise.all(packs.map(function (name) { return script(name + ".js"); }));
  }).then(function () {
    return script("salon.js");
  }).catch(function (e) {
    if (!page.failed) downloadFailed(e);
  });
})();
