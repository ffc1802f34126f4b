#!/usr/bin/env python3
"""Draws the two key pictures of the key test page, 40 x 40, 24 bits per
pixel: 19059 a key pressed down (a red lamp lit on a sunken key) and 19060
a key at rest (a grey raised key, lamp dark). Plain Python, no imaging
library. Writes 19059.png and 19060.png next to this script.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(HERE)))
import drawing  # noqa: E402

SIZE = 40


def key(pressed):
    lamp = (230, 40, 30) if pressed else (120, 60, 60)
    face = (180, 180, 180) if pressed else (235, 235, 235)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            r = math.hypot(x - SIZE / 2 + 0.5, y - SIZE / 2 + 0.5)
            if r < 7:
                c = lamp
            elif r < 16:
                c = face
            elif r < 18:
                # The rim: dark above-left when pressed in, light when raised.
                upper = (x + y) < SIZE
                c = drawing.DARK if upper == pressed else drawing.LIGHT
            else:
                c = drawing.GREY
            row.append(c)
        rows.append(row)
    return rows


def main():
    drawing.write_png(os.path.join(HERE, "19059.png"), SIZE, SIZE, key(True))
    drawing.write_png(os.path.join(HERE, "19060.png"), SIZE, SIZE, key(False))


if __name__ == "__main__":
    main()
