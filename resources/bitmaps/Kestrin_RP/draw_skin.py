#!/usr/bin/env python3
"""Draws the page skin (bitmap 19022, 596 x 452, 24 bits per pixel) that
every page of the plug-in stretches over its client area: the light grey of
the captions, a sunken border and a thin accent line at the foot. Plain
Python, no imaging library. Writes 19022.png next to this script.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 596, 452
GREY = (220, 220, 220)
SHADOW = (160, 160, 160)
DARK = (105, 105, 105)
LIGHT = (255, 255, 255)
ACCENT = (70, 110, 160)


def write_png(path, width, height, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def pixel(x, y):
    # Sunken border: dark then shadow on the top and left, light on the
    # bottom and right.
    if x == 0 or y == 0:
        return SHADOW
    if x == WIDTH - 1 or y == HEIGHT - 1:
        return LIGHT
    if x == 1 or y == 1:
        return DARK
    if x == WIDTH - 2 or y == HEIGHT - 2:
        return GREY
    # Accent line near the foot, fading out towards both ends.
    if HEIGHT - 14 <= y <= HEIGHT - 13 and 12 <= x < WIDTH - 12:
        edge = min(x - 12, WIDTH - 13 - x)
        t = min(1.0, edge / 80.0)
        return tuple(round(g + (a - g) * t) for g, a in zip(GREY, ACCENT))
    return GREY


def main():
    rows = [[pixel(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    write_png(os.path.join(HERE, "19022.png"), WIDTH, HEIGHT, rows)


if __name__ == "__main__":
    main()
