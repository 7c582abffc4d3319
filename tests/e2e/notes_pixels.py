"""What a screenshot of the 540 x 450 window (scale 1) shows in its notes area.

Used by the long-notes tests of both builds. The notes frame runs from the
22-point margin to the right margin and ends 68 points above the bottom
margin; inside its 16-point padding, below the heading and the separator, the
scrolling text area spans about y 150 to 316, with its scroll bar (14 wide)
at the right edge. The checks keep a few pixels inside those bounds.
"""

import os
import time

TEXT_LEFT, TEXT_RIGHT = 40, 470
AREA_TOP, AREA_BOTTOM = 162, 312
BAND = 15  # taller than the gap between two rows of text (13.5-point lines)
SCROLLBAR_X = 495


def is_text(rgb):
    # The notes are drawn in 220, 220, 220 on 20, 21, 25: the body of each
    # glyph is far brighter than anything else in the area.
    r, g, b = rgb
    return min(r, g, b) > 140 and max(r, g, b) - min(r, g, b) < 30


def bands_without_text(shot):
    """The tops of the horizontal bands of the text area that hold no text at all."""
    empty = []
    for top in range(AREA_TOP, AREA_BOTTOM - BAND + 1, BAND):
        if not any(is_text(shot.pixel(x, y)) for y in range(top, top + BAND)
                   for x in range(TEXT_LEFT, TEXT_RIGHT)):
            empty.append(top)
    return empty


def scroll_grab(shot):
    """Top and bottom of the scroll bar's grab, or None without one.

    The dark scheme draws the grab in grey 79 (lighter while hovered or held).
    """
    rows = [y for y in range(AREA_TOP - 14, AREA_BOTTOM + 8)
            if (lambda r, g, b: 60 <= r <= 140 and abs(r - g) < 8 and abs(g - b) < 8)(
                *shot.pixel(SCROLLBAR_X, y))]
    return (rows[0], rows[-1]) if rows else None


def settled_notes(display, window, timeout):
    """Screenshots of the window until its notes area shows text in every band and the
    scroll bar's grab stays put between two of them, or until the time is up.
    Returns (bands without text, grab, screenshot)."""
    from x_display import capture_window
    deadline = time.monotonic() + timeout
    previous = None
    while True:
        shot = capture_window(display, window)
        empty, grab = bands_without_text(shot), scroll_grab(shot)
        if (not empty and grab is not None and grab == previous) or time.monotonic() > deadline:
            return empty, grab, shot
        previous = grab if not empty else None
        time.sleep(0.5)


def scroll_through_notes(test, display, window, xdotool, launcher, keep_shot, timeout):
    """Opens at the top, scrolls a little, to the end and back with the mouse wheel, and
    checks after each step that text fills the notes area and the launcher still runs.

    `xdotool` runs xdotool with the test's display; `keep_shot(shot, step)` keeps a
    screenshot (always when ZELTO_KEEP_SCREENSHOTS is set, else only of a failure)."""

    def expect_text(step):
        empty, grab, shot = settled_notes(display, window, timeout)
        if empty or os.environ.get("ZELTO_KEEP_SCREENSHOTS"):
            keep_shot(shot, step)
        test.assertEqual(empty, [], f"{step}: no text in these bands")
        test.assertIsNotNone(grab, f"{step}: no scroll bar")
        test.assertIsNone(launcher.poll(), f"{step}: the launcher ended")
        return grab

    def scroll(notches, down=True):
        xdotool("mousemove", "--window", window, 260, (AREA_TOP + AREA_BOTTOM) // 2)
        xdotool("click", "--repeat", notches, "--delay", 4, 5 if down else 4, timeout=timeout)

    opened, _ = expect_text("opened")
    test.assertLessEqual(opened, AREA_TOP + 10, "opens at the top")
    scroll(30)
    top, bottom = expect_text("scrolled")
    test.assertGreater(top, opened, "scrolled down a little")
    test.assertLess(bottom, AREA_BOTTOM - 6)
    scroll(700)
    _, bottom = expect_text("end")
    test.assertGreaterEqual(bottom, AREA_BOTTOM - 6, "at the end")
    scroll(700, down=False)
    top, _ = expect_text("back")
    test.assertEqual(top, opened, "back at the top")
