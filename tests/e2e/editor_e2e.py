#!/usr/bin/env python3
"""End-to-end check of the plug-in window, as a user meets it.

Starts a private X server (Xvfb), runs the Standalone build in it with its
home and shared documents folders in a scratch folder, clicks controls with
xdotool at the positions of the design table and compares screenshots region
by region: the clicked control's region changes, the rest of the window does
not. It also resizes the window by its corner, opens the About box through
the options menu, and closes and reopens the program.

Every wait polls with a deadline; the X server and the program are stopped on
every path (a normal end, a failure, a signal, and the death of this script).

Usage: editor_e2e.py --standalone PATH --layout-tool PATH [--screenshots DIR]
       editor_e2e.py --under-x -- COMMAND [ARGS...]   (runs a command in a private X server)
"""

import argparse
import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

SCREEN = (1920, 1200)
NOTIFICATION_BAR = 30
DEFAULT_EDITOR = (808, 603)
STEP_TIMEOUT = 10.0
# How long a fader's value label stays after the pointer leaves it.
FADER_LABEL_HOLD = 1.0
START_TIMEOUT = 30.0


class Failure(Exception):
    pass


def die_with_parent():
    # The children go when this script goes, however it ends.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def poll(what, probe, timeout=STEP_TIMEOUT, interval=0.05):
    """Calls probe until it returns something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def stop(process, first_signal, grace):
    """Sends first_signal, waits up to grace seconds, then kills. Returns the exit code."""
    if process is None or process.poll() is not None:
        return None if process is None else process.returncode
    try:
        process.send_signal(first_signal)
        return process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


# Repainting a part of a scaled image can round a channel differently from
# painting it whole; a pixel counts as changed only beyond that.
TOLERANCE = 12


def differs(a, b, i):
    return abs(a[i] - b[i]) > TOLERANCE or abs(a[i + 1] - b[i + 1]) > TOLERANCE or \
        abs(a[i + 2] - b[i + 2]) > TOLERANCE


class Shot:
    """An RGB screenshot of a rectangle of the screen."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @staticmethod
    def from_ppm(data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise Failure("unexpected screenshot format %r" % fields)
        width, height = int(fields[1]), int(fields[2])
        pixels = data[pos + 1:pos + 1 + width * height * 3]
        return Shot(width, height, pixels)

    def crop(self, x, y, w, h):
        rows = [self.pixels[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3] for r in range(h)]
        return Shot(w, h, b"".join(rows))

    def changed(self, other, inside=None, outside=()):
        """Pixels that differ from other, counted inside one rectangle (or the
        whole shot) and outside every rectangle of outside."""
        assert (self.width, self.height) == (other.width, other.height)
        x0, y0, x1, y1 = inside if inside else (0, 0, self.width, self.height)
        count = 0
        stride = self.width * 3
        for y in range(max(0, y0), min(self.height, y1)):
            row = slice(y * stride, (y + 1) * stride)
            a, b = self.pixels[row], other.pixels[row]
            if a == b:
                continue
            for x in range(max(0, x0), min(self.width, x1)):
                if differs(a, b, x * 3) and not any(
                        rx0 <= x < rx1 and ry0 <= y < ry1 for rx0, ry0, rx1, ry1 in outside):
                    count += 1
        return count

    def changed_box(self, other):
        """The smallest rectangle (x0, y0, x1, y1) holding every pixel that differs."""
        xs, ys = [], []
        stride = self.width * 3
        for y in range(self.height):
            a, b = self.pixels[y * stride:(y + 1) * stride], other.pixels[y * stride:(y + 1) * stride]
            if a != b and any(differs(a, b, x * 3) for x in range(self.width)):
                ys.append(y)
                xs.extend(x for x in range(self.width) if differs(a, b, x * 3))
        return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None

    def mean_brightness(self, box):
        x0, y0, x1, y1 = box
        total, count = 0, 0
        for y in range(y0, y1):
            row = self.pixels[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
            total += sum(row)
            count += len(row)
        return total / max(1, count) / 255.0

    def save_png(self, path):
        ppm = b"P6\n%d %d\n255\n" % (self.width, self.height) + self.pixels
        # 256 colours chosen for the picture, dithered: small and true enough.
        subprocess.run(["convert", "ppm:-", "-strip", "-dither", "FloydSteinberg", "-colors", "256",
                        "PNG8:" + path], input=ppm, check=True)


class Session:
    """A private X server with the Standalone program running in it."""

    def __init__(self, standalone, scratch):
        self.standalone = standalone
        self.scratch = scratch
        self.xvfb = None
        self.app = None
        self.window = None
        self.env = None
        # The program's own frame around the editor: its title bar and
        # notification bar above it, a border around it (left, top, right, bottom).
        self.frame = (0, 0, 0, 0)

    # -- the X server -------------------------------------------------------
    def start_server(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(self.log("xvfb.log"), "wb"),
            preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + START_TIMEOUT
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.xvfb.poll() is not None:
                    raise Failure("the X server did not start")
                chunk = pipe.read(1)
                if not chunk:
                    raise Failure("the X server did not report its display")
                number += chunk
        home = os.path.join(self.scratch, "home")
        shared = os.path.join(self.scratch, "shared")
        os.makedirs(home, exist_ok=True)
        os.makedirs(shared, exist_ok=True)
        # A folder of programs that stand in for the system's, searched first.
        os.makedirs(self.bin_folder(), exist_ok=True)
        self.env = {
            "PATH": self.bin_folder() + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": ":" + number.decode().strip(),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "TAMSEL_SHARED_DOCUMENTS": shared,
            "LANG": "C.UTF-8",
        }

    def log(self, name):
        return os.path.join(self.scratch, name)

    def bin_folder(self):
        return os.path.join(self.scratch, "bin")

    def x(self, *args, capture=True):
        result = subprocess.run(list(args), env=self.env, capture_output=capture, timeout=STEP_TIMEOUT)
        if result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace").strip()))
        return result.stdout

    # -- the program ----------------------------------------------------------
    def launch(self):
        self.app = subprocess.Popen([self.standalone], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=open(self.log("standalone.log"), "ab"), stderr=subprocess.STDOUT,
                                    preexec_fn=die_with_parent)
        self.window = poll("the window to appear", self.find_window, timeout=START_TIMEOUT, interval=0.1)

    def find_window(self):
        if self.app.poll() is not None:
            raise Failure("the program ended at start with code %d" % self.app.returncode)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tamsel$"], env=self.env,
                               capture_output=True, timeout=STEP_TIMEOUT)
        ids = found.stdout.split()
        sizes = [(self.geometry(i), i) for i in ids]
        sizes = [(g[2] * g[3], i) for g, i in sizes if g and g[2] > 100]
        return max(sizes)[1].decode() if sizes else None

    def geometry(self, window=None):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window or self.window], env=self.env,
                             capture_output=True, timeout=STEP_TIMEOUT)
        if out.returncode != 0:
            return None
        values = dict(line.split("=", 1) for line in out.stdout.decode().split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def close(self):
        """Closes the program with its window's close button, as a user would
        (that is when it keeps its state), and waits for it to end."""
        side, top = self.frame[0], self.frame[1]
        title = top - side - NOTIFICATION_BAR
        if title < 10:
            raise Failure("the window has no title bar of its own to close it with")
        x, y, w, _ = self.geometry()
        self.x("xdotool", "mousemove", "--sync", str(x + w - side - title // 2 - 4), str(y + side + title // 2),
               "click", "1")
        try:
            code = self.app.wait(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %.0f s of its close button" % STEP_TIMEOUT)
        self.app = None
        if code != 0:
            raise Failure("the program ended with code %d" % code)
        poll("the window to go", lambda: not self.visible_windows())

    def visible_windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tamsel$"], env=self.env,
                               capture_output=True, timeout=STEP_TIMEOUT)
        return found.stdout.split()

    def shutdown(self):
        stop(self.app, signal.SIGINT, 5.0)
        stop(self.xvfb, signal.SIGTERM, 5.0)

    # -- looking and touching -------------------------------------------------
    def measure_frame(self, editor_size):
        """Learns the frame from the window around an editor of known size."""
        _, _, w, h = self.geometry()
        side = (w - editor_size[0]) // 2
        self.frame = (side, h - editor_size[1] - side, side, side)
        if side < 0 or w - editor_size[0] != 2 * side or self.frame[1] < 0:
            raise Failure("a %d x %d window cannot hold the %d x %d editor" % (w, h, *editor_size))
        return self.frame

    def editor_area(self):
        """The editor's rectangle on the screen: the window less the program's frame."""
        x, y, w, h = self.geometry()
        left, top, right, bottom = self.frame
        return x + left, y + top, w - left - right, h - top - bottom

    def shot(self):
        data = self.x("import", "-silent", "-window", "root", "-depth", "8", "ppm:-")
        screen = Shot.from_ppm(data)
        x, y, w, h = self.editor_area()
        return screen.crop(x, y, w, h)

    def settled_shot(self, ignore=(), timeout=STEP_TIMEOUT, quiet=0.0):
        """A screenshot taken once two in a row agree outside the ignored
        rectangles, and nothing there has changed for quiet seconds."""
        previous = self.shot()
        since = time.monotonic()

        def probe():
            nonlocal previous, since
            current = self.shot()
            same = (current.width, current.height) == (previous.width, previous.height) and \
                current.changed(previous, outside=ignore) == 0
            previous = current
            if not same:
                since = time.monotonic()
            return current if same and time.monotonic() - since >= quiet else None

        return poll("the window to settle", probe, timeout=timeout, interval=0.15)

    def click(self, px, py, button=1):
        x, y, _, _ = self.editor_area()
        self.x("xdotool", "mousemove", "--sync", str(x + px), str(y + py), "click", str(button))

    def move_away(self):
        # The pointer rests outside the window, so no hover effect remains.
        self.x("xdotool", "mousemove", "--sync", "1", "1")


class Layout:
    """The design table scaled to the editor's current size."""

    def __init__(self, table):
        self.table = table
        self.design = table["design"]

    def rect(self, name_or_rect, size, margin=0):
        r = self.table["controls"][name_or_rect] if isinstance(name_or_rect, str) and \
            name_or_rect in self.table["controls"] else name_or_rect
        if isinstance(r, str):
            r = self.table[r]
        sx, sy = size[0] / self.design[0], size[1] / self.design[1]
        return (int(r[0] * sx) - margin, int(r[1] * sy) - margin,
                int((r[0] + r[2]) * sx + 0.999) + margin, int((r[1] + r[3]) * sy + 0.999) + margin)

    def centre(self, name_or_rect, size):
        x0, y0, x1, y1 = self.rect(name_or_rect, size)
        return (x0 + x1) // 2, (y0 + y1) // 2


# What bypass darkens or switches beside its own button.
BYPASS_FOLLOWERS = ["ioMeterLeft", "ioMeterRight", "hpfSlider", "lpfSlider", "ratioSlider", "compInButton",
                    "scHpButton", "linkButton", "eqInButton", "inButton"]


def check_click(session, layout, name, target, changes=None, allowed=(), min_changed=20):
    """Clicks the centre of target; the region of the control it changes
    (target itself unless named) must change, and nothing else but the
    allowed regions."""
    size = session.editor_area()[2:]
    region = layout.rect(changes or target, size, margin=2)
    ignore = [region, layout.rect(target, size, margin=2)] + [layout.rect(a, size, margin=2) for a in allowed]
    before = session.settled_shot(ignore=ignore)
    session.click(*layout.centre(target, size))
    session.move_away()
    poll(name + " to change its region",
         lambda: session.shot().changed(before, inside=region) >= min_changed)
    after = session.settled_shot(ignore=ignore)
    stray = after.changed(before, outside=ignore)
    if stray:
        raise Failure("%s: %d pixels changed outside its region, within %s"
                      % (name, stray, after.changed_box(before)))
    print("ok: %s changed %d pixels of its region, nothing else" % (name, after.changed(before, inside=region)))
    return after


def check_theme(session, layout, shots_dir):
    """A fresh start shows the new theme; its switch turns the whole panel old."""
    size = session.editor_area()[2:]
    before = session.settled_shot()
    session.click(*layout.centre("themeButton", size))
    session.move_away()
    poll("the theme to change", lambda: session.shot().changed(before) > before.width * before.height // 2)
    after = session.settled_shot()
    print("ok: theme changed %d of %d pixels" % (after.changed(before), after.width * after.height))
    if shots_dir:
        before.save_png(os.path.join(shots_dir, "window-new-theme.png"))
        after.save_png(os.path.join(shots_dir, "window-old-theme.png"))


def screen_box(session, window):
    x, y, w, h = session.geometry(window)
    return x, y, x + w, y + h


def choose_menu_item(session, menu, row):
    """Points at a row of an open menu, waits for it to light up, clicks it."""
    x0, y0, x1, y1 = screen_box(session, menu)
    if y1 - y0 < 40:
        raise Failure("the menu is only %d pixels high" % (y1 - y0))
    whole = lambda: Shot.from_ppm(session.x("import", "-silent", "-window", "root", "-depth", "8", "ppm:-"))
    before = whole().crop(x0, y0, x1 - x0, y1 - y0)
    # Rows are about 22 pixels high below a 2-pixel border.
    point = (x0 + (x1 - x0) // 2, y0 + 12 + 22 * row)
    session.x("xdotool", "mousemove", "--sync", str(point[0]), str(point[1]))
    poll("the menu row to light up", lambda: whole().crop(x0, y0, x1 - x0, y1 - y0).changed(before) > 50)
    session.x("xdotool", "click", "1")


def visible_windows(session, name=""):
    # xdotool ends with code 1 when it finds nothing.
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=session.env,
                           capture_output=True, timeout=STEP_TIMEOUT)
    return set(found.stdout.split())


def open_options_menu(session, layout):
    size = session.editor_area()[2:]
    before = visible_windows(session)
    session.click(*layout.centre("optionsButton", size))
    return poll("the options menu to open", lambda: next(iter(visible_windows(session) - before), None)).decode()


def warning_for_user_guide(session, layout, row):
    """Chooses the user guide of the submenu's row; a WARNING box must open.
    Returns its size once Escape has closed it."""
    menu = open_options_menu(session, layout)
    before = visible_windows(session)
    choose_menu_item(session, menu, 1)          # "User Guide" opens its submenu
    submenu = poll("the user guide submenu to open",
                   lambda: next(iter(visible_windows(session) - before), None)).decode()
    choose_menu_item(session, submenu, row)
    box = poll("the WARNING box to open", lambda: next(iter(visible_windows(session, "^WARNING$")), None)).decode()
    _, _, w, h = session.geometry(box)
    session.x("xdotool", "windowfocus", "--sync", box, "key", "Escape")
    poll("the WARNING box to close on Escape", lambda: not visible_windows(session, "^WARNING$"))
    session.move_away()
    return w, h


def check_missing_user_guide(session, layout):
    """No guide is installed: choosing one says so in a box of its own."""
    w, h = warning_for_user_guide(session, layout, 0)      # "English"
    if w < 300 or h < 200:
        raise Failure("the WARNING box is only %d x %d" % (w, h))
    print("ok: a missing user guide shows the WARNING box, which Escape closes")


def check_unopenable_user_guide(session, layout):
    """A guide that is there but that the opener fails to show: a wider box
    of the same kind says so and where the guide is."""
    guides = os.path.join(session.env["TAMSEL_SHARED_DOCUMENTS"], "Orvane", "Tamsel", "User Guides")
    os.makedirs(guides, exist_ok=True)
    with open(os.path.join(guides, "Tamsel User Guide-DE.pdf"), "wb") as f:
        f.write(b"%PDF-1.4\n")
    # xdg-open ends with 3 when it finds no program for the file.
    opener = os.path.join(session.bin_folder(), "xdg-open")
    with open(opener, "w") as f:
        f.write("#!/bin/sh\nexit 3\n")
    os.chmod(opener, 0o755)

    w, h = warning_for_user_guide(session, layout, 1)      # "German"
    os.remove(opener)
    if w < 480 or h < 200:
        raise Failure("the box for a guide that cannot be opened is only %d x %d" % (w, h))
    print("ok: a guide the opener fails to show gets a box of its own (%d x %d), which Escape closes" % (w, h))


def check_size_button(session, layout):
    """The SIZE button lies whole in the window, out from under the resize
    corner, and a click on it stores the size (the preset bar then marks the
    preset as changed)."""
    size = session.editor_area()[2:]
    x0, y0, x1, y1 = layout.rect("saveSizeButton", size)
    if x0 < 0 or y0 < 0 or x1 > size[0] or y1 > size[1]:
        raise Failure("the SIZE button %s reaches out of the %d x %d window" % ((x0, y0, x1, y1), *size))
    corner = layout.table["resizeCorner"]
    if x1 > size[0] - corner and y1 > size[1] - corner:
        raise Failure("the SIZE button %s lies under the resize corner" % ((x0, y0, x1, y1),))
    check_click(session, layout, "the SIZE button", "saveSizeButton", changes="presetBar", min_changed=4)


def check_linked_faders(session, layout):
    """The faders start linked: a drag of the left one moves the right one."""
    size = session.editor_area()[2:]
    left = layout.rect("mainOutLSlider", size, margin=2)
    right = layout.rect("mainOutRSlider", size, margin=2)
    ignore = [left, right, layout.rect("presetBar", size, margin=2)]
    before = session.settled_shot(ignore=ignore)
    ex, ey, _, _ = session.editor_area()
    x, y = layout.centre("mainOutLSlider", size)
    session.x("xdotool", "mousemove", "--sync", str(ex + x), str(ey + y), "mousedown", "1")
    for step in range(1, 9):
        session.x("xdotool", "mousemove", "--sync", str(ex + x), str(ey + y - 8 * step))
    session.x("xdotool", "mouseup", "1")
    session.move_away()
    poll("the right fader to follow the left one", lambda: session.shot().changed(before, inside=right) >= 20)
    # The value labels shown while the faders moved stay a second, then fade.
    after = session.settled_shot(quiet=FADER_LABEL_HOLD + 0.5)
    if after.changed(before, inside=left) < 20:
        raise Failure("the dragged left fader did not move")
    stray = after.changed(before, outside=ignore)
    if stray:
        raise Failure("dragging the fader changed %d pixels elsewhere, within %s" % (stray, after.changed_box(before)))
    print("ok: dragging the left fader moved the linked right one (%d pixels)" % after.changed(before, inside=right))


def check_about(session, layout, shots_dir=None):
    """Options button, then About in the menu, then a click on the box closes it."""
    size = session.editor_area()[2:]
    before = session.settled_shot()
    menu = open_options_menu(session, layout)
    choose_menu_item(session, menu, 0)

    about = layout.rect("about", size)
    poll("the About box to open", lambda: session.shot().mean_brightness(about) < 0.6 * max(
        0.01, before.mean_brightness(about)))
    shown = session.settled_shot()
    # Behind the box the window is blurred: its edges and lettering soften.
    softened = shown.changed(before, outside=[about])
    if softened < shown.width * shown.height // 200:
        raise Failure("behind the About box only %d pixels changed" % softened)
    if shots_dir:
        shown.save_png(os.path.join(shots_dir, "window-about.png"))
    print("ok: About shown (box brightness %.2f, was %.2f; %d pixels blurred behind it)"
          % (shown.mean_brightness(about), before.mean_brightness(about), softened))

    # A click on the box's logo, away from the link, closes it.
    x0, y0, x1, y1 = about
    session.click(x0 + (x1 - x0) // 5, (y0 + y1) // 2)
    session.move_away()
    poll("the About box to close", lambda: session.shot().changed(before) == 0)
    print("ok: About closed, the window is as before")


def check_resize(session):
    """Drags the resize corner; the editor keeps the design's aspect ratio."""
    ex, ey, ew, eh = session.editor_area()
    start = (ex + ew - 5, ey + eh - 5)
    target = (start[0] + 300, start[1] + 100)
    session.x("xdotool", "mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1")
    for step in range(1, 11):
        session.x("xdotool", "mousemove", "--sync", str(start[0] + (target[0] - start[0]) * step // 10),
                  str(start[1] + (target[1] - start[1]) * step // 10))
    session.x("xdotool", "mouseup", "1")
    session.move_away()
    poll("the window to grow", lambda: session.editor_area()[2] > ew + 50)
    session.settled_shot()
    _, _, w, h = session.editor_area()
    ratio = 808.5 / 603.0
    if abs(w - h * ratio) > 2.0:
        raise Failure("resized to %d x %d, which is not the design's shape" % (w, h))
    print("ok: resized from %d x %d to %d x %d (ratio %.4f)" % (ew, eh, w, h, w / h))
    return w, h


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode_memory_block(text):
    """The framework's own text form of a block of bytes: "<size>.<6-bit
    digits>", the bits of the bytes taken lowest first."""
    size, _, digits = text.partition(".")
    value = 0
    for i, ch in enumerate(digits):
        value |= JUCE_BASE64.index(ch) << (6 * i)
    return value.to_bytes((len(digits) * 6 + 7) // 8, "little")[:int(size)]


def saved_program_state(session):
    """The state the program kept when it was closed, from its settings file."""
    found = [os.path.join(folder, f) for folder, _, files in os.walk(session.env["HOME"]) for f in files
             if f == "Tamsel.settings"]
    if len(found) != 1:
        raise Failure("expected the program's settings file below its home, found %s" % found)
    root = ElementTree.parse(found[0]).getroot()
    for value in root.iter("VALUE"):
        if value.get("name") == "filterState":
            return decode_memory_block(value.get("val"))
    raise Failure("the program kept no state in %s" % found[0])


def add_preset_copies(session, names):
    """Presets holding the state the program was closed with."""
    shared = session.env["TAMSEL_SHARED_DOCUMENTS"]
    folder = os.path.join(shared, "Orvane", "Tamsel", "Presets")
    os.makedirs(folder, exist_ok=True)
    state = saved_program_state(session)
    if not state.startswith(b"VC2!"):
        raise Failure("the kept state is no state block")
    for name in names:
        with open(os.path.join(folder, name + ".TamselPreset"), "wb") as f:
            f.write(state)


def reopen(session, closed, except_in=()):
    """Starts the program again; its window must look as it did when closed
    (but in the given rectangles)."""
    session.launch()
    size = (closed.width, closed.height)
    if tuple(session.editor_area()[2:]) != size:
        raise Failure("reopened at %s, closed at %s" % (session.editor_area()[2:], size))
    again = session.settled_shot()
    if again.changed(closed, outside=except_in):
        raise Failure("the reopened window differs from the closed one in %d pixels within %s"
                      % (again.changed(closed, outside=except_in), again.changed_box(closed)))
    print("ok: reopened as it was closed")


def run(args):
    layout = Layout(json.loads(subprocess.run([args.layout_tool], capture_output=True, check=True).stdout))
    scratch = tempfile.mkdtemp(prefix="tamsel-e2e-")
    session = Session(args.standalone, scratch)
    ok = False
    try:
        session.start_server()
        session.launch()
        # The program adds a 30-pixel notification bar above the editor, and
        # without a window manager its own title bar and border too.
        frame = session.measure_frame(DEFAULT_EDITOR)
        if frame[1] < 30 or frame[1] > 80 or frame[0] > 10:
            raise Failure("the first window's frame %s does not hold a %d x %d editor" % (frame, *DEFAULT_EDITOR))
        print("ok: first window holds the editor at its default size (frame %s)" % (frame,))
        # A fresh start shows no changed mark, which the SIZE button sets.
        check_size_button(session, layout)

        first = session.settled_shot()
        session.close()
        print("ok: closed cleanly")

        # A second preset beside the Default, both with the settings the
        # window had, so that stepping to it changes nothing but the preset bar.
        add_preset_copies(session, ["Default", "Zeta"])
        # The preset bar now lists them.
        reopen(session, first, except_in=[layout.rect("presetBar", DEFAULT_EDITOR, margin=2)])
        check_click(session, layout, "next preset", "presetNext", changes="presetBar")

        check_theme(session, layout, args.screenshots)
        check_linked_faders(session, layout)
        check_click(session, layout, "bypass", "bypassButton", allowed=BYPASS_FOLLOWERS + ["presetBar"])
        # The analog voicing starts on Ombra; its Cresk zone turns the lever.
        check_click(session, layout, "the Cresk click zone", "creskZone", changes="ombraCreskSlider",
                    allowed=["ombraCreskMask", layout.table["flashes"][1], "presetBar"])
        check_about(session, layout, args.screenshots)
        check_missing_user_guide(session, layout)
        check_unopenable_user_guide(session, layout)

        # Theme, bypass and voicing are part of the state the program keeps.
        reference = session.settled_shot()
        session.close()
        reopen(session, reference)

        check_resize(session)
        session.close()
        ok = True
    except Failure as failure:
        print("FAILED: %s" % failure)
        if args.failure_shot and session.env:
            try:
                subprocess.run(["import", "-silent", "-window", "root", args.failure_shot], env=session.env,
                               timeout=STEP_TIMEOUT)
                print("the screen at the failure: %s" % args.failure_shot)
            except (OSError, subprocess.SubprocessError):
                pass
    finally:
        session.shutdown()
        if not ok:
            log = session.log("standalone.log")
            if os.path.exists(log):
                print("--- program output ---")
                with open(log, errors="replace") as f:
                    print(f.read()[-4000:])
        shutil.rmtree(scratch, ignore_errors=True)
    print("1 passed, 0 failed" if ok else "0 passed, 1 failed")
    return 0 if ok else 1


def run_under_x(command):
    """Runs a command with DISPLAY set to a private X server, stopped afterwards."""
    scratch = tempfile.mkdtemp(prefix="tamsel-x-")
    session = Session(None, scratch)
    process = None
    try:
        session.start_server()
        env = dict(os.environ, DISPLAY=session.env["DISPLAY"])
        process = subprocess.Popen(command, env=env, preexec_fn=die_with_parent)
        return process.wait()
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        stop(process, signal.SIGTERM, 5.0)
        session.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--under-x", action="store_true", help="run the command after -- in a private X server")
    parser.add_argument("--standalone")
    parser.add_argument("--layout-tool", help="program that prints the design table")
    parser.add_argument("--screenshots", help="folder to write the README screenshots into")
    parser.add_argument("--failure-shot", help="PNG file to keep the screen in when a check fails")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    def on_signal(number, _frame):
        raise SystemExit(128 + number)

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    if args.under_x:
        command = args.command[1:] if args.command[:1] == ["--"] else args.command
        if not command:
            parser.error("--under-x needs a command after --")
        sys.exit(run_under_x(command))
    if not args.standalone or not args.layout_tool:
        parser.error("--standalone and --layout-tool are needed")
    sys.exit(run(args))


if __name__ == "__main__":
    main()
