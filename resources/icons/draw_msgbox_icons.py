#!/usr/bin/env python3
"""Draws the message-box icons (host 144, framework 19026): a 32 x 32 amber
warning triangle with an exclamation mark, antialiased by supersampling.
Plain Python, no imaging library."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(HERE))
import drawing  # noqa: E402

SIZE = 32
S = 4  # samples per pixel side


def inside_triangle(x, y, inset=0.0):
    # apex (16, 2.5), base from (1.5, 29.5) to (30.5, 29.5)
    top, bottom = 2.5 + inset * 2.2, 29.5 - inset
    if y < top or y > bottom:
        return False
    half = (y - 2.5) / 27.0 * 14.5 - inset * 1.1
    return abs(x - 16) <= half


def mark(x, y):
    bar = 14.6 <= x <= 17.4 and 10 <= y <= 21.5
    dot = (x - 16) ** 2 + (y - 25.2) ** 2 <= 1.7 ** 2
    return bar or dot


def colour_at(x, y):
    if not inside_triangle(x, y):
        return None
    if not inside_triangle(x, y, 1.6):
        return (150, 95, 0)           # dark rim
    if mark(x, y):
        return (30, 30, 30)
    t = (y - 2.5) / 27.0
    return (255, round(214 - 40 * t), round(60 - 40 * t))


def draw():
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0, 0, 0]
            hits = 0
            for j in range(S):
                for i in range(S):
                    c = colour_at(px + (i + 0.5) / S, py + (j + 0.5) / S)
                    if c:
                        hits += 1
                        for k in range(3):
                            acc[k] += c[k]
            if hits:
                row.append((acc[0] // hits, acc[1] // hits, acc[2] // hits, 255 * hits // (S * S)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


if __name__ == "__main__":
    rows = draw()
    for rel in ("host/144.png", "framework/19026.png"):
        path = os.path.join(HERE, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        drawing.write_png(path, SIZE, SIZE, rows)
