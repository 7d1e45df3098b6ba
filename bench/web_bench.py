#!/usr/bin/env python3
"""The web reader's figures in headless Chromium, against their goals:

  bench/web_bench.py [--rounds N] [--build build] [--site build-web/site]
                     [--peer OTHER-SITE]... [--clicks-only]

With --peer, each round measures another site (another build of the reader)
too (or several), in a fresh browser of its own, the two in turns, against the same
native clicks; each site gets its own figures.

1. Bytes downloaded before the main menu shows, the issue's own files left
   out, as gzip would send them (goal 1.5 MB with the music).
2. Navigation start to the first main-menu frame on the canvas, the site
   served from 127.0.0.1 (goal 500 ms).
3. A link click, the same one natively and in the page, in the same run:
   the editorial (the menu's first button), a screen down, and a click on
   its first link there, the button held until the reader has taken the
   press (as a hand holds it: longer than a display refresh). In the page:
   from the mouse release to the frame put on the canvas that shows the
   linked page with "Ready" (the pointer's rows left out), once in a fresh
   browser (the first click, down code paths never run before) and CLICKS
   times more in that browser (back and a screen down between), and CLICKS
   taps on it (whose press and release reach the reader together). Natively:
   bench/page_click_bench, the same clicks in process on the headless
   backend, from the release to "Ready" on the status line; its picture of
   the linked page must be the scripted native run's, which the browser's
   frame is matched against. Each round runs the native clicks in a fresh
   process, then the browser's; min/median/max of each and the ratios of
   the medians. Goal: the browser at most 3x the native figure. Beside them
   a page change by the reader compiled to WebAssembly and natively, each
   on the headless backend (the wall time of a scripted run that follows
   the link and goes back 100 times, less the same run without the clicks,
   over 200: near the noise of a whole run).
4. Idle on the main menu with the music on: the processor time of the
   browser's renderer and audio service over 20 s of sitting still, from
   /proc, as a share of one core (goal 3 % together), and the frames put on
   the canvas meanwhile (the menu's clocks change once a second; nothing
   else should). bench/web_idle.py measures this alone, in more windows,
   and against another site.

Medians over the rounds (5 by default), each round in a fresh browser."""

import argparse
import gzip
import json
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
# Clicks on the link after the first, in each round's browser.
CLICKS = 8


