"""What a screenshot of the 540 x 450 window (scale 1) shows in its notes area.

Used by the long-notes tests of both builds. The notes frame runs from the
22-point margin to the right margin and ends 68 points above the bottom
margin; inside its 16-point padding, below the heading and the separator, the
scrolling text area spans about y 150 to 316, with its scroll bar (14 wide)
at the right edge. The checks keep a few pixels inside those bounds.
"""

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
        if not any(is_text(shot.rgb(x, y)) for y in range(top, top + BAND)
                   for x in range(TEXT_LEFT, TEXT_RIGHT)):
            empty.append(top)
    return empty


def scroll_grab(shot):
    """Top and bottom of the scroll bar's grab, or None without one.

    The dark scheme draws the grab in grey 79 (lighter while hovered or held).
    """
    rows = [y for y in range(AREA_TOP - 14, AREA_BOTTOM + 8)
            if (lambda r, g, b: 60 <= r <= 140 and abs(r - g) < 8 and abs(g - b) < 8)(
                *shot.rgb(SCROLLBAR_X, y))]
    return (rows[0], rows[-1]) if rows else None
