#!/usr/bin/env python3
"""Draws the skin of the offline page (bitmap 22001, 630 x 479, 24 bits per
pixel, the pixel size of dialog 22000): the light grey of the captions with
a sunken border and a soft band behind the two buttons at the foot. Plain
Python, no imaging library. Writes 22001.png next to this script.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(HERE)))
import drawing  # noqa: E402

WIDTH, HEIGHT = 630, 479
BAND = (205, 212, 222)
BAND_TOP, BAND_BOTTOM = 420, 470


def inner(x, y):
    if BAND_TOP <= y <= BAND_BOTTOM and 8 <= x < WIDTH - 8:
        edge = min(y - BAND_TOP, BAND_BOTTOM - y, x - 8, WIDTH - 9 - x)
        return drawing.mix(drawing.GREY, BAND, min(1.0, edge / 12.0))
    return drawing.GREY


def main():
    drawing.draw_skin(os.path.join(HERE, "22001.png"), WIDTH, HEIGHT, inner)


if __name__ == "__main__":
    main()