def gzip_size(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


# Page script: window.kelmoBench.matches(context, want, areas) says whether
# the canvas's areas ([left, top, right, bottom], inclusive) hold the wanted
# RGB bytes (hex, the areas one after the other). It runs at every frame put
# on the canvas while a click is timed, the frames before the one awaited
# too, and so in the reader's own time: the bytes are compared as they come,
# the smallest area first, a few rows at a time, and the first difference
# ends it, with nothing
# made that the garbage collector would have to take away later (the hex
# strings of whole areas, built for each frame, cost some 30 ms a frame and
# a collection now and then, and a click whose release came just before the
# status line's clock was put on took 50-100 ms).
MATCHES = """
window.kelmoBench = window.kelmoBench || {};
(() => {
  const wanted = new Map();
  // Rows read at a time: a frame that differs is seen to differ early.
  const strip = 8;
  const nibble = (c) => (c <= 57 ? c - 48 : c - 87);
  // The wanted bytes as the comparison takes them, made once.
  window.kelmoBench.wanted = (want, areas) => {
    let w = wanted.get(want);
    if (w) return w;
    const bytes = new Uint8Array(want.length / 2);
    for (let i = 0; i < bytes.length; ++i)
      bytes[i] = (nibble(want.charCodeAt(2 * i)) << 4) | nibble(want.charCodeAt(2 * i + 1));
    let at = 0;
    const parts = areas.map(([l, t, r, b]) => {
      const part = { l, t, w: r - l + 1, h: b - t + 1, at };
      at += part.w * part.h * 3;
      return part;
    });
    parts.sort((a, b) => a.w * a.h - b.w * b.h);
    w = { bytes, parts };
    wanted.set(want, w);
    return w;
  };
  window.kelmoBench.matches = (context, want, areas) => {
    const w = window.kelmoBench.wanted(want, areas);
    for (const p of w.parts)
      for (let top = 0; top < p.h; top += strip) {
        const d = context.getImageData(p.l, p.t + top, p.w, Math.min(strip, p.h - top)).data;
        for (let i = 0, j = p.at + top * p.w * 3; i < d.length; i += 4, j += 3)
          if (d[i] !== w.bytes[j] || d[i + 1] !== w.bytes[j + 1] || d[i + 2] !== w.bytes[j + 2]) return false;
      }
    return true;
  };
})();
"""


def matcher(name, want_hex, area, width):
    """Page script: window.kelmoOnPresent notes when the canvas's area first
    equals the wanted bytes (and the time of the last mouse release)."""
    return """
(() => {
  const want = '%s', areas = %s;
  window.addEventListener('mouseup', () => { window.kelmoBench.releasedAt = performance.now(); }, true);
  window.addEventListener('touchend', () => { window.kelmoBench.releasedAt = performance.now(); }, true);
  const previous = window.kelmoOnPresent;
  window.kelmoOnPresent = (context, now) => {
    if (previous) previous(context, now);
    if (window.kelmoBench['%s'] || context.canvas.width !== %d) return;
    if (window.kelmoBench.matches(context, want, areas)) window.kelmoBench['%s'] = now;
  };
})();
""" % (want_hex, json.dumps([list(area)]), name, width, name)


def spread(values):
    return "min %.2f, median %.2f, max %.2f ms" % (min(values), statistics.median(values), max(values))


def native_clicks(bench, issue, link, clicks, png=None):
    """The link clicked `clicks` times by bench/page_click_bench in a fresh
    process: the milliseconds of each click, and the page it opened."""
    args = [bench, issue, str(link[0]), str(link[1]), str(clicks)] + ([png] if png else [])
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout.splitlines()
    page = next((l.split(" ", 1)[1] for l in out if l.startswith("page ")), "?")
    return [float(l.split()[1]) for l in out if l.startswith("round ")], page


def key(b, name, vk):
    b.call("Input.dispatchKeyEvent", type="keyDown", key=name, code=name, windowsVirtualKeyCode=vk)
    b.call("Input.dispatchKeyEvent", type="keyUp", key=name, code=name, windowsVirtualKeyCode=vk)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--site", default=os.path.join(here, "..", "build-web", "site"))
    parser.add_argument("--clicks-only", action="store_true", help="only the link click (3.)")
    parser.add_argument("--peer", action="append", default=[],
                        help="another site (another build of the reader) measured in the same rounds, in turns "
                        "with --site; may be given more than once")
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
    # The linked page is seen by the page above and below the pointer (whose
    # shape may change a moment after the page shows) and "Ready" on the
    # status line.
    pointer_top, pointer_bottom = link[1] - 16, link[1] + 32
    linked_areas = [(L["page"][0], L["page"][1], L["page"][2], pointer_top - 1),
                    (L["page"][0], pointer_bottom + 1, L["page"][2], L["page"][3]), status_left]
    linked_areas = [a for a in linked_areas if a[1] <= a[3]]
    # The same clicks natively: its picture of the linked page must be the
    # scripted run's (the same page, the status line saying "Ready").
    click_bench = os.path.join(os.path.abspath(opts.build), "bench", "page_click_bench")
    check_png = os.path.join(native.dir, "clicked.png")
    linked_page = native_clicks(click_bench, issue, link, 1, check_png)[1]
    clicked = read_png_rgb(check_png)[2]
    for area in linked_areas:
        if region(clicked, width, *area) != region(linked, width, *area):
            sys.exit("web_bench: page_click_bench did not open the page the script's click opens")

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
    for _ in range(0 if opts.clicks_only else max(opts.rounds, 9)):
        native_link.append((native_run(with_link) - native_run(without_link)) / (2 * repeat))

    def browser_round(site, r):
        """One fresh Chromium on the site: its figures into r (lists by name)."""
        b = browser.Chromium()
        try:
            b.call("Page.addScriptToEvaluateOnNewDocument", source=MATCHES)
            script = matcher("menu", want(menu, menu_panel), menu_panel, width)
            b.call("Page.addScriptToEvaluateOnNewDocument", source=script)
            b.call("Page.addScriptToEvaluateOnNewDocument", source="""
              (() => { const want = '%s', areas = %s;
                window.kelmoBench.prepareReady = () => { window.kelmoBench.wanted(want, areas); return true; };
                const previous = window.kelmoOnPresent;
                window.kelmoOnPresent = (context, now) => {
                  if (previous) previous(context, now);
                  if (window.kelmoBench.ready || !window.kelmoBench.releasedAt) return;
                  if (window.kelmoBench.matches(context, want, areas)) window.kelmoBench.ready = now;
                }; })();""" % ("".join(want(linked, a) for a in linked_areas), json.dumps(linked_areas)))
            site.log.clear()
            b.navigate(site.url + "index.html?mode=%d" % MODE)
            at_menu = b.wait_for("window.kelmoBench && window.kelmoBench.menu")
            r["to_menu"].append(at_menu)
            # The linked page's bytes ready for the comparison before any click.
            b.evaluate("window.kelmoBench.prepareReady()")
            served = [p for p, _ in site.log]
            files = [p.split("?")[0].lstrip("/") for p in served]
            page_files = [f for f in files if f.replace("%23", "#") not in ISSUE_FILES]
            r["downloaded"].append(sum(gzip_size(os.path.join(site.dir, f or "index.html")) for f in page_files))
            # Idle on the menu with the music on: a click on the desktop
            # (which the menu does not take) starts the sound, then a
            # stretch of nothing.
            r["music"].append(web_idle.start_music(b))
            # The click's release is no link click: the page's matcher
            # for "Ready" (a picture of the page's area taken at every
            # frame) waits for the one below.
            b.evaluate("window.kelmoBench.releasedAt = 0")
            if opts.clicks_only:
                time.sleep(1.5)
            else:
                r["idle"].extend(web_idle.measure(b, IDLE_SECONDS))
            # A link click, with the mouse as the reader uses it.
            x, y = web_test.css_point(b, *L["button"](0))
            b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
            b.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
            b.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)
            b.wait_for("window.kelmo.idle")
            x, y = web_test.css_point(b, *link)
            for k in range(1 + 2 * CLICKS):
                held = k <= CLICKS
                key(b, "PageDown", 34)
                b.wait_for("window.kelmo.idle")
                b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
                b.wait_for("window.kelmo.idle")
                b.evaluate("window.kelmoBench.releasedAt = 0; window.kelmoBench.ready = 0")
                if held:
                    # The button held as a hand holds it, until the reader
                    # has taken the press and drawn what it draws for it.
                    b.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left",
                           clickCount=1)
                    b.wait_for("window.kelmo.idle")
                    b.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left",
                           clickCount=1)
                else:
                    # A tap: its press and release reach the reader together.
                    if k == CLICKS + 1:
                        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
                    web_test.touch(b, "touchStart", [(x, y)])
                    web_test.touch(b, "touchEnd", [])
                ready = b.wait_for(
                    "window.kelmoBench.ready && window.kelmoBench.ready - window.kelmoBench.releasedAt")
                r["taps" if not held else "click_again" if k else "click_to_ready"].append(ready)
                # Back to the editorial's top, for the next click.
                b.wait_for("window.kelmo.idle")
                key(b, "Backspace", 8)
                b.wait_for("window.kelmo.idle")
            # The same link on the headless backend in the page.
            runs = []
            for name in ("with.txt", "without.txt") if not opts.clicks_only else ():
                b.navigate(site.url + "index.html?mode=%d&nosound&script=%s" % (MODE, name))
                b.wait_for("window.kelmo && window.kelmo.state == 'ended'")
                runs.append(b.evaluate("window.kelmo.endedAt - window.kelmo.startedAt"))
            if runs:
                r["wasm_link"].append((runs[0] - runs[1]) / (2 * repeat))
        finally:
            b.close()

    names = ("downloaded", "to_menu", "click_to_ready", "wasm_link", "idle", "music", "click_again", "taps")
    sites = []
    for d in [site_dir] + [os.path.abspath(p) for p in opts.peer]:
        s = browser.Site(served_folder(d, {"with.txt": with_link, "without.txt": without_link}))
        s.dir = d
        sites.append((s, {n: [] for n in names}))
    native_first, native_again = [], []
    try:
        for k in range(opts.rounds):
            # The native clicks in a fresh process, then the browser's (the
            # site and its peer in turns, the first of them changing places
            # from round to round).
            times = native_clicks(click_bench, issue, link, 1 + CLICKS)[0]
            native_first.append(times[0])
            native_again.extend(times[1:])
            for site, r in sites[k % len(sites):] + sites[:k % len(sites)]:
                browser_round(site, r)
    finally:
        for site, _ in sites:
            site.close()
        native.close()

    med = statistics.median
    for site, r in sites:
        report(site.dir, r, native_first, native_again, native_link, linked_page, opts)


