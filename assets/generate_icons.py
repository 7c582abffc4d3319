#!/usr/bin/env python3
"""Draws the Zelto badge and writes the images built into the launcher.

Outputs (beside this script):
  icon-256.png          window icon, 256x256 RGBA
  logo-128.png          header logo, 128x128 RGBA
  windows/zelto.ico     icon group: 16, 24, 32, 48, 64, 128, 256, each as PNG

The picture: an orange disc in a thin black rim, three black elliptical
orbits with small dots, one orbit arc and one dot in white, and a black "Z"
monogram on a small orange core. Everything is geometry in a unit square
(centre 0,0; radius 1 reaches the edge), so every size is drawn from the same
description. Edges are anti-aliased by supersampling only the pixels whose
corners disagree; thin features at the small sizes get full supersampling.

Run by hand after changing the drawing: python3 assets/generate_icons.py
Output is deterministic (standard library only).
"""

import math
import os
import struct
import zlib

ORANGE = (255, 174, 78, 255)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)

RIM_OUTER = 0.97
RIM_INNER = 0.90
ORBIT_A = 0.74
ORBIT_B = 0.27
ORBIT_ANGLES = (90.0, 30.0, 150.0)  # degrees; y grows downwards
DOT_PARAMS = ((160.0,), (345.0,), (200.0,))  # one dot per orbit, by angle on the ellipse
WHITE_ARC = (1, 200.0, 250.0)  # orbit index, start and end angle (wrapping)
WHITE_DOT = 2  # orbit whose dot is white
DOT_RADIUS = 0.07
CORE_RADIUS = 0.34
CORE_RING = 0.025

# The "Z" monogram, outline in unit coordinates (y down).
Z_POLYGON = (
    (-0.17, -0.20), (0.17, -0.20), (0.17, -0.125), (-0.065, 0.125), (0.17, 0.125),
    (0.17, 0.20), (-0.17, 0.20), (-0.17, 0.125), (0.065, -0.125), (-0.17, -0.125),
)


def _orbit_frames():
    frames = []
    for deg in ORBIT_ANGLES:
        r = math.radians(deg)
        frames.append((math.cos(r), math.sin(r)))
    return frames


ORBITS = _orbit_frames()


def _orbit_point(index, deg):
    c, s = ORBITS[index]
    t = math.radians(deg)
    ex, ey = ORBIT_A * math.cos(t), ORBIT_B * math.sin(t)
    return (ex * c - ey * s, ex * s + ey * c)


DOTS = [(_orbit_point(i, p), i == WHITE_DOT) for i, params in enumerate(DOT_PARAMS) for p in params]


def _in_polygon(x, y, poly):
    inside = False
    n = len(poly)
    j = n - 1
    for i in range(n):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def _angle_in(deg, start, end):
    deg %= 360.0
    if start <= end:
        return start <= deg <= end
    return deg >= start or deg <= end


def shade(x, y, half_width):
    """Colour of the point (x, y): the topmost layer that covers it."""
    r2 = x * x + y * y
    if r2 > RIM_OUTER * RIM_OUTER:
        return CLEAR
    # Core and monogram sit above everything else.
    if r2 <= CORE_RADIUS * CORE_RADIUS:
        if _in_polygon(x, y, Z_POLYGON):
            return BLACK
        if r2 >= (CORE_RADIUS - CORE_RING) ** 2:
            return BLACK
        return ORANGE
    for (dx, dy), white in DOTS:
        if (x - dx) ** 2 + (y - dy) ** 2 <= DOT_RADIUS * DOT_RADIUS:
            return WHITE if white else BLACK
    if r2 >= RIM_INNER * RIM_INNER:
        return BLACK
    for index, (c, s) in enumerate(ORBITS):
        # Into the orbit's own frame, then an estimate of the distance to the
        # ellipse: its implicit value over the length of its gradient.
        u = x * c + y * s
        v = -x * s + y * c
        qu, qv = u / ORBIT_A, v / ORBIT_B
        q = math.sqrt(qu * qu + qv * qv)
        if q == 0.0:
            continue
        gu, gv = qu / (ORBIT_A * q), qv / (ORBIT_B * q)
        dist = abs(q - 1.0) / math.sqrt(gu * gu + gv * gv)
        if dist <= half_width:
            arc_index, start, end = WHITE_ARC
            if index == arc_index:
                angle = math.degrees(math.atan2(v / ORBIT_B, u / ORBIT_A))
                if _angle_in(angle, start, end):
                    return WHITE
            return BLACK
    return ORANGE


def render(size):
    """RGBA rows of the badge at `size` pixels square (straight alpha)."""
    scale = 2.0 / size
    # Strokes never get thinner than about a pixel, so the orbits survive at 16.
    half_width = max(0.024, 0.55 * scale)
    sub = 4 if size > 64 else 6
    always_sample = size <= 64

    def at(px, py):
        return shade(px * scale - 1.0, py * scale - 1.0, half_width)

    corners = None if always_sample else [[at(i, j) for i in range(size + 1)] for j in range(size + 1)]
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            if corners is not None:
                c0 = corners[j][i]
                if c0 == corners[j][i + 1] == corners[j + 1][i] == corners[j + 1][i + 1] == at(i + 0.5, j + 0.5):
                    row.extend(c0)
                    continue
            acc = [0, 0, 0, 0]
            for sj in range(sub):
                for si in range(sub):
                    r, g, b, a = at(i + (si + 0.5) / sub, j + (sj + 0.5) / sub)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            if acc[3] == 0:
                row.extend(CLEAR)
            else:
                # Average premultiplied, store straight.
                n = sub * sub
                row.extend((round(acc[0] / acc[3]), round(acc[1] / acc[3]),
                            round(acc[2] / acc[3]), round(acc[3] / n)))
        rows.append(bytes(row))
    return rows


def png_bytes(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(images):
    """An icon group whose entries are PNG files, as Windows Vista and later read them."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return out + entries + blobs


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    sizes = (16, 24, 32, 48, 64, 128, 256)
    pngs = {size: png_bytes(size, render(size)) for size in sizes}
    with open(os.path.join(here, "icon-256.png"), "wb") as f:
        f.write(pngs[256])
    with open(os.path.join(here, "logo-128.png"), "wb") as f:
        f.write(pngs[128])
    os.makedirs(os.path.join(here, "windows"), exist_ok=True)
    with open(os.path.join(here, "windows", "zelto.ico"), "wb") as f:
        f.write(ico_bytes([(size, pngs[size]) for size in sizes]))


if __name__ == "__main__":
    main()
