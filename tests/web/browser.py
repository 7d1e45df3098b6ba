"""Headless Chromium driven over its DevTools protocol, and the site served
from 127.0.0.1, for the web reader's tests and bench. Python's standard
library only: a small websocket client of our own speaks the protocol.

Every wait here waits for an event (a page flag, the reader's output) with a
generous timeout that only catches a hang."""

import base64
import functools
import http.server
import json
import os
import shutil
import socket
import socketserver
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request

CHROMIUM = os.environ.get("KELMO_CHROMIUM", "/usr/bin/chromium")
HANG = 180.0  # seconds: only a hang takes this long


def end_process(process):
    """Asks a process of the tests' own to end, and kills it if it will not."""
    process.terminate()
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Site:
    """A folder served over HTTP on 127.0.0.1 at a free port, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.bytes_sent = 0
        self.server.site = self
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.log = []  # (path, bytes) of every answer

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def copyfile(self, source, outputfile):
        data = source.read()
        self.server.site.log.append((self.path, len(data)))
        outputfile.write(data)


class WebSocket:
    """Just enough of RFC 6455 for the DevTools protocol: text frames."""

    def __init__(self, url):
        assert url.startswith("ws://")
        hostport, _, path = url[5:].partition("/")
        host, _, port = hostport.partition(":")
        self.sock = socket.create_connection((host, int(port)), timeout=HANG)
        key = base64.b64encode(os.urandom(16)).decode()
        request = ("GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n") % (path, hostport, key)
        self.sock.sendall(request.encode())
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the browser closed the connection")
            answer += chunk
        head, _, self.pending = answer.partition(b"\r\n\r\n")
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ConnectionError("no websocket: " + head.decode(errors="replace"))

    def _read(self, n):
        while len(self.pending) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ConnectionError("the browser closed the connection")
            self.pending += chunk
        data, self.pending = self.pending[:n], self.pending[n:]
        return data

    def send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        n = len(payload)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            n = second & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            mask = self._read(4) if second & 0x80 else None
            data = self._read(n)
            if mask:
                data = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
            opcode = first & 0x0F
            if opcode == 8:
                raise ConnectionError("the browser closed the websocket")
            if opcode == 9:  # ping
                continue
            message += data
            if first & 0x80:
                return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class Chromium:
    """A headless Chromium of its own (a fresh profile), one page, driven
    over the DevTools protocol."""

    def __init__(self, width=1280, height=900, extra=()):
        self.profile = tempfile.mkdtemp(prefix="kelmo-chromium-")
        args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        args += list(extra) + ["about:blank"]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + HANG
        while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        self.port = int(open(port_file).read().split("\n")[0])
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=HANG))
        page = next(t for t in targets if t.get("type") == "page")
        self.ws = WebSocket(page["webSocketDebuggerUrl"])
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")

    def pid(self):
        return self.process.pid

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == my_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError("in the page: %s" % json.dumps(result["exceptionDetails"])[:2000])
        return result["result"].get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def wait_for(self, expression, timeout=HANG):
        """Polls the expression until it is true; its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError("the page never got to: " + expression)
            time.sleep(0.05)

    def click(self, x, y):
        """The left button pressed and released at (x, y), in CSS pixels."""
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def key(self, char):
        """A printable key, pressed and released."""
        code = ord(char.upper())
        name = ("Digit" + char) if char.isdigit() else ("Key" + char.upper())
        self.call("Input.dispatchKeyEvent", type="keyDown", key=char, text=char, unmodifiedText=char,
                  code=name, windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=char, code=name,
                  windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        self.ws.close()
        end_process(self.process)
        shutil.rmtree(self.profile, ignore_errors=True)


FIREFOX = os.environ.get("KELMO_FIREFOX", "/usr/bin/firefox-esr")


class Firefox:
    """A headless Firefox of its own (a fresh profile), one page, driven
    over WebDriver BiDi: the calls of Chromium that the tests share."""

    def __init__(self, width=1280, height=900, env=None):
        self.profile = tempfile.mkdtemp(prefix="kelmo-firefox-")
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile, "--remote-debugging-port=%d" % port,
             "--window-size=%d,%d" % (width, height)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=env)
        deadline = time.monotonic() + HANG
        while True:
            try:
                self.ws = WebSocket("ws://127.0.0.1:%d/session" % port)
                break
            except (OSError, ConnectionError):
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("firefox did not start")
                time.sleep(0.1)
        self.next_id = 0
        self.call("session.new", capabilities={})
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == my_id:
                if message.get("type") == "error":
                    raise RuntimeError("%s: %s" % (method, message))
                return message.get("result", {})

    def evaluate(self, expression, await_promise=False):
        result = self.call("script.evaluate", expression=expression, target={"context": self.context},
                           awaitPromise=await_promise, serializationOptions={"maxObjectDepth": 2})
        if result.get("type") == "exception":
            raise RuntimeError("in the page: %s" % json.dumps(result)[:2000])
        value = result["result"]
        if value["type"] == "array":
            return [v.get("value") for v in value["value"]]
        if value["type"] == "object":
            # BiDi gives an object as its [key, value] pairs.
            return {key: v.get("value") for key, v in value["value"]}
        return value.get("value")

    def _perform(self, source):
        self.call("input.performActions", context=self.context, actions=[source])

    def click(self, x, y):
        """The left button pressed and released at (x, y), in CSS pixels."""
        self._perform({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                       "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                                   {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]})

    def type_key(self, value):
        """One key that types `value`, pressed and released."""
        self._perform({"type": "key", "id": "keyboard",
                       "actions": [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]})

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    wait_for = Chromium.wait_for

    def close(self):
        self.ws.close()
        end_process(self.process)
        shutil.rmtree(self.profile, ignore_errors=True)


PULSEAUDIO = os.environ.get("KELMO_PULSEAUDIO", "/usr/bin/pulseaudio")


class SoundServer:
    """A PulseAudio server of its own whose one output is a null sink, so
    that a browser without a sound card still plays: its socket is in a
    folder of its own, and env() is the environment a browser reaches it
    with."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kelmo-pulse-")
        self.socket = os.path.join(self.folder, "native")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.folder, HOME=self.folder)
        self.process = subprocess.Popen(
            [PULSEAUDIO, "--daemonize=no", "-n", "--use-pid-file=no", "--exit-idle-time=-1",
             "--disallow-module-loading", "--load=module-null-sink sink_name=kelmo",
             "--load=module-native-protocol-unix socket=%s" % self.socket],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        deadline = time.monotonic() + HANG
        while not os.path.exists(self.socket):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise RuntimeError("pulseaudio did not start")
            time.sleep(0.05)

    def env(self):
        return dict(os.environ, PULSE_SERVER="unix:" + self.socket)

    def close(self):
        end_process(self.process)
        shutil.rmtree(self.folder, ignore_errors=True)
