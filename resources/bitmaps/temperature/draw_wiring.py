#!/usr/bin/env python3
"""Draws the wiring picture of the maker's calibration page, 19078, 150 x 150,
24 bits per pixel: the transmitter's three input terminals on the left, the
calibration resistor on the right, one wire from terminal 1 to the
resistor's upper end and two from terminals 2 and 3 to its lower end (the
three-wire connection). Plain Python, no imaging library. Writes 19078.png
next to this script.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(HERE)))
import drawing  # noqa: E402

SIZE = 150
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (200, 30, 30)
BLUE = (30, 60, 190)
BODY = (250, 250, 235)

# Digits and the letter R of a 3 x 5 pixel font, a row a string.
GLYPHS = {
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
    "R": ["110", "101", "110", "101", "101"],
}


class Canvas:
    def __init__(self):
        self.px = [[drawing.GREY for _ in range(SIZE)] for _ in range(SIZE)]

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(SIZE, y1)):
            for x in range(max(0, x0), min(SIZE, x1)):
                self.px[y][x] = colour

    def box(self, x0, y0, x1, y1, fill, edge=BLACK):
        self.rect(x0, y0, x1, y1, edge)
        self.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x < SIZE and 0 <= y < SIZE:
                    self.px[y][x] = colour

    def text(self, x, y, word, scale, colour=BLACK):
        for ch in word:
            for j, row in enumerate(GLYPHS[ch]):
                for i, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + i * scale, y + j * scale, x + (i + 1) * scale, y + (j + 1) * scale, colour)
            x += 4 * scale

    def wire(self, points, colour):
        """A 3-pixel wire through the points, each leg level or upright."""
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self.rect(min(ax, bx) - 1, min(ay, by) - 1, max(ax, bx) + 2, max(ay, by) + 2, colour)


def picture():
    c = Canvas()
    # The transmitter's terminal strip with terminals 1 to 3.
    c.box(10, 20, 46, 130, BODY)
    terminals = [(34, 40), (34, 75), (34, 110)]
    for n, (x, y) in enumerate(terminals, start=1):
        c.text(15, y - 5, str(n), 2)
        c.disc(x, y, 6, BLACK)
        c.disc(x, y, 4, (190, 190, 190))
        c.rect(x - 4, y, x + 5, y + 1, BLACK)
    # The resistor, upright, with its R.
    c.box(110, 55, 126, 95, WHITE)
    c.rect(112, 57, 124, 93, (120, 170, 220))
    c.text(130, 69, "R", 2)
    # Terminal 1 to the upper end; terminals 2 and 3 joined at the lower end.
    c.wire([(40, 40), (118, 40), (118, 55)], RED)
    c.wire([(40, 75), (90, 75), (90, 112), (118, 112), (118, 95)], BLUE)
    c.wire([(40, 110), (90, 110)], BLUE)
    c.disc(90, 111, 3, BLUE)
    return c.px


def main():
    drawing.write_png(os.path.join(HERE, "19078.png"), SIZE, SIZE, picture())


if __name__ == "__main__":
    main()
