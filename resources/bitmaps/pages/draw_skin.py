#!/usr/bin/env python3
"""Draws the page skin (bitmap 19022, 596 x 452, 24 bits per pixel) that
every standard page stretches over its client area: the light grey of
the captions, a sunken border and a thin accent line at the foot. Plain
Python, no imaging library. Writes 19022.png next to this script.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(HERE)))
import drawing  # noqa: E402

WIDTH, HEIGHT = 596, 452
ACCENT = (70, 110, 160)


def inner(x, y):
    # Accent line near the foot, fading out towards both ends.
    if HEIGHT - 14 <= y <= HEIGHT - 13 and 12 <= x < WIDTH - 12:
        edge = min(x - 12, WIDTH - 13 - x)
        return drawing.mix(drawing.GREY, ACCENT, min(1.0, edge / 80.0))
    return drawing.GREY


def main():
    drawing.draw_skin(os.path.join(HERE, "19022.png"), WIDTH, HEIGHT, inner)


if __name__ == "__main__":
    main()
