#!/usr/bin/env python3
"""Checks the rendered window faces against the way the skin slices them.

The skin copies the corners of a face and stretches its edges and centre over the window, so
a face only works when the stretched parts are uniform along the stretch, the header is dark
enough for the white captions, the strip under it light enough for the black labels, and the
foot dark enough for the white status line. Both resolutions are checked (the 2x face is sliced
at doubled coordinates). The two large faces may differ only in the logo's subtitle.

    check-artwork.py SOURCE_DIR
"""

import os
import struct
import sys
import zlib


def ReadPng(path):
    """(width, height, rows of (r, g, b, a) tuples) of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos = 8
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or interlace != 0 or colour not in (2, 6):
        raise ValueError(f"{path}: expected 8-bit RGB or RGBA without interlacing")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        previous = line
        row = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            row.append(tuple(px) if channels == 4 else tuple(px) + (255,))
        rows.append(row)
    return width, height, rows


def Luminance(pixel):
    def Linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (Linear(c) for c in pixel[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def Contrast(a, b):
    la, lb = sorted((Luminance(a), Luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
problems = []


def Problem(text):
    problems.append(text)


def CheckFace(name, rows, width, height, s, large):
    """s: the scale of this rendering (1 or 2); coordinates below are those of the 1x face."""
    W, H = width // s, height // s
    header = 130 if large else 40
    foot = 30 if large else 20
    if any(p[3] != 255 for row in rows for p in row):
        Problem(f"{name}: not opaque")

    def Px(x, y):
        return rows[y][x]

    # Stretched sideways: the top edge's source columns, each row uniform.
    first, last = (266, 281) if large else (41, 61)
    for y in range(header * s):
        values = {Px(x, y) for x in range(first * s, last * s)}
        if len(values) != 1:
            Problem(f"{name}: header row {y} not uniform across columns {first}-{last - 1}")
            break
    # Stretched downwards: the side sources, each column uniform.
    top, bottom = (130, 170) if large else (40, 80)
    for x in list(range(0, 20 * s)) + list(range((W - 20) * s, W * s)):
        values = {Px(x, y) for y in range(top * s, bottom * s)}
        if len(values) != 1:
            Problem(f"{name}: side column {x} not uniform across rows {top}-{bottom - 1}")
            break
    # The centre is stretched both ways: one flat colour.
    centre = {Px(x, y) for y in range(header * s, (H - foot) * s)
              for x in range(20 * s, (W - 20) * s)}
    if len(centre) != 1:
        Problem(f"{name}: centre not one flat colour ({len(centre)} colours)")
    # The bottom edge is stretched sideways.
    for y in range((H - foot) * s, H * s):
        if len({Px(x, y) for x in range(20 * s, (W - 20) * s)}) != 1:
            Problem(f"{name}: foot row {y} not uniform")
            break
    # Legibility: white captions on the header (large: button captions at rows 28-110 and the
    # system buttons at 1-21; small: the caption at 10-30), black labels on the strip below
    # the drag band (large), white status text on the foot (large), black text on the centre.
    # Row 1 is a one-pixel highlight along the top edge, under no text.
    caption_rows = range(2, 111) if large else range(2, 38)
    worst = min(Contrast(WHITE, Px(first * s, y * s)) for y in caption_rows)
    if worst < 4.5:
        Problem(f"{name}: white on the header reaches only {worst:.2f}:1")
    if large:
        worst = min(Contrast(BLACK, Px(first * s, y * s)) for y in range(112, 130))
        if worst < 7:
            Problem(f"{name}: black on the strip under the header reaches only {worst:.2f}:1")
        worst = min(Contrast(WHITE, Px(100 * s, y * s)) for y in range(H - 30, H))
        if worst < 4.5:
            Problem(f"{name}: white on the foot reaches only {worst:.2f}:1")
    if Contrast(BLACK, next(iter(centre))) < 7:
        Problem(f"{name}: black on the centre is too weak")


def main():
    art = os.path.join(sys.argv[1], "resources", "art")
    for base, large in (("face-en", True), ("face-cn", True), ("face-frm", False)):
        for suffix, s in (("", 1), ("@2x", 2)):
            name = base + suffix + ".png"
            width, height, rows = ReadPng(os.path.join(art, name))
            expected = (300, 200) if large else (100, 100)
            if (width, height) != (expected[0] * s, expected[1] * s):
                Problem(f"{name}: {width} x {height}")
                continue
            CheckFace(name, rows, width, height, s, large)

    # The two large faces differ only in the subtitle under the wordmark, inside the logo area
    # and clear of the version text the program paints at (90,90).
    _, _, en = ReadPng(os.path.join(art, "face-en.png"))
    _, _, cn = ReadPng(os.path.join(art, "face-cn.png"))
    differing = [(x, y) for y in range(200) for x in range(300) if en[y][x] != cn[y][x]]
    if not differing:
        Problem("face-en and face-cn are the same picture")
    elif not all(80 <= x < 265 and 62 <= y < 88 for x, y in differing):
        Problem("face-en and face-cn differ outside the subtitle "
                f"(e.g. at {next((x, y) for x, y in differing if not (80 <= x < 265 and 62 <= y < 88))})")

    for p in problems:
        print("FAIL:", p)
    if not problems:
        print("faces fit the skin's slices at 1x and 2x")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