def report(site_dir, r, native_first, native_again, native_link, linked_page, opts):
    med = statistics.median
    downloaded, to_menu, click_to_ready, click_again, taps, wasm_link, idle, music = (
        r[n] for n in ("downloaded", "to_menu", "click_to_ready", "click_again", "taps", "wasm_link", "idle", "music"))
    print("web bench of %s, %d rounds, mode %d, headless Chromium (%s)" % (
        site_dir, opts.rounds, MODE, browser.CHROMIUM))
    print("downloaded before the menu, without the issue's files, gzip -9: %d bytes (%.2f MB; goal 1.5 MB)" % (
        med(downloaded), med(downloaded) / 1e6))
    print("navigation start to the first main-menu frame: median %.0f ms, worst %.0f ms (goal 500 ms)" % (
        med(to_menu), max(to_menu)))
    print("link click to \"Ready\", the editorial's first link after a screen down (%s), %d rounds:" % (
        linked_page, opts.rounds))
    print("  first click:  browser %s; native %s; %.1fx" % (
        spread(click_to_ready), spread(native_first), med(click_to_ready) / med(native_first)))
    print("  next clicks:  browser %s; native %s; %.1fx (%d each)" % (
        spread(click_again), spread(native_again), med(click_again) / med(native_again), len(click_again)))
    print("  taps:         browser %s; %.1fx against the native next clicks (%d)" % (
        spread(taps), med(taps) / med(native_again), len(taps)))
    print("  goal: the browser at most 3x the native figure")
    if wasm_link:
        print("a page change on the headless backend: WebAssembly %.3f ms, native %.3f ms (median of %d runs)" % (
            med(wasm_link), med(native_link), len(native_link)))
    if idle:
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
