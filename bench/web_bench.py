#!/usr/bin/env python3
"""The web reader's figures in headless Chromium, against their goals:

  bench/web_bench.py [--rounds N] [--build build] [--site build-web/site]

1. Bytes downloaded before the main menu shows, the issue's own files left
   out, as gzip would send them (goal 1.5 MB with the music).
2. Navigation start to the first main-menu frame on the canvas, the site
   served from 127.0.0.1 (goal 500 ms).
3. A link click: in the page, from the mouse release to the frame that
   shows the linked page with "Ready", against the native figure of
   bench/reader_bench (mouse release over a link to "Ready", in process,
   the issue's largest page); beside them a page change by the reader
   compiled to WebAssembly and natively, each on the headless backend (the
   wall time of a scripted run that follows the link and goes back 100
   times, less the same run without the clicks, over 200: near the noise of
   a whole run). Goal: the browser at most 3x the native figure.
4. Idle on the main menu with the music on: the processor time of the
   browser's renderer and audio service over 20 s of sitting still, from
   /proc, as a share of one core (goal 3 % together), and the frames put on
   the canvas meanwhile (the menu's clocks change once a second; nothing
   else should). bench/web_idle.py measures this alone, in more windows,
   and against another site.

Medians over the rounds (5 by default), each round in a fresh browser."""

import argparse
import gzip
import re
import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
import browser  # noqa: E402
from reader import ISSUE_FILES, Native, read_png_rgb, region, served_folder  # noqa: E402
import web_test  # noqa: E402
import web_idle  # noqa: E402

MODE = 800
IDLE_SECONDS = 20


