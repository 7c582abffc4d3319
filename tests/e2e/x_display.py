"""An Xvfb server of the test's own, clicks and a polite close request to a
window, and where the window's buttons are.

Used by the window tests of both builds (the Linux launcher and, under Wine,
the Windows one).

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
import subprocess
import time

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
                self.process.wait()


def xdotool(env, *args, timeout=30):
    """Runs xdotool with `env` (which names the display); its output, or an error."""
    run = subprocess.run(["xdotool", *map(str, args)], capture_output=True, timeout=timeout,
                         env=env, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        raise AssertionError(f"xdotool {args} failed: {run.stderr!r}")
    return run.stdout.decode(errors="replace")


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


def wait_until(condition, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


def ask_window_to_close(display, window):
    """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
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
