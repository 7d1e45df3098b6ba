#!/usr/bin/env python3
"""The web reader in a real browser (Debian's chromium, headless, driven over
its DevTools protocol) against the site served from 127.0.0.1.

  scripted MODE   the reading scripts (menu, each section, a link, back and
                  forward, continue, find, the credits) run by the native
                  reader headless and by the page (?script=): every snap of
                  the canvas equals the native snapshot, byte for byte
  touch           a tap on a menu button opens its section, a swipe scrolls
                  as the wheel does, a long press goes back to the menu
  keys            the browser's keys are the reader's (PgDn, F3, typing,
                  Enter, Alt-Left); F12 offers the canvas as a PNG download
  badinput        a missing kelmo.dat, a damaged one and a dropped file that
                  is no archive each show the reader's own message in the page
  firefox         the main menu and a section in Firefox (firefox-esr,
                  over WebDriver BiDi) equal the native snapshots
  page            the canvas is scaled by whole multiples and letterboxed;
                  the continue state outlives the page (localStorage)
  frames          on the menu and in a section sitting still, every frame put
                  on the canvas changes it (the clocks), and the page asks
                  for one refresh of the browser's for each frame and none
                  between
  music           silent with the "click for sound" hint until the first
                  click; then the analyser before the speakers hears the
                  first song, key 2 the second and key 1 the first again
  firefox_music   the same in Firefox, through a PulseAudio server of the
                  test's own whose output is a null sink

Exit status 0 passed, 1 failed, 77 skipped (no site or no browser)."""

import argparse
import json
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from reader import (SIZES, Native, canvas_rgb, first_difference, read_png_rgb, region,  # noqa: E402
                    served_folder, snap_rgb)

failures = []


def missing_browser(path, package):
    """A browser that is not there: the test fails under CI (CI=true), where
    ./build.sh installs it, and is skipped elsewhere; either way it says
    which package brings it."""
    text = "missing %s: install the Debian package %s" % (path, package)
    if os.environ.get("CI") in ("true", "1"):
        print(text + " (CI=true)")
        return 1
    print("skipped: " + text)
    return 77


def check(condition, what):
    if condition:
        print("ok:", what)
    else:
        print("FAILED:", what)
        failures.append(what)
    return condition


# The body text and the link colours of the sample issue, as the 5-6-5
# frame widens them again.
GOLD = bytes([255, 199, 0])


