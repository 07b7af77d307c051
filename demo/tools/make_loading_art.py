#!/usr/bin/env python3
"""Writes the loading screen's art (demo/loading/*.png): plain shapes in the demo's colours.

Only the standard library is used (drawkit.write_png writes the PNGs), so the art can be
remade anywhere: python3 demo/tools/make_loading_art.py
"""
import math
import os

from drawkit import hex_colour, mix, write_png

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "loading")
SUPER = 4  # samples per pixel side for smooth edges


def render(name, width, height, shade):
    """shade(x, y) -> (r, g, b, a) floats 0..1 at a point in pixel units (y down)."""
    rows = []
    n = SUPER * SUPER
    for y in range(height):
        row = bytearray()
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    r, g, b, a = shade(x + (sx + 0.5) / SUPER, y + (sy + 0.5) / SUPER)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / n
            if alpha > 0:
                colour = [c / acc[3] for c in acc[:3]]
            else:
                colour = [0.0, 0.0, 0.0]
            row += bytes(max(0, min(255, round(v * 255))) for v in colour + [alpha])
        rows.append(bytes(row))
    write_png(os.path.join(OUT, name + ".png"), width, height, rows)


def rounded_rect_inside(x, y, w, h, radius, inset=0.0):
    """True when (x, y) lies in the w x h rectangle with rounded corners, shrunk by inset."""
    r = radius - inset
    left, top, right, bottom = inset, inset, w - inset, h - inset
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and left <= x <= right and top <= y <= bottom


CLEAR = (0.0, 0.0, 0.0, 0.0)
GOLD = hex_colour("#f5c542")
GOLD_DARK = hex_colour("#b7791f")
RED = hex_colour("#d62f3a")


def background():
    top, bottom = hex_colour("#3b1466"), hex_colour("#0d1b3d")
    render("bg", 4, 480, lambda x, y: mix(top, bottom, y / 480))


def logo():
    size = 320
    c = size / 2
    star = []
    for i in range(10):  # a five-pointed star, point up
        angle = -math.pi / 2 + i * math.pi / 5
        radius = 92 if i % 2 == 0 else 38
        star.append((c + radius * math.cos(angle), c + radius * math.sin(angle)))

    def in_star(x, y):
        inside = False
        for i in range(len(star)):
            (x1, y1), (x2, y2) = star[i], star[i - 1]
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
        return inside

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > 150:
            return CLEAR
        if d > 136:
            return GOLD_DARK
        if d > 128:
            return hex_colour("#fff3c4")
        if in_star(x, y):
            return RED
        return mix(GOLD, GOLD_DARK, max(0.0, (y - 30) / 290) * 0.5)

    render("logo", size, size, shade)


def bar(name, width, height, colour_at, border=None):
    radius = height / 2

    def shade(x, y):
        if not rounded_rect_inside(x, y, width, height, radius):
            return CLEAR
        if border and not rounded_rect_inside(x, y, width, height, radius, 3):
            return border
        return colour_at(x, y)

    render(name, width, height, shade)


def waiting():
    size = 120
    c = size / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if not 38 <= d <= 54:
            return CLEAR
        # a ring with a gap, brightening towards its head (a spinner)
        turn = (math.atan2(y - c, x - c) + math.pi / 2) % (2 * math.pi) / (2 * math.pi)
        if turn > 0.8:
            return CLEAR
        return mix(hex_colour("#ffffff", 0.25), hex_colour("#ffffff"), turn / 0.8)

    render("waiting", size, size, shade)


def panel():
    w, h = 840, 520
    body, edge = hex_colour("#251a4d"), hex_colour("#f5c542")

    def shade(x, y):
        if not rounded_rect_inside(x, y, w, h, 36):
            return CLEAR
        if not rounded_rect_inside(x, y, w, h, 36, 6):
            return edge
        return mix(hex_colour("#3a2a73"), body, y / h)

    render("panel", w, h, shade)


def button_confirm():
    w, h = 360, 120
    top, bottom = hex_colour("#48c774"), hex_colour("#1f8a4c")
    bar("btn_confirm", w, h, lambda x, y: mix(top, bottom, y / h), border=hex_colour("#0f5130"))


def button_close():
    size = 96
    c = size / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > 46:
            return CLEAR
        if d > 40:
            return hex_colour("#ffffff")
        # an X: distance to either diagonal
        u, v = x - c, y - c
        if max(abs(u), abs(v)) < 20 and min(abs(u - v), abs(u + v)) / math.sqrt(2) < 5:
            return hex_colour("#ffffff")
        return RED

    render("btn_close", size, size, shade)


def dimmer():
    render("dimmer", 4, 4, lambda x, y: (0.0, 0.0, 0.0, 0.6))


def main():
    os.makedirs(OUT, exist_ok=True)
    background()
    logo()
    bar("bar_bg", 800, 48, lambda x, y: hex_colour("#1b1233"), border=hex_colour("#7a5cc4"))
    bar("bar_fill", 800, 48, lambda x, y: mix(GOLD, GOLD_DARK, y / 48))
    waiting()
    panel()
    button_confirm()
    button_close()
    dimmer()


if __name__ == "__main__":
    main()
