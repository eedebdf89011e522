#!/usr/bin/env python3
"""Draws the window's two images as Windows resource files: the 16 x 16 icon (a database drum
with a red stroke through it) and the 32 x 32 pointer of the analysis button (a magnifying glass,
hot spot at the centre of its lens). The same pictures as the Qt window draws.

make_images.py OUTDIR writes OUTDIR/dummy.ico and OUTDIR/analysis.cur."""
import math
import os
import struct
import sys

SAMPLES = 4  # per pixel and axis


def render(size, shapes):
    """shapes: (inside(x, y) -> bool, (r, g, b)) painted in order; returns rows of BGRA."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = None
                    for inside, rgb in shapes:
                        if inside(x, y):
                            colour = rgb
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if acc[3]:
                r, g, b = (acc[i] / acc[3] for i in range(3))
            else:
                r = g = b = 0
            row.append((int(b), int(g), int(r), int(round(alpha * 255))))
        rows.append(row)
    return rows


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def icon_shapes():
    edge, body, top, red = (20, 45, 80), (58, 110, 165), (120, 165, 215), (200, 30, 30)
    outer_body = lambda x, y: (2 <= x <= 14 and 4 <= y <= 12) or ellipse(8, 12, 6, 2.5)(x, y)
    inner_body = lambda x, y: (3 <= x <= 13 and 4 <= y <= 12) or ellipse(8, 12, 5, 1.5)(x, y)
    return [
        (outer_body, edge),
        (inner_body, body),
        (ellipse(8, 4, 6, 2.5), edge),
        (ellipse(8, 4, 5, 1.5), top),
        (lambda x, y: segment_distance(x, y, 3, 14, 14, 3) <= 1.1, red),
    ]


def cursor_shapes():
    white, black, lens = (255, 255, 255), (0, 0, 0), (190, 225, 255)
    ring = lambda r0, r1: (lambda x, y: r0 <= math.hypot(x - 12, y - 12) <= r1)
    return [
        (lambda x, y: segment_distance(x, y, 19, 19, 28, 28) <= 3.5, white),
        (lambda x, y: segment_distance(x, y, 19, 19, 28, 28) <= 2.0, black),
        (ring(5.5, 10.5), white),
        (lambda x, y: math.hypot(x - 12, y - 12) < 6.8, lens),
        (ring(6.8, 9.2), black),
    ]


def image_entry(rows, size):
    """A 32-bit DIB (bottom-up, doubled height) with its AND mask, as .ico and .cur hold it."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes(p) for row in reversed(rows) for p in row)
    stride = ((size + 31) // 32) * 4
    mask = b''
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def write(path, kind, size, rows, hotspot=(0, 0)):
    data = image_entry(rows, size)
    planes_or_x, bits_or_y = (1, 32) if kind == 1 else hotspot
    directory = struct.pack('<HHH', 0, kind, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, planes_or_x, bits_or_y, len(data), 22)
    with open(path, 'wb') as f:
        f.write(directory + entry + data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, 'dummy.ico'), 1, 16, render(16, icon_shapes()))
    write(os.path.join(out, 'analysis.cur'), 2, 32, render(32, cursor_shapes()), (12, 12))


if __name__ == '__main__':
    main()