def layout(mode):
    w, h = SIZES[mode]
    r, b = w - 1, h - 1
    menu_x, menu_top = r - 65, (b - 139) // 2
    return {
        "r": r, "b": b,
        "button": lambda i: (menu_x, menu_top + 30 * i + 10),
        "away": (r // 4, b - 8),
        # the page view, as the sample issue's screen test has it
        "page": (5, 40, r - 140, b - 30),
    }


def find_link(rgb, width, page):
    left, top, right, bottom = page
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            at = (y * width + x) * 3
            if rgb[at:at + 3] == GOLD:
                return x, y
    return None


def reading_script(mode, link):
    L = layout(mode)
    away = "move %d %d\n" % L["away"]

    def click(point, button="left"):
        return "move %d %d\nclick %s\nwait 200\n" % (point[0], point[1], button)

    s = "wait 1000\n" + away + "snap menu.png\n"
    for i in range(4):
        s += click(L["button"](i)) + away + "snap section%d.png\n" % i
        s += "click right\nwait 200\n"
    # The editorial's first link, a page down.
    s += click(L["button"](0)) + "key pgdn\nwait 200\n" + away + "snap editorial.png\n"
    s += click(link) + away + "snap link.png\n"
    s += "key backspace\nwait 200\nsnap back.png\n"
    s += "key alt-right\nwait 200\nsnap forward.png\n"
    s += "click right\nwait 200\nsnap menu2.png\n"
    s += click(L["button"](1)) + "key pgdn\nwait 200\n" + away + "snap scrolled.png\n"
    s += "key f3\nwait 100\ntext kelmo\nwait 100\nsnap finding.png\nkey enter\nwait 300\nsnap found.png\n"
    s += "click right\nwait 200\n"
    s += "key n\nwait 300\nsnap credits.png\nkey enter\nwait 300\nsnap aftercredits.png\n"
    return s


# The next run, on the state the reading script's run left.
CONTINUE_SCRIPT = "wait 1000\nkey c\nwait 300\nsnap continue.png\n"


def snap_names(script):
    return [line.split()[1] for line in script.splitlines() if line.startswith("snap ")]


def open_page(b, site, query, until="window.kelmo && window.kelmo.state == 'ended'"):
    b.navigate(site.url + "index.html" + query)
    b.wait_for(until)


def case_scripted(opts, mode):
    native = Native(opts.binary, opts.issue)
    try:
        # Where a link is: the first link colour on the editorial's page.
        L = layout(mode)
        probe = "wait 1000\nmove %d %d\nclick left\nwait 200\nkey pgdn\nwait 200\nmove %d %d\nsnap probe.png\n" % (
            L["button"](0) + L["away"])
        r = native.run(mode, probe)
        if not check(r.returncode == 0, "the native reader runs the probe (%s)" % r.stderr.strip()):
            return
        w, h, rgb = native.snap("probe.png")
        link = find_link(rgb, w, L["page"])
        if not check(link is not None, "the editorial shows a link"):
            return
        script = reading_script(mode, link)
        native.forget_state()
        r = native.run(mode, script)
        check(r.returncode == 0, "the native reader runs the reading script (%s)" % r.stderr.strip())
        names = snap_names(script)
        shots = {n: native.snap(n) for n in names}
        again = native.run(mode, CONTINUE_SCRIPT)
        check(again.returncode == 0, "the native reader runs the continue script (%s)" % again.stderr.strip())
        shots["continue.png"] = native.snap("continue.png")
        check(shots["continue.png"][2] != shots["menu.png"][2], "C continues natively")
        check(region(shots["link.png"][2], w, *L["page"]) != region(shots["editorial.png"][2], w, *L["page"]),
              "the link at %s opens another page natively" % (link,))
        check(shots["back.png"][2] != shots["link.png"][2], "back leaves the linked page natively")
        check(shots["credits.png"][2] != shots["menu2.png"][2], "the credits show natively")

        folder = served_folder(opts.site, {"reading.txt": script, "continue.txt": CONTINUE_SCRIPT})
        site = browser.Site(folder)
        b = browser.Chromium()
        try:
            open_page(b, site, "?mode=%d&nosound&script=reading.txt" % mode)
            check(b.evaluate("window.kelmo.status") == 0, "the page's run ends with status 0")
            check(b.evaluate("window.kelmo.output") == r.stdout,
                  "the page's reader printed what the native one did")
            check(b.evaluate("window.kelmo.snapOrder") == names, "the page snapped where the script says")
            web = {n: snap_rgb(b, n) for n in names}
            # The continue state is the browser's now: the next page continues.
            open_page(b, site, "?mode=%d&nosound&script=continue.txt" % mode)
            web["continue.png"] = snap_rgb(b, "continue.png")
            for n in names + ["continue.png"]:
                width, height, expected = shots[n]
                got = web[n]
                check(got == expected and (width, height) == SIZES[mode],
                      "%d: the canvas at %s equals the native snapshot (%s)" % (
                          mode, n, "equal" if got == expected else first_difference(expected, got or b"", width)))
        finally:
            b.close()
            site.close()
            shutil.rmtree(folder, ignore_errors=True)
    finally:
        native.close()


def css_point(b, x, y):
    """The page's coordinates of the mode's pixel (x, y)."""
    return b.evaluate("""(() => { const c = document.getElementById('screen'); const r = c.getBoundingClientRect();
      return [r.left + (%d + 0.5) * r.width / c.width, r.top + (%d + 0.5) * r.height / c.height]; })()""" % (x, y))


def touch(b, kind, points):
    b.call("Input.dispatchTouchEvent", type=kind,
           touchPoints=[{"x": p[0], "y": p[1]} for p in points])


def wait_canvas(b, expected, width, area, what):
    """Waits until the canvas's area equals the expected snapshot's."""
    left, top, right, bottom = area
    want = region(expected, width, left, top, right, bottom)
    deadline = time.monotonic() + browser.HANG
    while True:
        w, h, rgb = canvas_rgb(b)
        got = region(rgb, w, left, top, right, bottom) if w == width else b""
        if got == want:
            return check(True, what)
        if time.monotonic() > deadline:
            return check(False, what + " (" + first_difference(want, got, right - left + 1) + ")")
        time.sleep(0.1)


def case_touch(opts):
    mode = 800
    L = layout(mode)
    button = L["button"](1)  # the articles
    native = Native(opts.binary, opts.issue)
    site = browser.Site(opts.site)
    b = browser.Chromium()
    try:
        # The native pictures: the menu, the section opened where the tap is,
        # the page after four notches of the wheel, and the menu again.
        script = "wait 1000\nmove %d %d\nsnap menu.png\nclick left\nwait 300\nsnap section.png\n" % button
        # A swipe gives its notches one at a time, as they are reached.
        script += "wheel down\nwait 50\n" * 4 + "wait 300\nsnap scrolled.png\nclick right\nwait 300\nsnap back.png\n"
        r = native.run(mode, script)
        check(r.returncode == 0, "the native reader runs the touch script")
        width = SIZES[mode][0]
        # Everything above the status line, which shows the clocks.
        above_status = (0, 0, L["r"], L["b"] - 25)
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        open_page(b, site, "?mode=800&nosound", "window.kelmo && window.kelmo.presents > 0")
        # The pointer goes where the tap is, so the menu is compared with the
        # pointer away: the menu is there when the canvas is still.
        b.wait_for("window.kelmo.idle")
        x, y = css_point(b, *button)
        touch(b, "touchStart", [(x, y)])
        touch(b, "touchEnd", [])
        wait_canvas(b, native.snap("section.png")[2], width, above_status, "a tap on Articles opens the section")
        # A swipe up of four notches (24 pixels of the mode each) and a little.
        step = css_point(b, button[0], button[1] - 1)[1] - y
        touch(b, "touchStart", [(x, y)])
        for i in range(1, 11):
            touch(b, "touchMove", [(x, y + step * 10 * i)])
        touch(b, "touchEnd", [])
        wait_canvas(b, native.snap("scrolled.png")[2], width, L["page"], "a swipe scrolls as the wheel does")
        touch(b, "touchStart", [(x, y)])
        # The long press is the page's timer: held until the menu is back.
        wait_canvas(b, native.snap("back.png")[2], width, above_status, "a long press goes back to the menu")
        touch(b, "touchEnd", [])
    finally:
        b.close()
        site.close()
        native.close()


def case_badinput(opts):
    native = Native(opts.binary, opts.issue)
    empty = Native(opts.binary, "/nonexistent")
    try:
        archive = open(os.path.join(opts.issue, "kelmo.dat"), "rb").read()
        damaged = archive[:5000]
        not_archive = b"This is a letter, not an archive.\n"
        expected = {}
        r = empty.run(800, "")
        expected["missing"] = r.stdout
        for name, data in (("damaged", damaged), ("notarchive", not_archive)):
            with open(os.path.join(native.dir, "kelmo.dat"), "wb") as f:
                f.write(data)
            expected[name] = native.run(800, "").stdout
        for name, text in expected.items():
            check("Fatal" in text, "the native reader's message for the %s archive: %r" % (name, text.strip()))

        folder = served_folder(opts.site, {"missing/kelmo#1.it": b"", "damaged/kelmo.dat": damaged})
        site = browser.Site(folder)
        b = browser.Chromium()
        shown = "(() => { const m = document.getElementById('message'); return m.hidden ? null : m.textContent; })()"
        try:
            for name, query in (("missing", "?issue=missing/"), ("damaged", "?issue=damaged/kelmo.dat")):
                open_page(b, site, query + "&nosound")
                text = b.evaluate(shown)
                check(text == expected[name].strip(), "the page shows the reader's message for the %s archive: %r"
                      % (name, text))
                check(b.evaluate("document.getElementById('screen').hidden"), "no blank canvas instead")
            # A good issue, then a file that is no archive dropped onto the page.
            open_page(b, site, "?nosound", "window.kelmo && window.kelmo.presents > 0")
            b.evaluate("""(() => {
              const t = new DataTransfer();
              t.items.add(new File([%s], 'letter.txt', {type: 'text/plain'}));
              document.dispatchEvent(new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true}));
            })()""" % json.dumps(not_archive.decode()))
            b.wait_for("window.kelmo.runs == 2 && window.kelmo.state == 'ended'")
            text = b.evaluate(shown)
            check(text == expected["notarchive"].strip(),
                  "the page shows the reader's message for a dropped file that is no archive: %r" % text)
            # And a real issue dropped after it opens at its main menu.
            b.evaluate("""(async () => {
              const t = new DataTransfer();
              const bytes = new Uint8Array(await (await fetch('kelmo.dat')).arrayBuffer());
              t.items.add(new File([bytes], 'kelmo.dat'));
              document.dispatchEvent(new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true}));
            })()""", await_promise=True)
            b.wait_for("window.kelmo.runs == 3 && window.kelmo.state == 'running' && "
                       "!document.getElementById('screen').hidden")
            check(b.evaluate(shown) is None, "a dropped kelmo.dat opens that issue")
        finally:
            b.close()
            site.close()
            shutil.rmtree(folder, ignore_errors=True)
    finally:
        native.close()
        empty.close()


# Keys as the browser sends them: (key, code, text, key code, modifiers).
DOM_KEYS = {
    "pgdn": ("PageDown", "PageDown", "", 34, 0),
    "f3": ("F3", "F3", "", 114, 0),
    "enter": ("Enter", "Enter", "\r", 13, 0),
    "alt-left": ("ArrowLeft", "ArrowLeft", "", 37, 1),
    "f12": ("F12", "F12", "", 123, 0),
    "1": ("1", "Digit1", "1", 49, 0),
    "2": ("2", "Digit2", "2", 50, 0),
}


def press(b, name):
    key, code, text, vk, modifiers = DOM_KEYS[name]
    down = dict(type="keyDown" if text else "rawKeyDown", key=key, code=code, windowsVirtualKeyCode=vk,
                modifiers=modifiers)
    if text:
        down["text"] = text
    b.call("Input.dispatchKeyEvent", **down)
    b.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk, modifiers=modifiers)


