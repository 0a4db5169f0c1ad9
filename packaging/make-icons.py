#!/usr/bin/env python3
"""Draws the game's icon at every size into packaging/icons/<N>.png.

The picture: a night-blue rounded square with a few stars, a wedge of five
cyan fleet arrows heading up and to the right (the flagship in front, bigger)
and a red enemy line at the top right. Each size is drawn from the shapes with
4 x 4 supersampling, so small sizes stay clean. Standard library only.

    python3 packaging/make-icons.py [OUTDIR]
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)


def rounded_box(x, y, r):
    # Signed distance to the square [0,1]^2 with corners rounded by r (negative inside).
    qx = abs(x - 0.5) - (0.5 - r)
    qy = abs(y - 0.5) - (0.5 - r)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def in_triangle(px, py, a, b, c):
    def side(p1, p2):
        return (px - p2[0]) * (p1[1] - p2[1]) - (p1[0] - p2[0]) * (py - p2[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def arrow(cx, cy, size, heading):
    # A ship arrow: a long tip and a notched tail, pointing along heading (radians).
    fx, fy = math.cos(heading), math.sin(heading)
    sx, sy = -fy, fx
    tip = (cx + fx * size, cy + fy * size)
    left = (cx - fx * size * 0.7 + sx * size * 0.62, cy - fy * size * 0.7 + sy * size * 0.62)
    right = (cx - fx * size * 0.7 - sx * size * 0.62, cy - fy * size * 0.7 - sy * size * 0.62)
    notch = (cx - fx * size * 0.3, cy - fy * size * 0.3)
    return (tip, left, notch), (tip, notch, right)


HEADING = math.radians(-45)  # up and to the right (y grows downward)
SHIPS = [(0.50, 0.52, 0.20)] + [(0.50 + dx, 0.52 + dy, 0.11) for dx, dy in
                                 ((-0.22, 0.02), (-0.02, 0.22), (-0.38, 0.10), (-0.10, 0.38))]
ENEMIES = [(0.80, 0.18), (0.88, 0.28), (0.70, 0.12)]
STARS = [(0.18, 0.20), (0.30, 0.12), (0.12, 0.45), (0.62, 0.86), (0.86, 0.62), (0.40, 0.30)]


def shade(x, y, px):
    """Colour (r, g, b, a) at the point (x, y) of the unit square; px is one pixel."""
    d = rounded_box(x, y, 0.18)
    if d > 0:
        return (0, 0, 0, 0)
    # Background: night blue, lighter toward the bottom left.
    t = min(1.0, max(0.0, (x + (1 - y)) / 2))
    col = (int(10 + 20 * (1 - t)), int(16 + 30 * (1 - t)), int(48 + 60 * (1 - t)))
    if d > -max(px, 0.025):  # rim
        col = (70, 110, 190)
    for sx, sy in STARS:
        if math.hypot(x - sx, y - sy) < max(0.6 * px, 0.012):
            col = (220, 230, 255)
    for ex, ey in ENEMIES:
        if math.hypot(x - ex, y - ey) < max(px, 0.045):
            col = (235, 70, 60)
    for i, (cx, cy, s) in enumerate(SHIPS):
        t1, t2 = arrow(cx, cy, s, HEADING)
        if in_triangle(x, y, *t1) or in_triangle(x, y, *t2):
            col = (255, 255, 255) if i == 0 else (90, 210, 255)
    return col + (255,)


def render(n):
    ss = 4
    rows = []
    for j in range(n):
        row = bytearray([0])  # filter type none
        for i in range(n):
            acc = [0, 0, 0, 0]
            for a in range(ss):
                for b in range(ss):
                    r, g, bl, al = shade((i + (a + 0.5) / ss) / n, (j + (b + 0.5) / ss) / n, 1.0 / n)
                    acc[0] += r * al
                    acc[1] += g * al
                    acc[2] += bl * al
                    acc[3] += al
            alpha = acc[3] / (ss * ss)
            if acc[3]:
                row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                              round(alpha)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(n, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "icons")
    os.makedirs(out, exist_ok=True)
    for n in SIZES:
        with open(os.path.join(out, "%d.png" % n), "wb") as f:
            f.write(png(n, render(n)))


if __name__ == "__main__":
    main()
