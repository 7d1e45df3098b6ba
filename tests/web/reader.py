"""What the web tests and the web bench share: the native reader run
headless on a script, PNG snapshots read back, the site served together with
a test's own files, and the browser's canvas read as RGB."""

import base64
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

ISSUE_FILES = ["kelmo.dat", "kelmo#1.it", "kelmo#2.it"]
SIZES = {640: (640, 480), 800: (800, 600), 1024: (1024, 768)}


def read_png_rgb(path):
    """(width, height, RGB bytes) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    at, idat, width, height, channels = 8, b"", 0, 0, 3
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "only 8-bit RGB(A) PNGs"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if channels == 4:
        pixels = b"".join(pixels[i:i + 3] for i in range(0, len(pixels), 4))
    return width, height, pixels


def region(rgb, width, left, top, right, bottom):
    """The RGB bytes of a rectangle (inclusive corners), row after row."""
    return b"".join(rgb[(y * width + left) * 3:(y * width + right + 1) * 3] for y in range(top, bottom + 1))


def first_difference(a, b, width):
    for i in range(min(len(a), len(b)) // 3):
        if a[i * 3:i * 3 + 3] != b[i * 3:i * 3 + 3]:
            return "first different pixel at (%d, %d): %s against %s" % (
                i % width, i // width, a[i * 3:i * 3 + 3].hex(), b[i * 3:i * 3 + 3].hex())
    return "sizes %d and %d" % (len(a), len(b)) if len(a) != len(b) else "none"


class Native:
    """The native reader, headless, in a folder of its own with a copy of
    the issue and its own state folder."""

    def __init__(self, binary, issue_dir):
        self.binary = binary
        self.dir = tempfile.mkdtemp(prefix="kelmo-native-")
        for name in ISSUE_FILES:
            if os.path.exists(os.path.join(issue_dir, name)):
                shutil.copy(os.path.join(issue_dir, name), self.dir)

    def run(self, mode, script, args=("/nosound",), timeout=300):
        with open(os.path.join(self.dir, "script.txt"), "w") as f:
            f.write(script)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "IMSSETUP")}
        env.update(KELMO_PLATFORM="headless", KELMO_SCRIPT=os.path.join(self.dir, "script.txt"),
                   XDG_STATE_HOME=os.path.join(self.dir, "state"), HOME=self.dir)
        return subprocess.run([self.binary, "/%d" % mode] + list(args), cwd=self.dir, env=env,
                              capture_output=True, text=True, timeout=timeout)

    def forget_state(self):
        shutil.rmtree(os.path.join(self.dir, "state"), ignore_errors=True)

    def snap(self, name):
        return read_png_rgb(os.path.join(self.dir, name))

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def served_folder(site_dir, extra):
    """A folder with the site's files (links) and a test's own (name -> bytes
    or str), for the local server."""
    folder = tempfile.mkdtemp(prefix="kelmo-site-")
    for name in os.listdir(site_dir):
        os.symlink(os.path.join(site_dir, name), os.path.join(folder, name))
    for name, content in extra.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.lexists(path):
            os.unlink(path)
        with open(path, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)
    return folder


def canvas_rgb(browser):
    """(width, height, RGB) of what the page's canvas holds now."""
    value = browser.evaluate("""(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const rgb = new Uint8Array(c.width * c.height * 3);
      for (let i = 0, j = 0; i < d.length; i += 4, j += 3) { rgb[j] = d[i]; rgb[j+1] = d[i+1]; rgb[j+2] = d[i+2]; }
      let s = '';
      for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
      return [c.width, c.height, btoa(s)];
    })()""")
    return value[0], value[1], base64.b64decode(value[2])


def snap_rgb(browser, name):
    value = browser.evaluate("window.kelmo.snaps[%r] || null" % name)
    return base64.b64decode(value) if value else None
