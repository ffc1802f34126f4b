#!/usr/bin/env python3
"""Draws the main window's pictures (background, placeholder panel, window
buttons, menu icons, program icon) as PNG files. Plain Python, no imaging
library: each picture is drawn at four times its size and averaged down, so
the edges are smooth. Run it from anywhere; it writes next to the resources.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True
sys.path.insert(0, RES)
import drawing  # noqa: E402


class Picture:
    """A picture drawn with coverage: shapes are functions of the point."""

    def __init__(self, width, height, background, samples=4):
        self.w, self.h, self.s = width, height, samples
        self.px = [[list(background) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, alpha):
        if 0 <= x < self.w and 0 <= y < self.h and alpha > 0:
            p = self.px[y][x]
            for i in range(3):
                p[i] = p[i] * (1 - alpha) + colour[i] * alpha
            if len(colour) > 3:
                p[3] = max(p[3], 255 * alpha) if p[3] < 255 else 255

    def shape(self, inside, colour, box=None, opacity=1.0):
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        s = self.s
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for j in range(s):
                    for i in range(s):
                        if inside(x + (i + 0.5) / s, y + (j + 0.5) / s):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, opacity * hits / (s * s))

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                p = self.px[y][x]
                p[0], p[1], p[2] = colour[:3]
                if len(colour) > 3:
                    p[3] = colour[3]

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
            self.rect(x0, y, x1, y + 1, c)

    def circle(self, cx, cy, r, colour, opacity=1.0):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                   (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), opacity)

    def rounded(self, x0, y0, x1, y1, r, colour, opacity=1.0):
        def inside(x, y):
            if x < x0 or x > x1 or y < y0 or y > y1:
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, colour, (x0 - 1, y0 - 1, x1 + 1, y1 + 1), opacity)

    def segment(self, ax, ay, bx, by, width, colour, opacity=1.0):
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy or 1

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            px, py = ax + t * dx, ay + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
        pad = width
        self.shape(inside, colour, (min(ax, bx) - pad, min(ay, by) - pad,
                                    max(ax, bx) + pad, max(ay, by) + pad), opacity)

    def polyline(self, points, width, colour, opacity=1.0):
        # One shape for the whole line, so joints are not drawn twice.
        segments = list(zip(points, points[1:]))
        r2 = (width / 2) ** 2

        def inside(x, y):
            for (ax, ay), (bx, by) in segments:
                dx, dy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ((dx * dx + dy * dy) or 1)))
                if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= r2:
                    return True
            return False
        xs = [q[0] for q in points]
        ys = [q[1] for q in points]
        self.shape(inside, colour, (min(xs) - width, min(ys) - width, max(xs) + width, max(ys) + width),
                   opacity)

    def save(self, path):
        rows = [[tuple(max(0, min(255, round(v))) for v in p) for p in row] for row in self.px]
        drawing.write_png(path, self.w, self.h, rows)


def wave(x0, y0, width, amplitude, periods, steps=48):
    return [(x0 + width * i / steps,
             y0 - amplitude * math.sin(2 * math.pi * periods * i / steps)) for i in range(steps + 1)]


def background():
    # 800 x 582: a light title band, the body, the bottom bar (from dialog
    # unit 335 on: 544 pixels).
    w, h = 800, 582
    p = Picture(w, h, (233, 238, 245, 255), samples=2)
    p.vgradient(0, 0, w, 58, (250, 252, 255), (214, 225, 240))
    p.rect(0, 58, w, 60, (150, 170, 200))
    p.vgradient(0, 60, w, 544, (238, 242, 248), (224, 231, 241))
    p.rect(0, 544, w, h, (221, 221, 221))
    p.rect(0, 543, w, 544, (180, 180, 180))
    # The program mark at the left of the title band.
    p.rounded(12, 10, 50, 48, 8, (40, 90, 160))
    p.polyline(wave(17, 29, 28, 7, 1.5), 3.2, (255, 255, 255))
    # A faint frame around the whole window.
    for x0, y0, x1, y1 in ((0, 0, w, 1), (0, h - 1, w, h), (0, 0, 1, h), (w - 1, 0, w, h)):
        p.rect(x0, y0, x1, y1, (120, 140, 170))
    p.save(os.path.join(RES, "bitmaps", "host", "130.png"))


def placeholder_panel():
    # Stretched over the whole panel, whatever its shape: a soft gradient and
    # a few faint waves near the bottom, nothing that looks wrong when drawn
    # taller or narrower.
    w, h = 216, 343
    p = Picture(w, h, (236, 240, 247, 255), samples=2)
    p.vgradient(0, 0, w, h, (244, 247, 251), (218, 227, 240))
    for i, y in enumerate((262, 284, 306)):
        p.polyline(wave(-8, y, w + 16, 6 - i, 1.25 + 0.25 * i), 2.0, (150, 172, 206), 0.35)
    p.save(os.path.join(RES, "bitmaps", "host", "132.png"))


GREEN = (0, 255, 0, 255)


def window_buttons():
    # The close (189) and minimise (188) bitmaps: green shows the button face.
    close = Picture(20, 20, GREEN)
    close.segment(5, 5, 15, 15, 2.4, (60, 60, 70))
    close.segment(15, 5, 5, 15, 2.4, (60, 60, 70))
    _hard_green(close)
    close.save(os.path.join(RES, "bitmaps", "host", "189.png"))
    minimise = Picture(20, 20, GREEN)
    minimise.segment(5, 14, 15, 14, 2.4, (60, 60, 70))
    _hard_green(minimise)
    minimise.save(os.path.join(RES, "bitmaps", "host", "188.png"))


def _hard_green(p):
    # A pixel is either the transparent green or a colour of the mark: mixed
    # edge pixels are pulled to the mark so no green fringe shows.
    for row in p.px:
        for c in row:
            if not (round(c[0]) == 0 and round(c[1]) == 255 and round(c[2]) == 0):
                c[0], c[1], c[2] = 60, 60, 70


def icons():
    clear = (0, 0, 0, 0)
    plain = Picture(16, 16, clear)
    plain.circle(8, 8, 4.2, (95, 120, 160, 255))
    plain.save(os.path.join(RES, "icons", "host", "141.png"))

    current = Picture(16, 16, clear)
    current.shape(lambda x, y: 4 <= x <= 13 and abs(y - 8) <= (13 - x) * 0.62, (215, 40, 40, 255))
    current.save(os.path.join(RES, "icons", "host", "142.png"))

    erase = Picture(16, 16, clear)
    erase.rounded(2, 3, 14, 13, 2, (250, 250, 250, 255))
    erase.rounded(2, 3, 14, 13, 2, (120, 120, 130, 255), 0.35)
    erase.rounded(3, 4, 13, 12, 1.5, (250, 250, 250, 255))
    erase.segment(5, 6, 11, 10, 1.8, (200, 40, 40, 255))
    erase.segment(11, 6, 5, 10, 1.8, (200, 40, 40, 255))
    erase.save(os.path.join(RES, "icons", "host", "168.png"))

    program = Picture(32, 32, clear)
    program.rounded(1, 1, 31, 31, 6, (40, 90, 160, 255))
    program.polyline(wave(5, 16, 22, 6, 1.5), 2.8, (255, 255, 255, 255))
    program.save(os.path.join(RES, "icons", "host", "128.png"))


def cursors():
    folder = os.path.join(RES, "cursors", "host")
    with open(os.path.join(folder, "161.cur"), "w") as f:
        f.write("arrow\n")
    with open(os.path.join(folder, "162.cur"), "w") as f:
        f.write("hand\n")


if __name__ == "__main__":
    background()
    placeholder_panel()
    window_buttons()
    icons()
    cursors()
