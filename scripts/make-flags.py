#!/usr/bin/env python3
"""Draws the language flags of resources/Languages: one 18 x 13 Windows bitmap (24-bit, no
compression) per language, with magenta (255, 0, 255) as the transparent colour around the flag
and in its cut corners.

Usage: scripts/make-flags.py [output folder]   (default: resources/Languages beside this script)
"""

import os
import struct
import sys

WIDTH, HEIGHT = 18, 13
MAGENTA = (255, 0, 255)
# The flag itself: 16 x 9 pixels at (1, 2), corners cut, magenta everywhere else.
LEFT, TOP, FLAG_W, FLAG_H = 1, 2, 16, 9


def english(x, y):
    """A small Union flag: blue field, white and red diagonals, white-edged red cross."""
    blue, white, red = (1, 33, 105), (255, 255, 255), (200, 16, 46)
    if 7 <= x <= 8 or y == 4:
        return red
    if 6 <= x <= 9 or 3 <= y <= 5:
        return white
    # Distance, in pixels, from the two diagonals of the field.
    span_x, span_y = FLAG_W - 1, FLAG_H - 1
    length = (span_x * span_x + span_y * span_y) ** 0.5
    down = abs(x * span_y - y * span_x) / length
    up = abs((span_x - x) * span_y - y * span_x) / length
    if min(down, up) < 0.45:
        return red
    if min(down, up) < 1.0:
        return white
    return blue


def chinese(x, y):
    """Red field with one large and four small yellow stars in the upper hoist."""
    red, yellow = (238, 28, 37), (255, 255, 0)
    big = {(3, 1), (1, 2), (2, 2), (3, 2), (4, 2), (5, 2), (2, 3), (3, 3), (4, 3), (2, 4), (4, 4)}
    small = {(7, 1), (8, 2), (8, 4), (7, 5)}
    return yellow if (x, y) in big or (x, y) in small else red


def german(x, y):
    return [(0, 0, 0), (221, 0, 0), (255, 206, 0)][y // 3]


def french(x, y):
    if x < 5:
        return (0, 35, 149)
    if x < 11:
        return (255, 255, 255)
    return (237, 41, 57)


FLAGS = {"English": english, "Chinese": chinese, "German": german, "French": french}


def pixel(draw, x, y):
    fx, fy = x - LEFT, y - TOP
    if not (0 <= fx < FLAG_W and 0 <= fy < FLAG_H):
        return MAGENTA
    if fx in (0, FLAG_W - 1) and fy in (0, FLAG_H - 1):
        return MAGENTA  # rounded look: the four corner pixels are transparent
    return draw(fx, fy)


def bitmap(draw):
    stride = (WIDTH * 3 + 3) // 4 * 4
    rows = []
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up, as Windows bitmaps are stored
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(draw, x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "Languages")
    os.makedirs(folder, exist_ok=True)
    for name, draw in FLAGS.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            out.write(bitmap(draw))


if __name__ == "__main__":
    main()
