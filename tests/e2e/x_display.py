"""An Xvfb server of the test's own, clicks and a polite close request to a
window, where the window's buttons are, and a window's pixels as the X server
shows them (with a PNG writer for them).

Keys are typed into a window the same way for both builds (`press_keys`).

Used by the window tests of both builds (the Linux launcher and, under Wine,
the Windows one) and by the README's scripts when there is no display.

Button centres follow from the window's layout: a 540 x 450 window (scale 1
under Xvfb), a 22-point margin on every side, and a row of 42-point-high
buttons at the bottom. With a program installed the row holds the launch
button (0.44 of the row width less 14), 12 points of space and the update
button filling the rest; with nothing installed the update button alone
takes the whole row.
"""

import ctypes
import ctypes.util
import os
import select
import struct
import subprocess
import time
import zlib

WINDOW_WIDTH, WINDOW_HEIGHT = 540, 450
MARGIN, BUTTON_HEIGHT, BUTTON_GAP = 22, 42, 12
ROW_WIDTH = WINDOW_WIDTH - 2 * MARGIN
LAUNCH_WIDTH = max(160, 0.44 * (ROW_WIDTH - 14))
BUTTON_Y = WINDOW_HEIGHT - MARGIN - BUTTON_HEIGHT / 2

LAUNCH_BUTTON = (MARGIN + LAUNCH_WIDTH / 2, BUTTON_Y)
UPDATE_BUTTON = ((MARGIN + LAUNCH_WIDTH + BUTTON_GAP + WINDOW_WIDTH - MARGIN) / 2, BUTTON_Y)
ONLY_BUTTON = (WINDOW_WIDTH / 2, BUTTON_Y)


class Display:
    """An Xvfb server on a display number it picks itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                 "-nolisten", "tcp"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        try:
            number = b""
            deadline = time.monotonic() + 30
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise RuntimeError("Xvfb did not report its display")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError("Xvfb ended before reporting its display")
                number += chunk
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read_end)
        self.name = ":" + number.decode().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=60)


def xdotool(env, *args, timeout=30):
    """Runs xdotool with `env` (which names the display); its output, or an error."""
    run = subprocess.run(["xdotool", *map(str, args)], capture_output=True, timeout=timeout,
                         env=env, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        raise AssertionError(f"xdotool {args} failed: {run.stderr!r}")
    return run.stdout.decode(errors="replace")


def find_window(env, name_pattern, timeout):
    """The first visible window whose name matches, or None after `timeout`.
    A search can fail when a window goes away while it runs (Wine makes and
    drops helper windows while a program starts), so failures are retried."""
    deadline = time.monotonic() + timeout
    while True:
        run = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                             capture_output=True, timeout=30, env=env, stdin=subprocess.DEVNULL)
        if run.returncode == 0 and run.stdout.split():
            return int(run.stdout.split()[0])
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def click(env, window, point, hold=0.1):
    """A left click at `point` of the window, as a user's: the pointer rests
    on the button first, so the hover reaches the GUI in a frame of its own.
    The GUI sees a press only if a frame is drawn between the button going
    down and up, so on a slow display the button is held for `hold` seconds."""
    x, y = round(point[0]), round(point[1])
    xdotool(env, "mousemove", "--window", window, x, y)
    time.sleep(0.3 + hold)
    xdotool(env, "mousedown", "1")
    time.sleep(hold)
    xdotool(env, "mouseup", "1")


def tap(env, window, point):
    """A press and release with no pause between them, as a touchpad tap
    makes them: both may reach the window before its next frame."""
    x, y = round(point[0]), round(point[1])
    xdotool(env, "mousemove", "--window", window, x, y)
    time.sleep(0.5)
    xdotool(env, "mousedown", "1", "mouseup", "1")


def press_keys(env, window, *keys):
    """Types `keys` (xdotool's key names, "shift+Tab" for a chord) through the
    X server's test extension as fast as it takes them, as macro keys and
    remote-desktop clients send them: each key goes down and at once up
    again, the next one right after, so all of them may reach the window
    before its next frame. The window is given the input focus first (no
    window manager runs here); the pointer rests in its corner, away from the
    buttons."""
    xdotool(env, "mousemove", "--window", window, 4, 4)
    xdotool(env, "windowfocus", window)
    time.sleep(0.3)
    xdotool(env, "key", "--delay", "0", *keys)


def wait_until(condition, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


def ask_window_to_close(display, window):
    """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
    xlib = _xlib()
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open display {display}")
    try:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
        xlib.XFlush(connection)
    finally:
        xlib.XCloseDisplay(connection)


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# Xlib's own handler ends the process on any error, such as reading a window
# that is just being closed; this one lets the failing call return nothing.
_ignore_errors = _ERROR_HANDLER(lambda display, event: 0)


def _xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XSetErrorHandler.restype = ctypes.c_void_p
    xlib.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    xlib.XSetErrorHandler(_ignore_errors)
    return xlib


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the colour masks.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("pad", ctypes.c_long * 32)]


class Picture:
    """Opaque RGB pixels, top row first."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.rgb[at:at + 3])

    def save_png(self, path):
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        stride = 3 * self.width
        raw = b"".join(b"\0" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n"
                      + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def capture_window(display, window):
    """The window's pixels as a Picture (a 24-bit TrueColor screen, as Xvfb's here)."""
    xlib = _xlib()
    xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open display {display}")
    try:
        attributes = _XWindowAttributes()
        if not xlib.XGetWindowAttributes(connection, window, ctypes.byref(attributes)):
            raise RuntimeError(f"no window {window} on {display}")
        width, height = attributes.width, attributes.height
        image = xlib.XGetImage(connection, window, 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError(f"cannot read window {window}")
        try:
            info = image.contents
            if info.bits_per_pixel != 32:
                raise RuntimeError(f"{info.bits_per_pixel} bits per pixel are not handled")
            line = info.bytes_per_line
            data = ctypes.string_at(info.data, line * height)
        finally:
            xlib.XFree(image.contents.data)
            xlib.XFree(image)
    finally:
        xlib.XCloseDisplay(connection)
    rgb = bytearray(3 * width * height)
    for y in range(height):
        row = data[y * line:y * line + 4 * width]
        # Little-endian 0x00RRGGBB words: blue, green, red, padding.
        rgb[3 * width * y + 0:3 * width * (y + 1):3] = row[2::4]
        rgb[3 * width * y + 1:3 * width * (y + 1):3] = row[1::4]
        rgb[3 * width * y + 2:3 * width * (y + 1):3] = row[0::4]
    return Picture(width, height, bytes(rgb))
