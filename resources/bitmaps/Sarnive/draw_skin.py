#!/usr/bin/env python3
"""Draws the skin of the offline page (bitmap 22001, 630 x 479, 24 bits per
pixel, the pixel size of dialog 22000): the light grey of the captions with
a sunken border and a soft band behind the two buttons at the foot. Plain
Python, no imaging library. Writes 22001.png next to this script.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 630, 479
GREY = (220, 220, 220)
SHADOW = (160, 160, 160)
DARK = (105, 105, 105)
LIGHT = (255, 255, 255)
BAND = (205, 212, 222)
BAND_TOP, BAND_BOTTOM = 420, 470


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
    if x == 0 or y == 0:
        return SHADOW
    if x == WIDTH - 1 or y == HEIGHT - 1:
        return LIGHT
    if x == 1 or y == 1:
        return DARK
    if x == WIDTH - 2 or y == HEIGHT - 2:
        return GREY
    if BAND_TOP <= y <= BAND_BOTTOM and 8 <= x < WIDTH - 8:
        edge = min(y - BAND_TOP, BAND_BOTTOM - y, x - 8, WIDTH - 9 - x)
        t = min(1.0, edge / 12.0)
        return tuple(round(g + (b - g) * t) for g, b in zip(GREY, BAND))
    return GREY


def main():
    rows = [[pixel(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    write_png(os.path.join(HERE, "22001.png"), WIDTH, HEIGHT, rows)


if __name__ == "__main__":
    main()
