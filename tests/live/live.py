"""Drives the live app as a person would: its own X server (or a Wayland
compositor), the bundled server, real pointer and key events, pictures of the
screen. Scripted runs bypass this path; these checks go through it."""

import atexit
import os
import plistlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from wlpointer import VirtualPointer


_started = []


def _start(args, **kwargs):
    """Popen, and the process ends with this one: a display, a keyboard or a
    server left running holds the test's output open until its time is up."""
    proc = subprocess.Popen(args, **kwargs)
    _started.append(proc)
    return proc


@atexit.register
def _end_started():
    for proc in reversed(_started):
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def log(*words):
    print(*words, flush=True)


def fail(message, app=None):
    # The reason last, where a shortened log still shows it.
    if app is not None:
        app.dump_stderr()
    log("FAIL:", message)
    sys.exit(1)


class XServer:
    """A private Xvfb: no window manager, nothing else drawing or typing."""

    def __init__(self, size="1024x1024"):
        read, write = os.pipe()
        # -noreset: the server must not start over when its last client leaves.
        self.proc = _start(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24", "-noreset", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, capture_output=True, text=True)

    def screenshot(self, path):
        self.run("import", "-window", "root", path)
        return path

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class PhocSession:
    """Phosh's compositor, headless, shaped like a phone: 360 x 720 at scale 2."""

    def __init__(self, work, width=360, height=720):
        self.width, self.height = width, height
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        ini = os.path.join(work, "phoc.ini")
        with open(ini, "w") as f:
            f.write("[output:HEADLESS-1]\nmode = %dx%d\nscale = 2\n" % (2 * width, 2 * height))
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless",
                        WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1", QT_QPA_PLATFORM="wayland")
        self.env.pop("DISPLAY", None)
        self.log_path = os.path.join(work, "phoc.log")
        self.proc = _start(["phoc", "-C", ini], env=self.env, stdout=open(self.log_path, "w"),
                           stderr=subprocess.STDOUT)
        for _ in range(100):
            m = re.search(r"wayland display '([^']+)'", open(self.log_path).read())
            if m:
                self.env["WAYLAND_DISPLAY"] = m.group(1)
                break
            time.sleep(0.1)
        else:
            fail("phoc did not start: " + open(self.log_path).read()[-2000:])
        # A keyboard for the whole session, as a phone's on-screen keyboard
        # is: with none, the seat has no keyboard between two wtype runs, the
        # app loses the keyboard focus each time and counts as in the
        # background.
        self.keyboard = _start(["wtype", "-s", "100000000"], env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, capture_output=True, text=True)

    def screenshot(self, path):
        self.run("grim", path)
        return path

    def stop(self):
        self.keyboard.terminate()
        self.keyboard.wait()
        self.proc.terminate()
        self.proc.wait()


def skip_unless_possible(platform):
    """Ends the check as skipped (77) where the platform cannot be tried."""
    if platform != "wayland":
        return
    for tool in ("phoc", "wtype", "grim", "/usr/lib/wlroots/foreign-toplevel"):
        if not shutil.which(tool):
            print("skipped: no %s" % tool)
            sys.exit(77)


class Server:
    def __init__(self, binary, work):
        self.log_path = os.path.join(work, "server.log")
        self.proc = _start([binary, "--port", "0"], stdout=open(self.log_path, "w"),
                           stderr=subprocess.STDOUT)
        self.base = None
        for _ in range(100):
            m = re.search(r"listening on (http:\S+)", open(self.log_path).read())
            if m:
                self.base = m.group(1)
                break
            time.sleep(0.1)
        if not self.base:
            fail("the bundled server did not start: " + open(self.log_path).read())

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class App:
    def __init__(self, binary, display, server, work, scale="1.5", extra=()):
        self.display = display
        self.work = work
        self.documents = os.path.join(work, "documents")
        self.stderr_path = os.path.join(work, "app.err")
        base = server.base if server else "http://127.0.0.1:9"
        args = [binary, "--verbose", "--scale", scale, "--documents", self.documents,
                "--lookup-base", base, "--map-base", base, "--apps-url", base + "/apps",
                "--ads-base", base, *extra]
        self.proc = _start(args, env=display.env, stdout=subprocess.DEVNULL,
                           stderr=open(self.stderr_path, "w"))
        self.window = None
        self.closer = None

    def find_window(self, timeout=60):
        deadline = time.time() + timeout
        wayland = isinstance(self.display, PhocSession)
        while time.time() < deadline:
            if self.proc.poll() is not None:
                fail("the app ended at start with status %d" % self.proc.returncode, self)
            if wayland:
                listing = self.display.run("/usr/lib/wlroots/foreign-toplevel", check=False).stdout
                m = re.search(r"(\d+)\. title=Terrabo", listing)
                out = [m.group(1)] if m else []
            else:
                out = self.display.run("xdotool", "search", "--onlyvisible", "--name", "^Terrabo$",
                                       check=False).stdout.split()
            if out:
                self.window = out[0]
                if wayland:
                    self.pointer = VirtualPointer(self.display.env, self.display.width, self.display.height)
                # Let the first frames and the banner arrive (and the seat
                # show the new pointer to the app).
                time.sleep(2)
                return self.window
            time.sleep(0.2)
        fail("the app's window did not show", self)

    def alive(self):
        return self.proc.poll() is None

    def dump_stderr(self, lines=60):
        try:
            text = open(self.stderr_path, errors="replace").read().splitlines()
        except OSError:
            return
        log("--- the app's stderr (last %d lines)" % lines)
        for line in text[-lines:]:
            log(line)

    # Pointer and keys: X11 through xdotool in window pixels; Wayland through
    # a virtual pointer in output pixels and wtype's virtual keyboard.
    def xdo(self, *args):
        return self.display.run("xdotool", *[str(a) for a in args], check=False)

    def wayland(self):
        return isinstance(self.display, PhocSession)

    def click(self, x, y, repeat=1):
        if self.wayland():
            return self.pointer.click(x, y, repeat)
        self.xdo("mousemove", "--window", self.window, x, y, "click", "--repeat", repeat,
                 "--delay", 80, 1)

    def drag(self, x1, y1, x2, y2, steps=6):
        if self.wayland():
            return self.pointer.drag(x1, y1, x2, y2, steps)
        args = ["mousemove", "--window", self.window, x1, y1, "mousedown", 1]
        for i in range(1, steps + 1):
            args += ["mousemove", "--window", self.window, x1 + (x2 - x1) * i // steps,
                     y1 + (y2 - y1) * i // steps, "sleep", 0.02]
        args += ["mouseup", 1]
        self.xdo(*args)

    def wheel(self, x, y, notches):
        if self.wayland():
            self.pointer.move(x, y)
            return self.pointer.wheel(notches)
        button = 4 if notches > 0 else 5
        self.xdo("mousemove", "--window", self.window, x, y, "click", "--repeat", abs(notches),
                 "--delay", 30, button)

    def key(self, name):
        """One key: an X keysym name, or ctrl+NAME."""
        if not self.wayland():
            return self.xdo("key", "--clearmodifiers", name)
        # Every wtype is a new keyboard with a keymap of its own: the app is
        # given a moment to take the keymap, or the first key is lost.
        if name.startswith("ctrl+"):
            return self.display.run("wtype", "-s", "150", "-M", "ctrl", name[5:], "-m", "ctrl",
                                    check=False)
        return self.display.run("wtype", "-s", "150", "-k", name, check=False)

    def type(self, text):
        if self.wayland():
            return self.display.run("wtype", "-s", "150", "--", text, check=False)
        self.xdo("type", "--delay", 20, "--", text)

    def geometry(self):
        if self.wayland():
            return self.display.width, self.display.height
        out = self.xdo("getwindowgeometry", "--shell", self.window).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))

    def close_window(self):
        """Asks the window to close, as a window manager's close button, or a
        phone shell's overview, does."""
        if self.wayland():
            # The tool stays connected (-m) until the app has ended: a client
            # that leaves right after its request may have it dropped unread,
            # as the compositor can see the hang-up first.
            self.closer = _start(["/usr/lib/wlroots/foreign-toplevel", "-m", "-c", self.window],
                                 env=self.display.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            return
        self.display.run(sys.executable, os.path.join(os.path.dirname(__file__), "wm_close.py"),
                         self.window)

    def resize(self, w, h):
        self.xdo("windowsize", "--sync", self.window, w, h)

    def end(self, how=signal.SIGTERM, timeout=30):
        """Sends the signal (None: waits only) and returns the exit status."""
        if how is not None and self.alive():
            self.proc.send_signal(how)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            fail("the app did not end within %d s" % timeout, self)
        finally:
            if self.closer:
                self.closer.kill()
                self.closer.wait()
                self.closer = None

    def sanitizer_report(self):
        text = open(self.stderr_path, errors="replace").read()
        m = re.search(r"(ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|"
                      r"ERROR: UndefinedBehaviorSanitizer)", text)
        return text[m.start():m.start() + 3000] if m else None

    def history_readable(self):
        """The history file is absent or a property list of string pairs."""
        path = os.path.join(self.documents, "name.plist")
        if not os.path.exists(path):
            return True, "no history file"
        try:
            with open(path, "rb") as f:
                entries = plistlib.load(f)
        except Exception as e:  # any parse failure is a broken file
            return False, "unreadable history: %s" % e
        ok = isinstance(entries, list) and len(entries) % 2 == 0 and all(
            isinstance(e, str) for e in entries)
        return ok, "%d entries" % len(entries) if ok else "history of the wrong shape"


def differing_pixels(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True,
                         text=True)
    try:
        return int(float(out.stderr.split()[0]))
    except (ValueError, IndexError):
        return -1


class Session:
    """A display (Xvfb, or phoc for "wayland"), the bundled server and a work
    folder, torn down at exit."""

    def __init__(self, server_binary, platform="x11", size="1024x1024", with_server=True):
        self.work = tempfile.mkdtemp(prefix="terrabo-live-")
        self.platform = platform
        self.x = PhocSession(self.work) if platform == "wayland" else XServer(size)
        self.server = Server(server_binary, self.work) if with_server else None

    def close(self, keep=False):
        if self.server:
            self.server.stop()
        self.x.stop()
        if not keep:
            shutil.rmtree(self.work, ignore_errors=True)


class Layout:
    """Where the app's controls are, in the pixels that App's pointer takes,
    for a screen that takes the window's portrait shape (no --screen)."""

    def __init__(self, app):
        w, h = app.geometry()
        self.points_high = max(480, round(320 * h / w))
        self.scale = min(w / 320, h / self.points_high)
        self.left = (w - 320 * self.scale) / 2
        self.top = (h - self.points_high * self.scale) / 2

    def at(self, x, y):
        """A point of the screen (points, origin top left) in pixels."""
        return int(self.left + x * self.scale), int(self.top + y * self.scale)

    def control(self, name):
        h = self.points_high
        points = {"search": (175, 25), "home": (30, 25), "more": (160, h - 25),
                  "zoomIn": (30, h - 25), "zoomOut": (290, h - 25), "flag": (190, h / 2 - 35),
                  "done": (40, 22), "globe": (160, h / 2)}[name]
        return self.at(*points)


def find_place(app, layout, text, settle=4):
    """Types a place into the search field and waits for the turn and the zoom."""
    app.click(*layout.control("search"))
    time.sleep(1)
    app.type(text)
    app.key("Return")
    time.sleep(settle)


def open_page(app, page):
    """Opens the apps page (the middle button) or the map of Paris (the flag)."""
    layout = Layout(app)
    if page == "map":
        find_place(app, layout, "Paris")
        app.click(*layout.control("flag"))
    else:
        app.click(*layout.control("more"))
    time.sleep(5)