def type_text(b, text):
    for ch in text:
        code = "Key" + ch.upper() if ch.isalpha() else ""
        b.call("Input.dispatchKeyEvent", type="keyDown", key=ch, code=code, text=ch)
        b.call("Input.dispatchKeyEvent", type="keyUp", key=ch, code=code)


def case_keys(opts):
    """The keyboard of the page against the native reader's script keys: the
    same DOS keys through the window's table."""
    mode = 800
    L = layout(mode)
    native = Native(opts.binary, opts.issue)
    site = browser.Site(opts.site)
    b = browser.Chromium()
    downloads = os.path.join(native.dir, "downloads")
    os.makedirs(downloads)
    try:
        button = L["button"](0)
        steps = [("pgdn", "key pgdn\n"), ("f3", "key f3\n"), ("text", "text kelmo\n"), ("enter", "key enter\n"),
                 ("alt-left", "key alt-left\n")]
        script = "wait 1000\nmove %d %d\nclick left\nwait 300\n" % button
        for i, (name, command) in enumerate(steps):
            script += command + "wait 300\nsnap key%d.png\n" % i
        r = native.run(mode, script)
        check(r.returncode == 0, "the native reader runs the key script")
        width = SIZES[mode][0]
        above_status = (0, 0, L["r"], L["b"] - 25)
        b.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        open_page(b, site, "?mode=800&nosound", "window.kelmo && window.kelmo.presents > 0")
        b.wait_for("window.kelmo.idle")
        x, y = css_point(b, *button)
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            b.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
        for i, (name, command) in enumerate(steps):
            if name == "text":
                type_text(b, "kelmo")
            else:
                press(b, name)
            wait_canvas(b, native.snap("key%d.png" % i)[2], width, above_status,
                        "the browser's %s is the reader's %s" % (name, command.strip()))
        # The screenshot key: the canvas as a PNG download.
        press(b, "f12")
        deadline = time.monotonic() + browser.HANG
        while not [n for n in os.listdir(downloads) if n.endswith(".png")] and time.monotonic() < deadline:
            time.sleep(0.1)
        shots = [n for n in os.listdir(downloads) if n.endswith(".png")]
        if check(len(shots) == 1 and shots[0].startswith("kelmo-"), "F12 offers the screenshot as a download: %s" % shots):
            w, h, rgb = read_png_rgb(os.path.join(downloads, shots[0]))
            expected = native.snap("key%d.png" % (len(steps) - 1))[2]
            check((w, h) == SIZES[mode] and region(rgb, w, *above_status) == region(expected, w, *above_status),
                  "the screenshot is the canvas")
    finally:
        b.close()
        site.close()
        native.close()


