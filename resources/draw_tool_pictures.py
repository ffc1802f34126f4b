#!/usr/bin/env python3
"""Draws the pictures of the three tools: the program icons (128), the
fixture switch's channel icons (129 off, 130 on) and the backgrounds
(bitmap 131: the calculator's stretched, the switch's tiled).
Run from this folder: python3 draw_tool_pictures.py"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawing  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def out(kind, module, name):
    folder = os.path.join(HERE, kind, module)
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def disc_icon(size, ring, fill, mark=None):
    rows = []
    c = (size - 1) / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= size / 2.0 - 2:
                px = fill + (255,)
                if mark and mark(x, y):
                    px = (255, 255, 255, 255)
            elif d <= size / 2.0 - 0.5:
                px = ring + (255,)
            else:
                px = (0, 0, 0, 0)
            row.append(px)
        rows.append(row)
    return rows


def gradient(width, height, top, bottom):
    rows = []
    for y in range(height):
        t = y / max(1, height - 1)
        px = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        rows.append([px] * width)
    return rows


def main():
    # Program icons: a float tube, a gauge, a switch.
    tube = lambda x, y: 13 <= x <= 18 and 6 <= y <= 25 and not (15 <= x <= 16 and 9 <= y <= 22)
    gauge = lambda x, y: (abs(x - y) <= 1 and 8 <= x <= 16) or (15 <= x <= 16 and 15 <= y <= 16)
    switch = lambda x, y: (8 <= x <= 23 and 14 <= y <= 17) or (20 <= x <= 23 and 10 <= y <= 21)
    for module, fill, mark in (("Wendrik_CS", (40, 110, 190), tube),
                               ("Trelvoy", (30, 140, 90), gauge),
                               ("Quorvane", (170, 80, 40), switch)):
        drawing.write_png(out("icons", module, "128.png"), 32, 32, disc_icon(32, (30, 30, 30), fill, mark))
    # Channel icons: a grey lamp (not selected) and a lit green one.
    drawing.write_png(out("icons", "Quorvane", "129.png"), 16, 16, disc_icon(16, (80, 80, 80), (150, 150, 150)))
    drawing.write_png(out("icons", "Quorvane", "130.png"), 16, 16, disc_icon(16, (20, 90, 20), (40, 220, 60)))
    # Backgrounds: the calculator's is stretched over its client area, the
    # switch's tiled from the top-left corner.
    drawing.write_png(out("bitmaps", "Wendrik_CS", "131.png"), 64, 64,
                      gradient(64, 64, (232, 236, 244), (204, 212, 228)))
    tile = []
    for y in range(24):
        tile.append([(214, 222, 232) if (x + y) % 12 < 6 else (224, 230, 238) for x in range(24)])
    drawing.write_png(out("bitmaps", "Quorvane", "131.png"), 24, 24, tile)


if __name__ == "__main__":
    main()
