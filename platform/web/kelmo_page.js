// The page around the reader: fetches the issue into the reader's file
// system, starts the compiled reader (kelmo.js) and is its machine: the
// canvas, the pointer, the keys, the touches and the waits of its polls
// (platform/web/web_backend.cpp calls in through Module.page).
//
// Address switches: ?mode=640|800|1024, ?nosound, ?issue=URL (a folder or its
// kelmo.dat), ?script=URL (the headless script language, on the headless
// backend's virtual clock; each snap is put on the canvas and kept in
// window.kelmo.snaps). window.kelmo tells whoever drives the page (the tests,
// the bench) how the run goes.
//
// The music is the audio part's (kelmo_audio.js, linked into kelmo.js as
// Module.kelmoAudio when the reader is built with it, and then the page says
// window.kelmoHasMusic): without it the reader starts with /nosound. Its
// "click for sound" hint stands after the canvas until the first click or key.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const statusLine = document.getElementById("status");
  const messageBox = document.getElementById("message");

  // The event kinds of cWebBackend.
  const keyDown = 1, pointerMove = 2, buttonDown = 3, buttonUp = 4, wheel = 5, closeRequest = 6;
  // Modifier bits of platform/web/dom_keys.h.
  const domShift = 1, domCtrl = 2, domAlt = 4, domAltGraph = 8, domNumLock = 16;
  const stateFolder = "/state";
  const statePrefix = "kelmo-state/";
  const issueFiles = ["kelmo.dat", "kelmo#1.it", "kelmo#2.it"];

  const kelmo = (window.kelmo = {
    state: "loading", // loading, running, ended
    status: null,
    output: "",
    snaps: {}, // snapshot file -> base64 RGB as the canvas held it
    snapOrder: [],
    presents: 0, // rectangles put on the canvas
    frames: 0, // frames the browser could show: the rectangles between its turns
    refreshRequests: 0, // refreshes of the browser's asked for, to show them
    lastPresentAt: 0,
    firstPresentAt: 0,
    waits: 0,
    // The reader has gone a while without news: its polls wait long (the
    // window backend's long idle wait), and nothing is queued for it.
    idle: false,
    runs: 0,
    // The running reader's music (Module.kelmoAudio: its context and the
    // analyser before the speakers), or null without it.
    audio: () => (session && session.module && session.module.kelmoAudio) || null,
  });

  let session = null; // the running reader's connection to the page

  function showMessage(text) {
    messageBox.textContent = text;
    messageBox.hidden = false;
    statusLine.hidden = true;
    canvas.hidden = true;
  }

  // ---- the canvas ----
  let fitted = 1;

  function fit() {
    if (canvas.hidden) return;
    const k = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    // Whole multiples while the window has room; a smaller screen (a phone)
    // gets the frame made smaller to fit.
    fitted = k >= 1 ? Math.floor(k) : k;
    canvas.style.width = canvas.width * fitted + "px";
    canvas.style.height = canvas.height * fitted + "px";
  }
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);

  function sizeCanvas(width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
  }

  // The reader's RGBA bytes (platform/web/canvas_pixels.cpp makes them from
  // its frame), w x h at byte rgba of the heap, onto the canvas at (left, top).
  function putRgba(heap, rgba, left, top, w, h) {
    context.putImageData(new ImageData(new Uint8ClampedArray(heap.buffer, rgba, w * h * 4), w, h), left, top);
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  function download(blob, name) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  function screenshotName() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return "kelmo-" + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + "-" +
      two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + ".png";
  }

  function rgbOfCanvas(width, height) {
    const rgba = context.getImageData(0, 0, width, height).data;
    const rgb = new Uint8Array(width * height * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgb[j] = rgba[i];
      rgb[j + 1] = rgba[i + 1];
      rgb[j + 2] = rgba[i + 2];
    }
    let text = "";
    for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(text);
  }

  // ---- the continue state, in the browser's storage ----
  function restoreState(FS) {
    FS.mkdirTree(stateFolder + "/kelmo");
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (!key.startsWith(statePrefix)) continue;
        const name = key.slice(statePrefix.length);
        if (!/^issue-[0-9a-f]+\.txt$/.test(name)) continue;
        FS.writeFile(stateFolder + "/kelmo/" + name, localStorage.getItem(key));
      }
    } catch (e) {
      // No storage (a private window that refuses it): no place to continue from.
    }
  }

  function persistState(s) {
    if (!s || !s.FS) return;
    const FS = s.FS;
    const folder = stateFolder + "/kelmo";
    let names;
    try {
      names = FS.readdir(folder).filter((n) => n !== "." && n !== "..");
    } catch (e) {
      return;
    }
    const seen = new Set();
    for (const name of names) {
      if (!/^issue-[0-9a-f]+\.txt$/.test(name)) continue;
      seen.add(name);
      const path = folder + "/" + name;
      const stamp = FS.stat(path).mtime.getTime();
      if (s.stamps.get(name) === stamp) continue;
      s.stamps.set(name, stamp);
      try {
        localStorage.setItem(statePrefix + name, FS.readFile(path, { encoding: "utf8" }));
      } catch (e) {}
    }
    for (const name of Array.from(s.stamps.keys()))
      if (!seen.has(name)) {
        s.stamps.delete(name);
        try {
          localStorage.removeItem(statePrefix + name);
        } catch (e) {}
      }
  }
  // Leaving the page is the window's close button: the reader ends as it
  // does there, saving where it was, and its waits no longer give the
  // browser a turn (the page has none left), so it gets to its end at once.
  window.addEventListener("pagehide", () => {
    const s = session;
    if (!s || s.stopped) return;
    if (!s.scripted) {
      s.leaving = true;
      s.events.push({ kind: closeRequest });
      s.wake();
    }
    persistState(s);
  });
  // A page brought back from the browser's cache has a reader that ended.
  window.addEventListener("pageshow", (e) => {
    if (e.persisted && kelmo.state === "ended") location.reload();
  });

  // ---- input ----
  function queue(event) {
    if (!session || session.stopped || session.scripted) return;
    session.events.push(event);
    kelmo.idle = false;
    session.wake();
  }

  function modePoint(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((clientX - r.left) * canvas.width) / r.width);
    const y = Math.floor(((clientY - r.top) * canvas.height) / r.height);
    return [Math.max(0, Math.min(canvas.width - 1, x)), Math.max(0, Math.min(canvas.height - 1, y))];
  }

  function browserKeeps(e) {
    // The browser's own keys that the reader leaves alone.
    if (e.metaKey || e.code === "F5") return true;
    return e.ctrlKey && !e.altKey && ["KeyR", "KeyW", "KeyT", "KeyN", "KeyQ", "KeyL"].includes(e.code);
  }

  window.addEventListener("keydown", (e) => {
    if (!session || session.stopped) return;
    if (e.code === "F11" || (e.altKey && (e.code === "Enter" || e.code === "NumpadEnter"))) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    if (browserKeeps(e)) return;
    e.preventDefault();
    if ((e.code === "F12" || e.code === "PrintScreen") && e.repeat) return;
    let mods = 0;
    if (e.shiftKey) mods |= domShift;
    if (e.ctrlKey) mods |= domCtrl;
    if (e.altKey) mods |= domAlt;
    if (e.getModifierState && e.getModifierState("AltGraph")) mods |= domAltGraph;
    if (e.getModifierState && e.getModifierState("NumLock")) mods |= domNumLock;
    const text = [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
    queue({ kind: keyDown, code: e.code, a: mods, b: text });
  });

  const buttonBit = (button) => (button === 0 ? 1 : button === 2 ? 2 : 0);
  window.addEventListener("mousemove", (e) => {
    if (canvas.hidden) return;
    const [x, y] = modePoint(e.clientX, e.clientY);
    queue({ kind: pointerMove, a: x, b: y });
  });
  canvas.addEventListener("mousedown", (e) => {
    e.preventDefault();
    const bit = buttonBit(e.button);
    if (!bit) return;
    const [x, y] = modePoint(e.clientX, e.clientY);
    queue({ kind: buttonDown, a: x, b: y, c: bit });
  });
  window.addEventListener("mouseup", (e) => {
    const bit = buttonBit(e.button);
    if (!bit || canvas.hidden) return;
    const [x, y] = modePoint(e.clientX, e.clientY);
    queue({ kind: buttonUp, a: x, b: y, c: bit });
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // The wheel in notches: a mouse gives whole ones, a touchpad small steps
  // that add up.
  let wheelNotches = 0;
  canvas.addEventListener("wheel", (e) => {
    e.preventDefault();
    const perNotch = e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 1 : 100;
    wheelNotches += -e.deltaY / perNotch;
    const steps = Math.trunc(wheelNotches);
    if (steps === 0) return;
    wheelNotches -= steps;
    queue({ kind: wheel, a: steps });
  }, { passive: false });

  // Touch: a tap clicks where it is, a vertical swipe scrolls as the wheel
  // does (a notch for every swipeNotch pixels of the mode), a long press is
  // the right button.
  const longPressMs = 600, moveSlop = 10, swipeNotch = 24;
  let touch = null;
  function endTouch() {
    if (touch && touch.timer) clearTimeout(touch.timer);
    touch = null;
  }
  canvas.addEventListener("touchstart", (e) => {
    e.preventDefault();
    if (e.touches.length !== 1) {
      endTouch();
      return;
    }
    const t = e.touches[0];
    endTouch();
    touch = { x: t.clientX, y: t.clientY, lastY: t.clientY, swiping: false, pressed: false, timer: 0 };
    touch.timer = setTimeout(() => {
      if (!touch || touch.swiping) return;
      touch.pressed = true;
      const [x, y] = modePoint(touch.x, touch.y);
      queue({ kind: pointerMove, a: x, b: y });
      queue({ kind: buttonDown, a: x, b: y, c: 2 });
      queue({ kind: buttonUp, a: x, b: y, c: 2 });
    }, longPressMs);
  }, { passive: false });
  canvas.addEventListener("touchmove", (e) => {
    e.preventDefault();
    if (!touch || touch.pressed) return;
    const t = e.touches[0];
    if (!touch.swiping && Math.abs(t.clientY - touch.y) < moveSlop && Math.abs(t.clientX - touch.x) < moveSlop) return;
    touch.swiping = true;
    const r = canvas.getBoundingClientRect();
    const modePixels = ((t.clientY - touch.lastY) * canvas.height) / r.height;
    const steps = Math.trunc(modePixels / swipeNotch);
    if (steps === 0) return;
    touch.lastY += (steps * swipeNotch * r.height) / canvas.height;
    // The finger pushes the page up: the text moves on, as the wheel turned
    // towards the reader.
    queue({ kind: wheel, a: steps });
  }, { passive: false });
  canvas.addEventListener("touchend", (e) => {
    e.preventDefault();
    if (touch && !touch.swiping && !touch.pressed) {
      const [x, y] = modePoint(touch.x, touch.y);
      queue({ kind: pointerMove, a: x, b: y });
      queue({ kind: buttonDown, a: x, b: y, c: 1 });
      queue({ kind: buttonUp, a: x, b: y, c: 1 });
    }
    endTouch();
  }, { passive: false });
  canvas.addEventListener("touchcancel", endTouch);

  // ---- a dropped kelmo.dat opens that issue ----
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", async (e) => {
    e.preventDefault();
    const dropped = Array.from(e.dataTransfer ? e.dataTransfer.files : []);
    if (!dropped.length) return;
    const files = {};
    for (const f of dropped) {
      // Modules by their own names; anything else is the archive.
      const name = /\.it$/i.test(f.name) ? f.name : "kelmo.dat";
      files[name] = new Uint8Array(await f.arrayBuffer());
    }
    start(files, null);
  });
  // The same for a test, which hands the bytes in: name -> Uint8Array.
  kelmo.open = (files) => start(files, null);

  // ---- the reader ----
  function stopSession() {
    if (!session) return;
    persistState(session);
    session.stopped = true;
    if (session.timer) clearTimeout(session.timer);
    session = null;
  }

  function makePage(s) {
    return {
      openVideo(width, height) {
        sizeCanvas(width, height);
        context.fillStyle = "#000";
        context.fillRect(0, 0, width, height);
        canvas.hidden = false;
        statusLine.hidden = true;
        messageBox.hidden = true;
        fit();
      },
      closeVideo() {},
      present(heap, rgba, left, top, w, h) {
        if (s.stopped) return;
        putRgba(heap, rgba, left, top, w, h);
        const now = performance.now();
        if (!kelmo.presents) kelmo.firstPresentAt = now;
        kelmo.presents++;
        kelmo.lastPresentAt = now;
        // The rectangles put on before the browser next has its turn make
        // one frame.
        if (!s.frameOpen) {
          s.frameOpen = true;
          kelmo.frames++;
          queueMicrotask(() => (s.frameOpen = false));
        }
        // The browser's next refresh shows them: until then the reader holds
        // back what it draws, and then puts it on in time for that refresh's
        // frame. One request for each refresh that has something to show,
        // and none while nothing changes.
        if (!s.refreshAsked) {
          s.refreshAsked = true;
          kelmo.refreshRequests++;
          requestAnimationFrame(() => {
            s.refreshAsked = false;
            if (s.heldForRefresh) s.wake();
          });
        }
        // The bench looks at each frame as it is put on the canvas.
        if (window.kelmoOnPresent) window.kelmoOnPresent(context, now);
      },
      offerScreenshot() {
        canvas.toBlob((blob) => blob && download(blob, screenshotName()), "image/png");
      },
      takeEvent() {
        return s.events.length ? s.events.shift() : null;
      },
      framePending() {
        return s.refreshAsked;
      },
      wait(ms, idle, held) {
        kelmo.waits++;
        kelmo.idle = !!idle && s.events.length === 0;
        s.heldForRefresh = !!held;
        if (s.leaving) return Promise.resolve();
        const now = performance.now();
        if (now - s.persistedAt > 2000) {
          s.persistedAt = now;
          persistState(s);
        }
        return new Promise((resolve) => {
          if (s.stopped) return; // a reader left behind sleeps for good
          if (s.events.length || (held && !s.refreshAsked)) {
            resolve();
            return;
          }
          s.resolve = resolve;
          s.timer = setTimeout(() => s.wake(), ms);
        });
      },
      // A PNG the reader wrote (a script's snap): onto the canvas, and kept
      // as the canvas then holds it.
      pngWritten(path, heap, rgba, width, height) {
        if (s.stopped) return;
        sizeCanvas(width, height);
        canvas.hidden = false;
        statusLine.hidden = true;
        fit();
        putRgba(heap, rgba, 0, 0, width, height);
        if (!(path in kelmo.snaps)) kelmo.snapOrder.push(path);
        kelmo.snaps[path] = rgbOfCanvas(width, height);
      },
    };
  }

  async function fetchBytes(url) {
    try {
      const response = await fetch(url, { cache: "no-cache" });
      if (!response.ok) return null;
      return new Uint8Array(await response.arrayBuffer());
    } catch (e) {
      return null;
    }
  }

  // The folder of ?issue= (a folder, or the address of its kelmo.dat).
  function issueFolder() {
    const given = params.get("issue");
    if (!given) return new URL("./", location.href);
    const url = new URL(given, location.href);
    if (/\.dat$/i.test(url.pathname)) return new URL("./", url);
    if (!url.pathname.endsWith("/")) url.pathname += "/";
    return url;
  }

  async function fetchIssue() {
    const folder = issueFolder();
    const given = params.get("issue");
    const datUrl = given && /\.dat$/i.test(new URL(given, location.href).pathname)
      ? new URL(given, location.href) : new URL("kelmo.dat", folder);
    const urls = [datUrl, new URL("kelmo%231.it", folder), new URL("kelmo%232.it", folder)];
    const got = await Promise.all(urls.map((u) => fetchBytes(u)));
    const files = {};
    issueFiles.forEach((name, i) => {
      if (got[i]) files[name] = got[i];
    });
    return files;
  }

  function readerArguments() {
    const args = [];
    const mode = params.get("mode");
    if (mode === "640" || mode === "800" || mode === "1024") args.push("/" + mode);
    // Without the audio part (or asked), no music: the reader's own /nosound.
    if (params.has("nosound") || !window.kelmoHasMusic) args.push("/nosound");
    return args;
  }

  function start(files, scriptText) {
    stopSession();
    kelmo.state = "running";
    kelmo.status = null;
    kelmo.output = "";
    kelmo.runs++;
    kelmo.startedAt = performance.now();
    canvas.hidden = true;
    messageBox.hidden = true;
    statusLine.hidden = false;
    const s = {
      events: [],
      stopped: false,
      leaving: false,
      scripted: scriptText !== null,
      resolve: null,
      timer: 0,
      // A refresh of the browser's is asked for, to show the last rectangles.
      refreshAsked: false,
      // The reader waits for that refresh to put on what it holds back.
      heldForRefresh: false,
      persistedAt: performance.now(),
      stamps: new Map(),
      FS: null,
      wake() {
        if (s.timer) clearTimeout(s.timer);
        s.timer = 0;
        s.heldForRefresh = false;
        const r = s.resolve;
        s.resolve = null;
        if (r && !s.stopped) r();
      },
    };
    session = s;
    const page = makePage(s);
    const ended = (status) => {
      if (s.stopped) return;
      persistState(s);
      kelmo.state = "ended";
      kelmo.endedAt = performance.now();
      kelmo.status = status;
      if (!s.scripted || status !== 0) showMessage(kelmo.output.trim() || "The reader ended (status " + status + ").");
    };
    const print = (text) => {
      kelmo.output += text + "\n";
    };
    createKelmo({
      page,
      canvas,
      arguments: readerArguments(),
      print,
      // The reader's standard output is what the page shows, as a terminal
      // would; its standard error (the reasons of the desktop program, such
      // as where an installed issue would be) goes to the console.
      printErr: (text) => console.warn(text),
      kelmoPngWritten: (path, rgba, width, height) => page.pngWritten(path, s.module.HEAPU8, rgba, width, height),
      preRun: [
        (module) => {
          s.module = module;
          s.FS = module.FS;
          const FS = module.FS;
          FS.mkdirTree("/issue");
          for (const name of Object.keys(files)) FS.writeFile("/issue/" + name, files[name]);
          FS.chdir("/issue");
          restoreState(FS);
          module.ENV.XDG_STATE_HOME = stateFolder;
          if (scriptText !== null) {
            FS.writeFile("/issue/script.txt", scriptText);
            module.ENV.KELMO_PLATFORM = "headless";
            module.ENV.KELMO_SCRIPT = "/issue/script.txt";
          }
        },
      ],
      onExit: ended,
      onAbort: (what) => {
        if (s.stopped) return;
        kelmo.state = "ended";
        kelmo.status = -1;
        showMessage((kelmo.output + "\nThe reader stopped: " + what).trim());
      },
    }).catch(() => {});
  }

  async function begin() {
    const scriptUrl = params.get("script");
    const [files, scriptText] = await Promise.all([
      fetchIssue(),
      scriptUrl ? fetchBytes(new URL(scriptUrl, location.href)) : null,
    ]);
    if (scriptUrl && !scriptText) {
      kelmo.state = "ended";
      showMessage("The script " + scriptUrl + " could not be read.");
      return;
    }
    start(files, scriptText ? new TextDecoder().decode(scriptText) : null);
  }
  begin();
})();