def case_firefox(opts):
    """Firefox too: the main menu and a section, scripted, equal the native
    snapshots."""
    if not os.access(browser.FIREFOX, os.X_OK):
        return missing_browser(browser.FIREFOX, "firefox-esr")
    mode = 800
    L = layout(mode)
    script = "wait 1000\nmove %d %d\nsnap menu.png\nmove %d %d\nclick left\nwait 200\nsnap section.png\n" % (
        L["away"] + L["button"](3))
    native = Native(opts.binary, opts.issue)
    folder = served_folder(opts.site, {"firefox.txt": script})
    site = browser.Site(folder)
    b = None
    try:
        r = native.run(mode, script)
        check(r.returncode == 0, "the native reader runs the script")
        b = browser.Firefox()
        open_page(b, site, "?mode=%d&nosound&script=firefox.txt" % mode)
        check(b.evaluate("window.kelmo.status") == 0, "Firefox's run ends with status 0")
        for name in snap_names(script):
            width, height, expected = native.snap(name)
            got = snap_rgb(b, name)
            check(got == expected, "Firefox's canvas at %s equals the native snapshot (%s)" % (
                name, "equal" if got == expected else first_difference(expected, got or b"", width)))
    finally:
        if b:
            b.close()
        site.close()
        shutil.rmtree(folder, ignore_errors=True)
        native.close()
    return None


