#!/usr/bin/env python3
"""The sound kit's browser output, heard through the page's own audio graph.

    audio_test.py SITE_DIR

SITE_DIR holds the audio demo (index.html, audio_demo.js, audio_demo.wasm),
which plays a 440 Hz tone module at start and a 660 Hz one on key 2 (key 1
back). Headless chromium opens it from a server on 127.0.0.1, with the
browsers' usual rule that sound waits for the first click or key, for each
of the two outputs (the AudioWorklet, and the ScriptProcessorNode of the
browsers without one). The signal is measured on the page's AnalyserNode,
which stands between the output and the speakers: its level (RMS of the
latest 8192 samples) and its loudest frequency (the analyser's FFT).
"""

import os
import sys
import time

# The source tree stays as it is: no byte-code cache beside browser.py.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import browser  # noqa: E402

# What the analyser shows: level, loudest frequency, the context's state,
# and whether the hint stands outside the canvas.
MEASURE = """(() => {
  const audio = Module.kelmoAudio, context = audio.context, a = audio.analyser;
  const wave = new Float32Array(a.fftSize);
  a.getFloatTimeDomainData(wave);
  let sum = 0;
  for (const v of wave) sum += v * v;
  const spectrum = new Float32Array(a.frequencyBinCount);
  a.getFloatFrequencyData(spectrum);
  let loudest = 1;
  for (let i = 1; i < spectrum.length; i++) if (spectrum[i] > spectrum[loudest]) loudest = i;
  // The frequency of the latest 1024 samples alone, from their upward zero
  // crossings: the FFT's figure follows a change more slowly.
  const recent = wave.subarray(wave.length - 1024);
  let first = -1, last = -1, crossings = 0;
  for (let i = 1; i < recent.length; i++)
    if (recent[i - 1] < 0 && recent[i] >= 0) { if (first < 0) first = i; last = i; crossings++; }
  const hint = document.getElementById("kelmo-sound-hint");
  let hintShown = false, hintOutside = false, hintText = "";
  if (hint && !hint.hidden && hint.getClientRects().length > 0) {
    const h = hint.getBoundingClientRect(), c = Module.canvas.getBoundingClientRect();
    hintShown = true;
    hintText = hint.textContent;
    hintOutside = h.right <= c.left || h.left >= c.right || h.bottom <= c.top || h.top >= c.bottom;
  }
  return {
    state: context.state, rate: context.sampleRate, worklet: audio.usesWorklet,
    rms: Math.sqrt(sum / wave.length),
    frequency: loudest * context.sampleRate / a.fftSize,
    recentFrequency: crossings > 1 ? (crossings - 1) * context.sampleRate / (last - first) : 0,
    hintShown: hintShown, hintOutside: hintOutside, hintText: hintText,
  };
})()"""

TIMEOUT = 60          # seconds; only a hang takes this long
LEVEL = 0.01          # the tones play at an RMS of about 0.065
TOLERANCE = 15        # Hz, about three of the analyser's bins


def plays(m, hz):
    return m["state"] == "running" and m["rms"] > LEVEL and abs(m["frequency"] - hz) < TOLERANCE


def wait_until(page, test, what):
    deadline = time.monotonic() + TIMEOUT
    while True:
        m = page.evaluate(MEASURE)
        if test(m):
            return m
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}; last measured {m}")
        time.sleep(0.02)


def switch(page, key, hz):
    """Key `key` switches to the tone of `hz`: heard in full, and how soon."""
    page.key(key)
    pressed = time.monotonic()
    m = wait_until(page, lambda m: m["rms"] > LEVEL and abs(m["recentFrequency"] - hz) < TOLERANCE,
                   f"key {key} to bring the {hz} Hz tone")
    heard = time.monotonic() - pressed
    m = wait_until(page, lambda m: plays(m, hz), f"the {hz} Hz tone after key {key}")
    print(f"  key {key}: {hz} Hz heard after {1000 * heard:.0f} ms (not a bound); "
          f"level {m['rms']:.3f}, loudest {m['frequency']:.1f} Hz")


def run(page, server, query, output):
    print(f"{output}:")
    page.navigate(server.url + "index.html" + query)
    page.wait_for("document.title === 'playing' || document.title === 'no sound' ? document.title : ''",
                  TIMEOUT)
    assert page.evaluate("document.title") == "playing", "the demo found no sound output"

    # Before any click or key: the browser holds the context, the page
    # is silent and says how to get sound, beside the canvas.
    before = page.evaluate(MEASURE)
    assert before["worklet"] == (output == "AudioWorklet") or before["worklet"] is None, before
    assert before["state"] == "suspended", f"sound before the first click: {before}"
    assert before["rms"] == 0, f"a signal before the first click: {before}"
    assert before["hintShown"] and before["hintText"] == "click for sound", f"no hint: {before}"
    assert before["hintOutside"], f"the hint covers the canvas: {before}"

    # The first click starts the music: 440 Hz, and the hint goes.
    box = page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect(); "
                        "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    page.click(box[0], box[1])
    m = wait_until(page, lambda m: plays(m, 440), "the 440 Hz tone after the first click")
    assert not m["hintShown"], f"the hint stays after the click: {m}"
    assert m["rate"] == 44100, f"mixed at {m['rate']} Hz"
    print(f"  first click: level {m['rms']:.3f}, loudest {m['frequency']:.1f} Hz")
    assert page.evaluate("Module.kelmoAudio.usesWorklet") == (output == "AudioWorklet")

    switch(page, "2", 660)
    switch(page, "1", 440)


def main():
    if len(sys.argv) != 2:
        print("usage: audio_test.py SITE_DIR", file=sys.stderr)
        return 2
    server = browser.Site(sys.argv[1])
    try:
        for query, output in (("", "AudioWorklet"), ("?noworklet", "ScriptProcessorNode")):
            # A fresh browser for each: the first-click rule counts per page
            # and profile.
            page = browser.Chromium()
            try:
                run(page, server, query, output)
            finally:
                page.close()
    finally:
        server.close()
    print("web audio: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
