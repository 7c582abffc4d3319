"""Where a screenshot of the 540 x 450 window (scale 1) shows the keyboard
focus frame, and a key held down as a person holds it.

Used by the keyboard tests of both builds. The frame is a white ring two
pixels wide, two pixels outside the focused item: above the top edge of a
button (the row's top is 42 + 22 points above the window's bottom), or left
of the notes frame, whose left edge is the 22-point margin. Nothing else
drawn there is anywhere near white.
"""

import time

from x_display import (BUTTON_HEIGHT, LAUNCH_BUTTON, MARGIN, UPDATE_BUTTON, WINDOW_HEIGHT,
                       capture_window, wait_until, xdotool)

_BUTTON_TOP = WINDOW_HEIGHT - MARGIN - BUTTON_HEIGHT
NOTES_MIDDLE_Y = 250

# For each focus stop, a few pixels across the ring where it would be drawn.
_RING = {
    "launch": [(round(LAUNCH_BUTTON[0]), y) for y in range(_BUTTON_TOP - 4, _BUTTON_TOP)],
    "update": [(round(UPDATE_BUTTON[0]), y) for y in range(_BUTTON_TOP - 4, _BUTTON_TOP)],
    "notes": [(x, NOTES_MIDDLE_Y) for x in range(MARGIN - 4, MARGIN)],
}


def _white(rgb):
    return min(rgb) >= 200


def framed_stops(shot):
    """The names of the items ("launch", "update", "notes") drawn with a focus frame."""
    return {stop for stop, pixels in _RING.items()
            if any(_white(shot.pixel(x, y)) for x, y in pixels)}


def wait_for_frame(test, display, window, expected, timeout=10):
    """Waits until the window shows the focus frame exactly on `expected` (a set)."""
    seen = []

    def shown():
        seen.append(framed_stops(capture_window(display, window)))
        return seen[-1] == expected
    test.assertTrue(wait_until(shown, timeout, step=0.1),
                    f"the focus frame shows on {seen[-1] if seen else None}, not on {expected}")


def hold_key(env, window, key, held):
    """Holds `key` down, as a person does (the X server repeats it), while
    `held()` runs, and lets it go even when `held` fails."""
    xdotool(env, "mousemove", "--window", window, 4, 4)
    xdotool(env, "windowfocus", window)
    time.sleep(0.3)
    xdotool(env, "keydown", key)
    try:
        held()
    finally:
        xdotool(env, "keyup", key)
