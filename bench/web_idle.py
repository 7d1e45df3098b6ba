#!/usr/bin/env python3
"""The web reader sitting still on its main menu with the music on, in
headless Chromium: what its processes take of a core, from /proc, and the
frames the page puts on its canvas meanwhile.

  bench/web_idle.py [--rounds N] [--windows N] [--seconds S]
                    [--site build-web/site] [--peer OTHER_SITE]

Each round starts a fresh browser on the site's menu, clicks the desktop
(which the menu does not take) so that the music starts, waits until the
reader waits for input and 5 s more (the browser goes on compiling and
caching the WebAssembly for a while after the start), and then reads
utime + stime of the browser's processes at the start and the end of each
of --windows windows of --seconds seconds, nothing touched in between. A process's share is its
time over the window's wall time; the goal (3 % of one core) is for the
renderer and the audio service together. The GPU process and the browser's
own first process are shown beside them, and not counted. With --peer, the
rounds of the two sites take turns, so that both meet the same load of the
machine; the machine's load average is printed with the figures, since
other work on the machine slows the browser's processes, but what is
measured is their own processor time, not the wall time.

bench/web_bench.py uses measure() for its idle line."""

import argparse
import os
import re
import statistics
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
import browser  # noqa: E402
import web_test  # noqa: E402

MODE = 800
GOAL = 3.0  # % of one core: renderer and audio service together
# The kinds shown, by what Chromium puts on the command line of each child.
KINDS = [("renderer", rb"--type=renderer(?! --top-chrome-webui)"),
         ("audio", rb"--type=utility.*--utility-sub-type=audio\.mojom\.AudioService"),
         ("gpu", rb"--type=gpu-process"),
         ("browser", None)]
COUNTED = ("renderer", "audio")


def process_times(root_pid):
    """kind -> utime + stime (clock ticks) summed over the browser's
    processes of that kind; the browser's first process is "browser"."""
    parents, ticks, lines = {}, {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % name, "rb") as f:
                lines[int(name)] = f.read().replace(b"\0", b" ")
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        parents[int(name)] = int(fields[1])
        ticks[int(name)] = int(fields[11]) + int(fields[12])
    out = {kind: 0 for kind, _ in KINDS}
    for pid, t in ticks.items():
        p = pid
        while p in parents and p != root_pid and p > 1:
            p = parents[p]
        if p != root_pid:
            continue
        if pid == root_pid:
            out["browser"] += t
            continue
        for kind, pattern in KINDS:
            if pattern and re.search(pattern, lines.get(pid, b"")):
                out[kind] += t
                break
    return out


def start_music(b):
    """Clicks the desktop beside the menu (the first click starts the
    sound) and waits for the context to run and the reader to wait for
    input; whether the music plays."""
    L = web_test.layout(MODE)
    b.wait_for("window.kelmo && window.kelmo.idle")
    ax, ay = web_test.css_point(b, *L["away"])
    b.call("Input.dispatchMouseEvent", type="mouseMoved", x=ax, y=ay)
    for kind in ("mousePressed", "mouseReleased"):
        b.call("Input.dispatchMouseEvent", type=kind, x=ax, y=ay, button="left", clickCount=1)
    playing = bool(b.wait_for(
        "(() => { const a = window.kelmo.audio(); return !a || !a.context || a.context.state == 'running'; })()")
        and b.evaluate("!!window.kelmo.audio()"))
    b.wait_for("window.kelmo.idle")
    return playing


def measure(b, seconds, windows=1, settle=5.0):
    """Windows of sitting still on the page as it is: a list of
    {kind: % of a core, "frames": frames a second, "load": load average}."""
    time.sleep(settle)
    hz = os.sysconf("SC_CLK_TCK")
    root = b.pid()
    out = []
    for _ in range(windows):
        frames0 = b.evaluate("window.kelmo.frames")
        ticks0, t0 = process_times(root), time.monotonic()
        time.sleep(seconds)
        ticks1, t1 = process_times(root), time.monotonic()
        frames1 = b.evaluate("window.kelmo.frames")
        wall = t1 - t0
        w = {kind: 100.0 * (ticks1[kind] - ticks0[kind]) / hz / wall for kind, _ in KINDS}
        w["counted"] = sum(w[k] for k in COUNTED)
        w["frames"] = (frames1 - frames0) / wall
        w["load"] = os.getloadavg()[0]
        out.append(w)
    return out


def summary(windows, key):
    values = sorted(w[key] for w in windows)
    return values[0], statistics.median(values), values[-1]


def report(name, windows, playing):
    print("%s: %d windows, %s" % (name, len(windows), "music playing" if all(playing) else
                                  "NO MUSIC in %d of %d rounds" % (playing.count(False), len(playing))))
    for key, what in (("renderer", "renderer"), ("audio", "audio service"), ("counted", "renderer + audio"),
                      ("gpu", "GPU (not counted)"), ("browser", "browser (not counted)")):
        print("  %-22s min %5.2f  median %5.2f  max %5.2f  %% of a core" % ((what,) + summary(windows, key)))
    print("  %-22s min %5.2f  median %5.2f  max %5.2f" % (("frames a second",) + summary(windows, "frames")))
    print("  %-22s min %5.2f  median %5.2f  max %5.2f" % (("load average",) + summary(windows, "load")))
    median = summary(windows, "counted")[1]
    print("  goal: renderer + audio at most %.0f %%: median %.2f %% %s" % (
        GOAL, median, "met" if median <= GOAL else "NOT met"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--windows", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--site", default=os.path.join(here, "..", "build-web", "site"))
    parser.add_argument("--peer", help="another site, measured in turns with --site")
    opts = parser.parse_args()
    sites = [("site " + opts.site, opts.site)] + ([("peer " + opts.peer, opts.peer)] if opts.peer else [])
    results = {name: ([], []) for name, _ in sites}
    for r in range(opts.rounds):
        # The order of the two turns alternates from round to round.
        for name, folder in (sites if r % 2 == 0 else sites[::-1]):
            site = browser.Site(os.path.abspath(folder))
            b = browser.Chromium()
            try:
                b.navigate(site.url + "index.html?mode=%d" % MODE)
                playing = start_music(b)
                windows = measure(b, opts.seconds, opts.windows)
            finally:
                b.close()
                site.close()
            results[name][0].extend(windows)
            results[name][1].append(playing)
            for w in windows:
                print("round %d %s: renderer %.2f audio %.2f gpu %.2f browser %.2f -> %.2f %%, %.2f frames/s, "
                      "load %.1f" % (r + 1, name, w["renderer"], w["audio"], w["gpu"], w["browser"], w["counted"],
                                     w["frames"], w["load"]), flush=True)
    print("idle on the main menu, headless Chromium (%s), mode %d, windows of %.0f s" % (
        browser.CHROMIUM, MODE, opts.seconds))
    for name, _ in sites:
        report(name, *results[name])


if __name__ == "__main__":
    main()