def gzip_size(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def matcher(name, want_hex, area, width):
    """Page script: window.kelmoOnPresent notes when the canvas's area first
    equals the wanted bytes (and the time of the last mouse release)."""
    left, top, right, bottom = area
    return """
window.kelmoBench = window.kelmoBench || {};
(() => {
  const want = '%s';
  window.addEventListener('mouseup', () => { window.kelmoBench.releasedAt = performance.now(); }, true);
  const previous = window.kelmoOnPresent;
  window.kelmoOnPresent = (context, now) => {
    if (previous) previous(context, now);
    if (window.kelmoBench['%s'] || context.canvas.width !== %d) return;
    const d = context.getImageData(%d, %d, %d, %d).data;
    let hex = '';
    for (let i = 0; i < d.length; i += 4)
      hex += ((1 << 24) | (d[i] << 16) | (d[i + 1] << 8) | d[i + 2]).toString(16).slice(1);
    if (hex === want) window.kelmoBench['%s'] = now;
  };
})();
""" % (want_hex, name, width, left, top, right - left + 1, bottom - top + 1, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--site", default=os.path.join(here, "..", "build-web", "site"))
    opts = parser.parse_args()
    binary = os.path.abspath(os.path.join(opts.build, "kelmo"))
    issue = os.path.abspath(os.path.join(opts.build, "magazine", "issue"))
    site_dir = os.path.abspath(opts.site)
    L = web_test.layout(MODE)
    width = web_test.SIZES[MODE][0]
    above_status = (0, 0, L["r"], L["b"] - 25)
    status_left = (0, L["b"] - 20, L["r"] // 3, L["b"])

    # The native pictures to wait for: the menu, and the linked page with
    # the pointer where the click was.
    native = Native(binary, issue)
    probe = "wait 1000\nmove %d %d\nclick left\nwait 200\nkey pgdn\nwait 200\nmove %d %d\nsnap probe.png\n" % (
        L["button"](0) + L["away"])
    native.run(MODE, probe)
    w, h, rgb = native.snap("probe.png")
    link = web_test.find_link(rgb, w, L["page"])
    before = ("wait 1000\nmove %d %d\nsnap menu.png\nmove %d %d\nclick left\nwait 200\nkey pgdn\nwait 200\n"
              "move %d %d\n") % (L["away"] + L["button"](0) + link)
    native.forget_state()
    native.run(MODE, before + "click left\nwait 300\nsnap linked.png\n")
    menu = native.snap("menu.png")[2]
    linked = native.snap("linked.png")[2]
    menu_panel = (L["r"] - 120, (L["b"] - 139) // 2, L["r"], (L["b"] - 139) // 2 + 150)

    def want(rgb_bytes, area):
        return region(rgb_bytes, width, *area).hex()

    # The scripted runs, native and in the page's WebAssembly, timed whole.
    def native_run(script):
        native.forget_state()
        start = time.perf_counter()
        native.run(MODE, script)
        return (time.perf_counter() - start) * 1000

    # The link followed and left again (Backspace) REPEAT times, against the
    # same run with the pointer and the waits but no click: the difference
    # over 2 x REPEAT is one page change.
    repeat = 100
    with_link = before + "click left\nwait 300\nkey backspace\nwait 300\n" * repeat
    without_link = before + "wait 300\nwait 300\n" * repeat
    native_link = []
    for _ in range(max(opts.rounds, 9)):
        native_link.append((native_run(with_link) - native_run(without_link)) / (2 * repeat))

    folder = served_folder(site_dir, {"with.txt": with_link, "without.txt": without_link})
    site = browser.Site(folder)
    downloaded, to_menu, click_to_ready, wasm_link, idle, music = [], [], [], [], [], []
    try:
        for _ in range(opts.rounds):
            b = browser.Chromium()
            try:
                script = matcher("menu", want(menu, menu_panel), menu_panel, width)
                b.call("Page.addScriptToEvaluateOnNewDocument", source=script)
                b.call("Page.addScriptToEvaluateOnNewDocument", source="""
                  window.kelmoBench = window.kelmoBench || {};
                  (() => { const want = '%s' + '%s';
                    const previous = window.kelmoOnPresent;
                    window.kelmoOnPresent = (context, now) => {
                      if (previous) previous(context, now);
                      if (window.kelmoBench.ready || !window.kelmoBench.releasedAt) return;
                      const take = (l, t, r, b) => { const d = context.getImageData(l, t, r - l + 1, b - t + 1).data;
                        let hex = ''; for (let i = 0; i < d.length; i += 4)
                          hex += ((1 << 24) | (d[i] << 16) | (d[i + 1] << 8) | d[i + 2]).toString(16).slice(1);
                        return hex; };
                      if (take(%d, %d, %d, %d) + take(%d, %d, %d, %d) === want) window.kelmoBench.ready = now;
                    }; })();""" % ((want(linked, L["page"]), want(linked, status_left)) + L["page"] +
                                   status_left))
                site.log.clear()
                b.navigate(site.url + "index.html?mode=%d" % MODE)
                at_menu = b.wait_for("window.kelmoBench && window.kelmoBench.menu")
                to_menu.append(at_menu)
                served = [p for p, _ in site.log]
                files = [p.split("?")[0].lstrip("/") for p in served]
                page_files = [f for f in files if f.replace("%23", "#") not in ISSUE_FILES]
                downloaded.append(sum(gzip_size(os.path.join(site_dir, f or "index.html")) for f in page_files))
                # Idle on the menu with the music on: a click on the desktop
                # (which the menu does not take) starts the sound, then a
                # stretch of nothing.
                music.append(web_idle.start_music(b))
                # The click's release is no link click: the page's matcher
                # for "Ready" (a picture of the page's area taken at every
                # frame) waits for the one below.
                b.evaluate("window.kelmoBench.releasedAt = 0")
                idle.extend(web_idle.measure(b, IDLE_SECONDS))
                # A link click, with the mouse as the reader uses it.
                x, y = web_test.css_point(b, *L["button"](0))
                b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
                b.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
                b.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)
                b.wait_for("window.kelmo.idle")
                b.call("Input.dispatchKeyEvent", type="keyDown", key="PageDown", code="PageDown",
                       windowsVirtualKeyCode=34)
                b.call("Input.dispatchKeyEvent", type="keyUp", key="PageDown", code="PageDown",
                       windowsVirtualKeyCode=34)
                b.wait_for("window.kelmo.idle")
                x, y = web_test.css_point(b, *link)
                b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
                b.wait_for("window.kelmo.idle")
                b.evaluate("window.kelmoBench.releasedAt = 0")
                b.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
                b.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)
                ready = b.wait_for("window.kelmoBench.ready && window.kelmoBench.ready - window.kelmoBench.releasedAt")
                click_to_ready.append(ready)
                # The same link on the headless backend in the page.
                runs = []
                for name in ("with.txt", "without.txt"):
                    b.navigate(site.url + "index.html?mode=%d&nosound&script=%s" % (MODE, name))
                    b.wait_for("window.kelmo && window.kelmo.state == 'ended'")
                    runs.append(b.evaluate("window.kelmo.endedAt - window.kelmo.startedAt"))
                wasm_link.append((runs[0] - runs[1]) / (2 * repeat))
            finally:
                b.close()
    finally:
        site.close()
        native.close()

    med = statistics.median
    print("web bench, %d rounds, mode %d, headless Chromium (%s)" % (opts.rounds, MODE, browser.CHROMIUM))
    print("downloaded before the menu, without the issue's files, gzip -9: %d bytes (%.2f MB; goal 1.5 MB)" % (
        med(downloaded), med(downloaded) / 1e6))
    print("navigation start to the first main-menu frame: median %.0f ms, worst %.0f ms (goal 500 ms)" % (
        med(to_menu), max(to_menu)))
    print("link click to \"Ready\" in the page: median %.1f ms, worst %.1f ms" % (
        med(click_to_ready), max(click_to_ready)))
    print("a page change on the headless backend: WebAssembly %.3f ms, native %.3f ms (median of %d runs)" % (
        med(wasm_link), med(native_link), len(native_link)))
    # The native figure of the reader's own bench: mouse release over a
    # link to "Ready", in process on the headless backend.
    reader_bench = os.path.join(opts.build, "bench", "reader_bench")
    if os.access(reader_bench, os.X_OK):
        out = subprocess.run([reader_bench, issue, "5"], capture_output=True, text=True).stdout
        line = next((l for l in out.splitlines() if l.startswith('link to "Ready", largest page')), "")
        found = re.search(r"median\s+([0-9.]+) ms", line)
        if found:
            native_ms = float(found.group(1))
            print("native, reader_bench: %s" % line)
            print("page click to \"Ready\" against that native figure: %.1fx (goal at most 3x)" % (
                med(click_to_ready) / native_ms))
    print("idle on the menu, %s, %d windows of %.0f s: renderer + audio service %.2f %% of a core "
          "(min %.2f, max %.2f; goal 3 %%): renderer %.2f %%, audio service %.2f %%, GPU %.2f %% (not counted); "
          "%.2f frames a second on the canvas (the two clocks of the status line)" % (
              "music playing" if all(music) else "NO MUSIC in some rounds", len(idle), IDLE_SECONDS,
              web_idle.summary(idle, "counted")[1], web_idle.summary(idle, "counted")[0],
              web_idle.summary(idle, "counted")[2], web_idle.summary(idle, "renderer")[1],
              web_idle.summary(idle, "audio")[1], web_idle.summary(idle, "gpu")[1],
              web_idle.summary(idle, "frames")[1]))


if __name__ == "__main__":
    main()
