// The sound kit's Web Audio output (the page's half of web_audio.cpp), linked
// into the program with --pre-js, where it becomes Module.kelmoAudio.
//
// The program's thread mixes: the page asks kelmo_audio_render for blocks of
// frames whenever the output wants more and the program waits. An
// AudioWorklet plays them from a short queue and asks for the next ones; where
// the browser has no AudioWorklet (it needs a secure page), a
// ScriptProcessorNode asks for each of its buffers instead. Between the output
// and the speakers stands an AnalyserNode (Module.kelmoAudio.analyser), which
// the page may read.
//
// Browsers start sound only after the reader's first click, tap or key, so
// the context waits for it, and that first one starts the music. Until then
// the element with the id "kelmo-sound-hint" is shown (it is made, after the
// canvas, when the page has none): a page that styles its own gives it the
// "hidden" attribute, which is taken away while the hint stands.
//
// Module.kelmoAudioOptions, when the page sets it before the program starts:
//   worklet: false  the ScriptProcessorNode even where there is an AudioWorklet
Module["kelmoAudio"] = (function () {
  "use strict";

  var hintId = "kelmo-sound-hint";
  var gestures = ["pointerdown", "mousedown", "touchend", "keydown", "click"];

  var context = null;
  var node = null;       // the worklet, or the script processor
  var analyser = null;
  var hint = null;
  var madeHint = false;
  var opened = false;
  var block = 4096;      // frames a request
  var target = 12288;    // frames the worklet keeps queued
  var outputLatency = 0.2; // seconds: the latency asked of the output
  var piece = 8192;      // frames the output takes at once

  // The AudioWorkletProcessor, as source for a blob: the site stays a set of
  // plain files with nothing extra to fetch. Requests are counted so that a
  // busy program is asked once, not once a render quantum. The names the two
  // sides share are quoted, so that a minifier leaves them alike.
  function processorSource() {
    return "(" + function () {
      class KelmoAudioProcessor extends AudioWorkletProcessor {
        constructor(options) {
          super();
          var o = options["processorOptions"];
          this.block = o["block"];
          this.target = o["target"];
          this.queue = [];
          this.head = 0;    // frames of the first block already played
          this.queued = 0;  // frames in the queue not yet played
          this.asked = 0;   // frames asked for and not yet come
          this.port.onmessage = (e) => {
            var d = e.data;
            if (d["flush"]) {
              this.queue = [];
              this.head = 0;
              this.queued = 0;
              return;
            }
            this.asked = Math.max(0, this.asked - d["asked"]);
            var samples = d["samples"];
            if (samples) {
              this.queue.push(samples);
              this.queued += samples.length / 2;
            }
          };
        }
        process(inputs, outputs) {
          var out = outputs[0];
          var left = out[0];
          var right = out.length > 1 ? out[1] : null;
          var n = left.length;
          var i = 0;
          while (i < n && this.queue.length > 0) {
            var b = this.queue[0];
            var take = Math.min(n - i, b.length / 2 - this.head);
            for (var k = 0; k < take; k++) {
              var at = 2 * (this.head + k);
              left[i + k] = b[at];
              if (right) right[i + k] = b[at + 1];
            }
            i += take;
            this.head += take;
            this.queued -= take;
            if (2 * this.head >= b.length) {
              this.queue.shift();
              this.head = 0;
            }
          }
          var want = this.target - this.queued - this.asked;
          if (want >= this.block) {
            var ask = want - (want % this.block);
            this.asked += ask;
            this.port.postMessage(ask);
          }
          return true;
        }
      }
      registerProcessor("kelmo-audio", KelmoAudioProcessor);
    } + ")();";
  }

  // `frames` frames of the mix, interleaved; none once the kit is closed.
  function render(frames) {
    var at = Module["_kelmo_audio_render"](frames);
    if (!at) return null;
    return Module["HEAPF32"].slice(at >> 2, (at >> 2) + 2 * frames);
  }

  function answer(frames) {
    var samples = opened ? render(frames) : null;
    if (samples) {
      node.port.postMessage({ "asked": frames, "samples": samples }, [samples.buffer]);
    } else {
      node.port.postMessage({ "asked": frames, "samples": null });
    }
  }

  function startWorklet() {
    var url = URL.createObjectURL(new Blob([processorSource()], { type: "text/javascript" }));
    var made = context;
    context.audioWorklet.addModule(url).then(function () {
      URL.revokeObjectURL(url);
      if (context !== made) return;
      node = new AudioWorkletNode(context, "kelmo-audio", {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: { "block": block, "target": target },
      });
      node.port.onmessage = function (e) { answer(e.data); };
      node.connect(analyser);
    }, function (error) {
      URL.revokeObjectURL(url);
      if (context !== made) return;
      console.warn("kelmo: no AudioWorklet (" + error + "); the music goes through a ScriptProcessorNode");
      startScriptProcessor();
    });
  }

  function startScriptProcessor() {
    // Its buffer is handed to the program while the other one plays, and
    // the browser takes the output in pieces of about outputLatency: a
    // buffer smaller than a piece would be played again before the program
    // had its turn to fill it.
    var size = 2048;
    while (size < 16384 && size < piece) size *= 2;
    node = context.createScriptProcessor(size, 0, 2);
    node.onaudioprocess = function (e) {
      var out = e.outputBuffer;
      var left = out.getChannelData(0);
      var right = out.getChannelData(1);
      var samples = opened ? render(out.length) : null;
      for (var i = 0; i < out.length; i++) {
        left[i] = samples ? samples[2 * i] : 0;
        right[i] = samples ? samples[2 * i + 1] : 0;
      }
    };
    node.connect(analyser);
  }

  function showHint() {
    hint = document.getElementById(hintId);
    if (!hint) {
      hint = document.createElement("div");
      hint.id = hintId;
      hint.className = hintId;
      hint.textContent = "click for sound";
      hint.style.cssText = "position:fixed;right:0.5em;bottom:0.5em;padding:0.2em 0.6em;" +
        "font:13px sans-serif;color:#ddd;background:rgba(0,0,0,0.6);border-radius:0.3em;cursor:pointer";
      var canvas = Module["canvas"];
      if (canvas && canvas.parentNode) {
        canvas.parentNode.insertBefore(hint, canvas.nextSibling);
      } else {
        document.body.appendChild(hint);
      }
      madeHint = true;
    }
    hint.hidden = false;
  }

  function hideHint() {
    if (!hint) return;
    if (madeHint && hint.parentNode) {
      hint.parentNode.removeChild(hint);
    } else {
      hint.hidden = true;
    }
    hint = null;
    madeHint = false;
  }

  function listen(on) {
    for (var i = 0; i < gestures.length; i++) {
      if (on) {
        window.addEventListener(gestures[i], gesture, true);
      } else {
        window.removeEventListener(gestures[i], gesture, true);
      }
    }
  }

  // The reader's first click, tap or key: the browser lets the context run.
  function gesture() {
    if (!context) return;
    var started = context;
    context.resume().then(function () {
      if (context !== started || context.state !== "running") return;
      listen(false);
      hideHint();
    }, function () {});
  }

  // Opens the output for `rate` Hz (the context takes another where the
  // browser will not mix at that one), with blocks of about `frames`
  // frames. The context's rate, or 0 when there is no Web Audio.
  //
  // The output asks for about 0.2 s of sound at a time (outputLatency): the
  // browser then takes the graph's output in pieces of that length (8192
  // frames at 44.1 kHz, the most Chromium gives), and its audio threads and
  // the audio service wake a few times a second rather than a hundred
  // ("interactive" asks for about 10 ms). The music starts and changes that
  // much later, which background music can afford. Idle on the reader's
  // menu with the music on, the audio threads of the renderer and the audio
  // service took 2.3 % of a core with "interactive" and 0.45 % with 0.2 s;
  // the renderer and the audio service as a whole 1.96 % with 0.09 s and
  // 1.64 % with 0.2 s.
  function open(rate, frames) {
    close();
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
      context = new Context({ sampleRate: rate, latencyHint: outputLatency });
    } catch (e) {
      try {
        context = new Context({ latencyHint: outputLatency });
      } catch (e2) {
        context = null;
        return 0;
      }
    }
    // Requests of the kit's buffer (1024..4096 frames), and three of them
    // queued beyond what the output takes at once: the program may be busy
    // for two before the music breaks off, and a switch of songs drops the
    // queue. Larger requests wake the program less often: in the audio
    // test's page, playing, the renderer took 3.8 % of a core with requests
    // of 1024 frames and 3.4 % with 4096 (3.2 % and 2.5 % with the page's
    // loop waking ten times a second, not a hundred); with requests of 8192
    // the reader's idle menu took no less than with 4096.
    block = Math.min(4096, Math.max(1024, frames));
    piece = Math.round((context.baseLatency || outputLatency) * context.sampleRate);
    target = 3 * block + piece;
    analyser = context.createAnalyser();
    analyser.fftSize = 8192;
    analyser.connect(context.destination);
    opened = true;
    var options = Module["kelmoAudioOptions"] || {};
    if (options.worklet !== false && context.audioWorklet && typeof AudioWorkletNode === "function") {
      startWorklet();
    } else {
      startScriptProcessor();
    }
    if (context.state !== "running") {
      showHint();
      listen(true);
    }
    return Math.round(context.sampleRate);
  }

  function close() {
    opened = false;
    listen(false);
    hideHint();
    if (node) {
      node.disconnect();
      if (node.port) node.port.onmessage = null;
      node = null;
    }
    if (context) {
      context.close().catch(function () {});
      context = null;
    }
    analyser = null;
  }

  // Another player: the queued frames are dropped and fresh ones asked for.
  function restart() {
    if (node && node.port) node.port.postMessage({ "flush": true });
  }

  // Quoted names: the program and the page call them by these.
  return {
    "open": open,
    "close": close,
    "restart": restart,
    get "context"() { return context; },
    get "analyser"() { return analyser; },
    // true on the AudioWorklet, false on the ScriptProcessorNode, null while
    // the output is being set up or closed.
    get "usesWorklet"() {
      if (!node) return null;
      return typeof AudioWorkletNode === "function" && node instanceof AudioWorkletNode;
    },
  };
})();
