"""The failure message a real window shows, read back from its pixels.

A window cannot be asked for its text, so the message is compared as drawn:
the pixels of the error text (the only text tinted red: red well above green,
green and blue alike, as the red blends into the grey panel) are cut out of a
capture of the launcher's window, and out of a frame of the same window state
drawn by zelto-screens with the expected message. The two are drawn by the same
code with the same fonts on the same display, so the same text gives the same
pixels, and any other text, a single character off, does not.
"""

import struct
import subprocess
import tempfile
import zlib
from pathlib import Path

from x_display import BUTTON_HEIGHT, MARGIN, WINDOW_HEIGHT, Picture, capture_window, wait_until

# The error block sits above the buttons; the logo's orange edges sit far above it.
_BOTTOM = WINDOW_HEIGHT - MARGIN - BUTTON_HEIGHT


def _is_error_red(r, g, b):
    return r >= g + 30 and abs(g - b) <= 12


def error_text(picture):
    """The red text's bounding box, cut out: (width, height, RGB bytes), or None without any."""
    rows = []
    left, right = picture.width, -1
    for y in range(min(picture.height, _BOTTOM)):
        line = picture.rgb[3 * picture.width * y:3 * picture.width * (y + 1)]
        xs = [x for x in range(picture.width)
              if _is_error_red(line[3 * x], line[3 * x + 1], line[3 * x + 2])]
        if xs:
            rows.append(y)
            left, right = min(left, xs[0]), max(right, xs[-1])
    if not rows:
        return None
    top, bottom = rows[0], rows[-1]
    width = right - left + 1
    cut = b"".join(picture.rgb[3 * (picture.width * y + left):3 * (picture.width * y + right + 1)]
                   for y in range(top, bottom + 1))
    return (width, bottom - top + 1, cut)


def read_png(path):
    """An 8-bit RGB or RGBA PNG without interlacing (what the screenshot tool writes) as a Picture."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: PNG form not handled")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = channels * width
    previous = bytearray(stride)
    rgb = bytearray()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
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
        previous = line
        if channels == 3:
            rgb += line
        else:
            opaque = bytearray(line)
            del opaque[3::4]
            rgb += opaque
    return Picture(width, height, bytes(rgb))


def drawn_error_text(screens_command, message, env, timeout):
    """The error text of the failed window state drawn by zelto-screens with
    `message`; `screens_command(output)` is the command line that runs it."""
    with tempfile.TemporaryDirectory() as folder:
        output = Path(folder) / "expected.png"
        run = subprocess.run(screens_command(output, message), env=env, capture_output=True,
                             timeout=timeout, stdin=subprocess.DEVNULL, cwd=folder)
        if run.returncode != 0 or not output.exists():
            raise RuntimeError(f"zelto-screens failed ({run.returncode}): {run.stderr!r}")
        return error_text(read_png(output))


def wait_for_error_text(test, display, window, expected, seconds, keep_shot):
    """Waits until the window shows `expected` as its error text; fails with
    the last capture kept (`keep_shot(picture)`) when it never does."""
    last = [None]

    def shows_it():
        last[0] = capture_window(display, window)
        return error_text(last[0]) == expected
    if not wait_until(shows_it, seconds, step=0.5):
        keep_shot(last[0])
        shown = error_text(last[0])
        test.fail("the window's error text differs from the expected message: "
                  f"{'none' if shown is None else f'{shown[0]}x{shown[1]} pixels'} shown, "
                  f"{expected[0]}x{expected[1]} expected")