def case_page(opts):
    site = browser.Site(opts.site)
    b = browser.Chromium(width=1700, height=1300)
    try:
        open_page(b, site, "?mode=640&nosound", "window.kelmo && window.kelmo.presents > 0")
        box = b.evaluate("""(() => { const r = document.getElementById('screen').getBoundingClientRect();
          return [r.left, r.top, r.width, r.height, innerWidth, innerHeight,
                  getComputedStyle(document.getElementById('screen')).imageRendering]; })()""")
        left, top, width, height, vw, vh, rendering = box
        k = min(vw // 640, vh // 480)
        check(k >= 2 and width == 640 * k and height == 480 * k,
              "the 640 x 480 canvas is scaled by a whole multiple (%s x %s in %s x %s)" % (width, height, vw, vh))
        check(abs(left - (vw - width) / 2) <= 1 and abs(top - (vh - height) / 2) <= 1, "and letterboxed in the middle")
        check(rendering == "pixelated", "with pixelated scaling")
        # Continue: a section opened, then the page left (as the window's
        # close button); the state is in the browser's storage, and a new
        # page continues from it.
        L = layout(640)
        b.wait_for("window.kelmo.idle")
        x, y = css_point(b, *L["button"](2))
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            b.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
        b.wait_for("window.kelmo.idle")
        w, h, section = canvas_rgb(b)
        b.navigate("about:blank")
        b.wait_for("location.href == 'about:blank'")
        open_page(b, site, "?mode=640&nosound", "window.kelmo && window.kelmo.presents > 0")
        stored = b.evaluate("Object.keys(localStorage).filter(k => k.startsWith('kelmo-state/'))")
        check(len(stored) == 1, "the continue state is kept in the browser's storage: %s" % stored)
        b.wait_for("window.kelmo.idle")
        # The pointer where it was when the section was left.
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        b.call("Input.dispatchKeyEvent", type="keyDown", key="c", code="KeyC", text="c", windowsVirtualKeyCode=67)
        b.call("Input.dispatchKeyEvent", type="keyUp", key="c", code="KeyC", windowsVirtualKeyCode=67)
        wait_canvas(b, section, w, (0, 0, L["r"], L["b"] - 25), "C in a new page continues in that section")
    finally:
        b.close()
        site.close()


# Page script: counts the rectangles put on the screen canvas, the frames
# they make (those put on before the browser next has its turn), the frames
# that change none of its pixels, and the refreshes asked for
# (requestAnimationFrame).
COUNT_PUTS = """
(() => {
  const t = (window.kelmoFrameTest = { puts: 0, frames: 0, unchanged: 0, refreshes: 0, open: false, changed: false });
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (data, x, y, ...rest) {
    if (rest.length === 0 && this.canvas.id === "screen") {
      const before = this.getImageData(x, y, data.width, data.height).data, after = data.data;
      let same = true;
      for (let i = 0; i < after.length && same; i += 4)
        same = before[i] === after[i] && before[i + 1] === after[i + 1] && before[i + 2] === after[i + 2];
      t.puts++;
      if (!t.open) {
        t.open = true;
        t.changed = false;
        t.frames++;
        queueMicrotask(() => {
          t.open = false;
          if (!t.changed) t.unchanged++;
        });
      }
      if (!same) t.changed = true;
    }
    return put.call(this, data, x, y, ...rest);
  };
  const ask = window.requestAnimationFrame;
  window.requestAnimationFrame = function (f) {
    t.refreshes++;
    return ask.call(window, f);
  };
})();
"""


def case_frames(opts):
    site = browser.Site(opts.site)
    b = browser.Chromium()
    try:
        b.call("Page.addScriptToEvaluateOnNewDocument", source=COUNT_PUTS)
        open_page(b, site, "?mode=800&nosound", "window.kelmo && window.kelmo.presents > 0")
        b.wait_for("window.kelmo.idle")
        counts = "[kelmoFrameTest.puts, kelmoFrameTest.unchanged, kelmoFrameTest.refreshes, kelmoFrameTest.frames]"
        puts0, unchanged0, refreshes0, frames0 = b.evaluate(counts)
        # Three changes of the status line's clocks (once a second).
        b.wait_for("kelmoFrameTest.frames >= %d && window.kelmo.idle" % (frames0 + 3))
        puts, unchanged, refreshes, frames = b.evaluate(counts)
        check(puts > puts0, "the menu's clocks are put on the canvas while it sits still (%d rectangles in %d frames)" % (
            puts - puts0, frames - frames0))
        check(unchanged == unchanged0, "and every frame put on changes it: nothing is presented while nothing "
              "changes (%d frames unchanged)" % (unchanged - unchanged0))
        # A request after each frame put on, and none while nothing changes:
        # the request that shows a frame can have been made just before the
        # counts were taken.
        check(frames - frames0 <= refreshes - refreshes0 <= frames - frames0 + 1,
              "one refresh of the browser's asked for each frame (%d for %d frames)" % (
                  refreshes - refreshes0, frames - frames0))
        # A click in the meantime: its section shows, whatever the refreshes.
        L = layout(800)
        x, y = css_point(b, *L["button"](0))
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            b.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
        b.wait_for("window.kelmo.idle")
        puts1, unchanged1, _, frames1 = b.evaluate(counts)
        b.wait_for("kelmoFrameTest.frames >= %d && window.kelmo.idle" % (frames1 + 2))
        puts, unchanged = b.evaluate("[kelmoFrameTest.puts, kelmoFrameTest.unchanged]")
        check(puts > puts1 and unchanged == unchanged1,
              "in a section too, every frame put on while it sits still changes the canvas")
    finally:
        b.close()
        site.close()


# The page's music as its analyser hears it: the level now, and the spectrum
# averaged over two seconds (resolved as a promise).
LEVEL_NOW = """(() => {
  const audio = window.kelmo.audio();
  if (!audio || !audio.analyser) return null;
  const a = audio.analyser, wave = new Float32Array(a.fftSize);
  a.getFloatTimeDomainData(wave);
  let sum = 0;
  for (const v of wave) sum += v * v;
  const hint = document.getElementById("kelmo-sound-hint");
  return {state: audio.context ? audio.context.state : "none", rms: Math.sqrt(sum / wave.length),
          hint: !!(hint && !hint.hidden && hint.getClientRects().length > 0)};
})()"""
SPECTRUM = """new Promise((done) => {
  const a = window.kelmo.audio().analyser, bins = new Float32Array(a.frequencyBinCount);
  const sum = new Float64Array(64);
  let taken = 0;
  const take = () => {
    a.getFloatFrequencyData(bins);
    // 64 bands of equal width up to 5.5 kHz, in linear power.
    const top = Math.floor(bins.length / 4);
    for (let i = 0; i < top; i++) sum[Math.floor(i * 64 / top)] += Math.pow(10, bins[i] / 10);
    if (++taken < 40) setTimeout(take, 50); else done(Array.from(sum, (v) => 10 * Math.log10(v / taken + 1e-12)));
  };
  take();
})"""
LEVEL = 0.01


def wait_level(b, test, what):
    deadline = time.monotonic() + browser.HANG
    while True:
        m = b.evaluate(LEVEL_NOW)
        if m is not None and test(m):
            return m
        if time.monotonic() > deadline:
            check(False, "%s (last: %s)" % (what, m))
            return m
        time.sleep(0.05)


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5


def hear_music(b, site, click, type_key):
    """The music of the reader in the page: the kit, its Web Audio output and
    libopenmpt, heard through the analyser between the output and the
    speakers, as a reader hears it. `click` and `type_key` are the browser's
    own input: a left click at a point of the page, a key that types."""
    L = layout(800)
    open_page(b, site, "?mode=800", "window.kelmo && window.kelmo.presents > 0")
    b.wait_for("window.kelmo.idle")
    if not check(b.evaluate(LEVEL_NOW) is not None, "the reader in the page was built with its music"):
        return
    m = b.evaluate(LEVEL_NOW)
    check(m["state"] != "running" and m["rms"] == 0, "no sound before the first click: %s" % m)
    check(m["hint"], "the \"click for sound\" hint stands in the page until then")
    click(*css_point(b, *L["away"]))
    started = len(failures)
    m = wait_level(b, lambda m: m["state"] == "running" and m["rms"] > LEVEL, "the first click starts the music")
    if len(failures) > started:
        return
    check(not m["hint"], "the hint is gone once the music plays")
    # Each song from its beginning, two seconds of it: the first, the
    # second (key 2), the first again (key 1).
    heard = {}
    for key, name in (("1", "first"), ("2", "second"), ("1", "first again")):
        type_key(key)
        wait_level(b, lambda m: m["rms"] > LEVEL, "the %s song plays" % name)
        if len(failures) > started:
            return
        heard[name] = b.evaluate(SPECTRUM, await_promise=True)
    same = distance(heard["first"], heard["first again"])
    other = distance(heard["first"], heard["second"])
    print("  spectra: first against first again %.1f dB, against the second %.1f dB" % (same, other))
    check(other > 2 * same and other > 20, "key 2 plays another song, key 1 the first again")


def case_music(opts):
    site = browser.Site(opts.site)
    b = browser.Chromium()

    def click(x, y):
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        b.click(x, y)
    try:
        hear_music(b, site, click, lambda key: press(b, key))
    finally:
        b.close()
        site.close()


def case_firefox_music(opts):
    """The same music in Firefox, which plays only through a sound server:
    one of the test's own, with a null sink for its output."""
    if not os.access(browser.FIREFOX, os.X_OK):
        return missing_browser(browser.FIREFOX, "firefox-esr")
    if not os.access(browser.PULSEAUDIO, os.X_OK):
        return missing_browser(browser.PULSEAUDIO, "pulseaudio")
    sound = browser.SoundServer()
    site = browser.Site(opts.site)
    b = None
    try:
        b = browser.Firefox(env=sound.env())
        hear_music(b, site, b.click, b.type_key)
    finally:
        if b:
            b.close()
        site.close()
        sound.close()
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["scripted", "touch", "keys", "badinput", "page", "firefox", "music",
                                           "firefox_music", "frames"])
    parser.add_argument("mode", nargs="?", type=int, choices=sorted(SIZES))
    parser.add_argument("--binary", required=True, help="the native reader")
    parser.add_argument("--issue", required=True, help="the native build's issue folder")
    parser.add_argument("--site", required=True, help="build-web/site")
    opts = parser.parse_args()
    opts.binary, opts.issue, opts.site = (os.path.abspath(p) for p in (opts.binary, opts.issue, opts.site))
    if not os.path.exists(os.path.join(opts.site, "kelmo.wasm")):
        print("skipped: no web reader in %s (./build.sh web writes it)" % opts.site)
        return 77
    if not os.access(browser.CHROMIUM, os.X_OK):
        return missing_browser(browser.CHROMIUM, "chromium")
    if opts.case == "scripted":
        case_scripted(opts, opts.mode)
    elif opts.case == "touch":
        case_touch(opts)
    elif opts.case == "keys":
        case_keys(opts)
    elif opts.case == "firefox":
        missing = case_firefox(opts)
        if missing:
            return missing
    elif opts.case == "firefox_music":
        missing = case_firefox_music(opts)
        if missing:
            return missing
    elif opts.case == "badinput":
        case_badinput(opts)
    elif opts.case == "music":
        case_music(opts)
    elif opts.case == "frames":
        case_frames(opts)
    else:
        case_page(opts)
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
