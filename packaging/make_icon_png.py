#!/usr/bin/env python3
"""Renders the snmpwex icon (the same shapes as snmpwex.svg) as a PNG of a given size.

Only the standard library: the build machine has no SVG renderer, and Qt reads PNG without
plug-ins, so the window and the icon theme use PNGs made by this script.
    make_icon_png.py SIZE OUTPUT.png
"""
import math
import struct
import sys
import zlib

BACKGROUND = (0x1F, 0x5F, 0xA8)
WAVE = (0xFF, 0xFF, 0xFF)
DOT = (0xF2, 0xB2, 0x33)
CENTRE = (64.0, 192.0)
RADII = (60.0, 104.0, 148.0)
HALF_STROKE = 11.0
SAMPLES = 4


def inside_rounded_square(x, y):
    low, high, radius = 8.0, 248.0, 44.0
    if not (low <= x <= high and low <= y <= high):
        return False
    cx = min(max(x, low + radius), high - radius)
    cy = min(max(y, low + radius), high - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(x, y):
    """The colour at a point of the 256-unit canvas, None where transparent."""
    dx, dy = x - CENTRE[0], CENTRE[1] - y
    distance = math.hypot(dx, dy)
    if distance <= 22.0:
        return DOT
    if dx >= 0 and dy >= 0 and any(abs(distance - r) <= HALF_STROKE for r in RADII):
        return WAVE
    if inside_rounded_square(x, y):
        return BACKGROUND
    return None


def render(size):
    rows = []
    scale = 256.0 / size
    for py in range(size):
        row = bytearray([0])  # filter type: none
        for px in range(size):
            totals = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at((px + (sx + 0.5) / SAMPLES) * scale,
                                       (py + (sy + 0.5) / SAMPLES) * scale)
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            totals[i] += colour[i]
            if covered:
                row += bytes(t // covered for t in totals)
            else:
                row += b"\0\0\0"
            row.append(covered * 255 // (SAMPLES * SAMPLES))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    size, output = int(sys.argv[1]), sys.argv[2]
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
           chunk(b"IDAT", zlib.compress(render(size), 9)) + chunk(b"IEND", b""))
    with open(output, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
