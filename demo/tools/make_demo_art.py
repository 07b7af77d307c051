#!/usr/bin/env python3
"""Writes the demo game's pictures (demo/art/<area>/<name>.png) in one casino look: deep
purple and navy grounds, gold edges, glossy highlights.

Only the standard library is used (drawkit draws and writes the PNGs), and nothing is random,
so every run writes the same bytes:
    python3 demo/tools/make_demo_art.py [--out FOLDER] [--jobs N] [NAME ...]
FOLDER defaults to demo/art; NAMEs ("slot/sym_3", "lobby") limit the run to those pictures.
"""
import argparse
import math
import multiprocessing
import os
import sys

from drawkit import (Canvas, circle, clamp01, ellipse, gradient, grow, hex_colour, inner_band, intersect, mix,
                     moved, outline, polygon, radial, rotated, rounded_box, segment, star, star_points,
                     subtract, union, vertical, with_alpha)
from glyphs import text_shapes

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art")

WHITE = hex_colour("#ffffff")
BLACK = hex_colour("#000000")
GOLD_LIGHT = hex_colour("#fff1b0")
GOLD = hex_colour("#f5c542")
GOLD_DARK = hex_colour("#a8661b")
INK = hex_colour("#1a0b2e")  # outlines
RED = hex_colour("#e0313f")
RED_DARK = hex_colour("#7d0f1d")


def gold_paint(y0, y1):
    return gradient([(0.0, GOLD_LIGHT), (0.45, GOLD), (1.0, GOLD_DARK)], 0, y0, 0, y1)


def shadow(c, shape, dy=5, blur=10, alpha=0.45):
    c.draw(moved(shape, 0, dy), BLACK, feather=blur, opacity=alpha)


def gloss(c, shape, x0, y0, x1, y1, alpha=0.35):
    """A white sheen over the upper part of shape, fading downwards."""
    band = intersect(shape, rounded_box(x0, y0, x1, y1, (y1 - y0) / 2))
    c.draw(band, vertical(with_alpha(WHITE, alpha), with_alpha(WHITE, 0.0), y0, y1))


def sphere(c, cx, cy, r, light, base, dark, rim=None):
    """A glossy ball lit from the upper left."""
    ball = circle(cx, cy, r)
    c.draw(ball, radial([(0.0, light), (0.55, base), (1.0, dark)], cx - r * 0.35, cy - r * 0.4, r * 1.45))
    if rim:
        c.draw(inner_band(ball, max(1.5, r * 0.08)), rim)
    c.draw(ellipse(cx - r * 0.3, cy - r * 0.45, r * 0.42, r * 0.24), with_alpha(WHITE, 0.55), feather=max(1.0, r * 0.12))


def sparkle(c, cx, cy, size, colour=WHITE, alpha=1.0):
    """A four-pointed twinkle with a soft halo."""
    c.draw(circle(cx, cy, size * 0.9), with_alpha(colour, 0.25 * alpha), feather=size)
    c.draw(star(cx, cy, size, size * 0.18, points=4), with_alpha(colour, alpha))


def lcg(seed):
    """A fixed pseudo-random sequence in 0..1 (the same on every machine)."""
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state / 0x7FFFFFFF


def text(c, words, cx, top, height, stroke, fill, edge=INK, edge_width=None, drop=True):
    shapes = text_shapes(words, cx, top, height, stroke)
    edge_width = stroke * 0.8 if edge_width is None else edge_width
    if drop:
        for s in shapes:
            shadow(c, grow(s, edge_width), dy=max(2, height * 0.06), blur=max(2, height * 0.08), alpha=0.5)
    for s in shapes:
        c.draw(grow(s, edge_width), edge)
    for s in shapes:
        c.draw(s, fill)


# --- backgrounds --------------------------------------------------------------------------

def background(w, h, stops, glows, seed, sparkles=40, twinkle=GOLD_LIGHT):
    c = Canvas(w, h)
    line = gradient(stops, 0, 0, 0, h)
    c.fill_rows(lambda y: line(0, y))
    for gx, gy, gr, colour, alpha in glows:
        c.draw(circle(gx, gy, gr), radial([(0.0, with_alpha(colour, alpha)), (1.0, with_alpha(colour, 0.0))], gx, gy, gr))
    rnd = lcg(seed)
    for _ in range(sparkles):
        x, y, s, a = next(rnd) * w, next(rnd) * h, 5 + next(rnd) * 12, 0.25 + next(rnd) * 0.5
        sparkle(c, x, y, s, twinkle, a)
    return c


def lobby_bg(w, h):
    c = background(w, h, [(0.0, hex_colour("#3d1470")), (0.5, hex_colour("#1c0e45")), (1.0, hex_colour("#070d26"))],
                   [(540, 260, 620, hex_colour("#b44cff"), 0.35), (140, 1500, 420, hex_colour("#2a6cff"), 0.22),
                    (960, 1200, 380, hex_colour("#ff3d8b"), 0.16)], seed=7, sparkles=60)
    # a gold floor line and a soft stage at the bottom
    c.draw(rounded_box(-20, 1780, w + 20, 1786, 3), with_alpha(GOLD, 0.55))
    return c


def slot_bg(w, h):
    return background(w, h, [(0.0, hex_colour("#5c0b2b")), (0.55, hex_colour("#2a0620")), (1.0, hex_colour("#0d0312"))],
                      [(540, 700, 640, hex_colour("#ff4d6d"), 0.28), (540, 1650, 500, hex_colour("#ffb703"), 0.12)],
                      seed=11, sparkles=50)


def plinko_bg(w, h):
    return background(w, h, [(0.0, hex_colour("#0b3b5c")), (0.6, hex_colour("#0a1d3d")), (1.0, hex_colour("#050b1f"))],
                      [(540, 300, 600, hex_colour("#3fd0ff"), 0.28), (540, 1700, 520, hex_colour("#8a5cff"), 0.2)],
                      seed=13, sparkles=45, twinkle=hex_colour("#bfefff"))


def keno_bg(w, h):
    return background(w, h, [(0.0, hex_colour("#0c4a3a")), (0.6, hex_colour("#0a2a30")), (1.0, hex_colour("#04111a"))],
                      [(540, 500, 620, hex_colour("#39e6a0"), 0.22), (900, 1500, 420, hex_colour("#f5c542"), 0.12)],
                      seed=17, sparkles=45)


def wheel_bg(w, h):
    c = Canvas(w, h)
    line = gradient([(0.0, hex_colour("#4a1160")), (0.55, hex_colour("#240a3d")), (1.0, hex_colour("#0b0520"))], 0, 0, 0, h)
    c.fill_rows(lambda y: line(0, y))
    cx, cy = w / 2, 960
    # sun rays behind the wheel: alternating light wedges, fading outwards
    reach = 1000

    def rays(x, y):
        a = math.atan2(y - cy, x - cx)
        on = 0.5 + 0.5 * math.cos(a * 16)
        fade = max(0.0, 1.0 - math.hypot(x - cx, y - cy) / reach)
        return (1.0, 0.8, 0.45, 0.16 * on * fade)

    c.draw(circle(cx, cy, reach), rays)
    c.draw(circle(cx, cy, 560), radial([(0.0, with_alpha(hex_colour("#ffb347"), 0.35)), (1.0, with_alpha(hex_colour("#ffb347"), 0.0))], cx, cy, 560))
    rnd = lcg(19)
    for _ in range(40):
        sparkle(c, next(rnd) * w, next(rnd) * h, 5 + next(rnd) * 12, GOLD_LIGHT, 0.25 + next(rnd) * 0.5)
    return c


# --- common -------------------------------------------------------------------------------

def coin(w, h):
    c = Canvas(w, h)
    cx, cy, r = w / 2, h / 2, w / 2 - 4
    disc = circle(cx, cy, r)
    shadow(c, disc, dy=2, blur=4, alpha=0.4)
    c.draw(disc, gradient([(0.0, GOLD_LIGHT), (0.5, GOLD), (1.0, GOLD_DARK)], cx - r, cy - r, cx + r, cy + r))
    c.draw(inner_band(disc, 3), hex_colour("#8a4f12"))
    inner = circle(cx, cy, r * 0.74)
    c.draw(inner, gradient([(0.0, GOLD_DARK), (0.5, GOLD), (1.0, GOLD_LIGHT)], cx - r, cy - r, cx + r, cy + r))
    c.draw(outline(inner, 2), with_alpha(hex_colour("#8a4f12"), 0.8))
    emblem = star(cx, cy + 1, r * 0.52, r * 0.22)
    c.draw(moved(grow(emblem, 1.5), 1, 2), with_alpha(hex_colour("#7a430e"), 0.8))
    c.draw(grow(emblem, 1.5), gold_paint(cy - r * 0.5, cy + r * 0.5))
    c.draw(ellipse(cx - r * 0.3, cy - r * 0.5, r * 0.38, r * 0.16), with_alpha(WHITE, 0.55), feather=4)
    return c


def button(w, h, top, bottom, edge):
    """A pill-cornered button; the middle is the same in every column (it stretches as a
    9-slice with 48 px borders)."""
    c = Canvas(w, h)
    body = rounded_box(4, 4, w - 4, h - 10, 40)
    c.draw(moved(body, 0, 6), edge)  # the button's thickness
    c.draw(body, vertical(top, bottom, 4, h - 10))
    c.draw(inner_band(body, 4), edge)
    gloss(c, grow(body, -6), 14, 10, w - 14, h * 0.46, 0.4)
    return c


def btn_green(w, h):
    return button(w, h, hex_colour("#6ee787"), hex_colour("#1f9a4a"), hex_colour("#0d5a2a"))


def btn_red(w, h):
    return button(w, h, hex_colour("#ff7a7a"), hex_colour("#c81e32"), hex_colour("#6e0c1a"))


def btn_grey(w, h):
    return button(w, h, hex_colour("#c9ccd6"), hex_colour("#6b7080"), hex_colour("#363a47"))


def panel(w, h):
    c = Canvas(w, h)
    body = rounded_box(6, 6, w - 6, h - 6, 40)
    c.draw(body, vertical(hex_colour("#3a2170"), hex_colour("#1c1040"), 6, h - 6))
    c.draw(inner_band(body, 6), gold_paint(0, h))  # 9-slice: the border stays in the 48 px edges
    c.draw(inner_band(grow(body, -12), 2), with_alpha(GOLD, 0.45))
    return c


def round_button(w, h):
    c = Canvas(w, h)
    cx, cy, r = w / 2, h / 2 - 2, w / 2 - 8
    disc = circle(cx, cy, r)
    shadow(c, disc, dy=4, blur=8)
    c.draw(disc, vertical(hex_colour("#6a3fc4"), hex_colour("#2c1566"), cy - r, cy + r))
    c.draw(inner_band(disc, 5), gold_paint(cy - r, cy + r))
    return c, cx, cy, r


def btn_back(w, h):
    c, cx, cy, r = round_button(w, h)
    arrow = union(polygon([(cx - 30, cy), (cx - 4, cy - 26), (cx - 4, cy + 26)]),
                  rounded_box(cx - 10, cy - 9, cx + 30, cy + 9, 4))
    c.draw(moved(grow(arrow, 2), 0, 2), with_alpha(INK, 0.5))
    c.draw(grow(arrow, 2), WHITE)
    gloss(c, circle(cx, cy, r - 6), cx - r, cy - r, cx + r, cy, 0.25)
    return c


def white(w, h):
    c = Canvas(w, h)
    c.fill_rows(lambda y: WHITE)
    return c


def bar_bg(w, h):
    c = Canvas(w, h)
    track = rounded_box(1, 1, w - 1, h - 1, (h - 2) / 2)
    c.draw(track, vertical(hex_colour("#0d0720"), hex_colour("#2a1a52"), 0, h))
    c.draw(inner_band(track, 3), hex_colour("#8a6ad8"))
    return c


def bar_fill(w, h):
    c = Canvas(w, h)
    track = rounded_box(1, 1, w - 1, h - 1, (h - 2) / 2)
    c.draw(track, gradient([(0.0, GOLD_LIGHT), (0.5, GOLD), (1.0, GOLD_DARK)], 0, 0, 0, h))
    gloss(c, track, 10, 4, w - 10, h * 0.45, 0.45)
    return c


# --- lobby --------------------------------------------------------------------------------

def tile(w, h, top, bottom, icon):
    """A game tile: a coloured card with a gold frame; the lower fifth stays calm for the
    game's name (a label)."""
    c = Canvas(w, h)
    card = rounded_box(10, 8, w - 10, h - 14, 48)
    shadow(c, card, dy=8, blur=16, alpha=0.5)
    c.draw(card, vertical(top, bottom, 8, h - 14))
    c.draw(circle(w / 2, h * 0.4, w * 0.42), radial([(0.0, with_alpha(WHITE, 0.28)), (1.0, with_alpha(WHITE, 0.0))], w / 2, h * 0.4, w * 0.42))
    name_band = intersect(card, rounded_box(0, h - 112, w, h, 0))
    c.draw(name_band, with_alpha(BLACK, 0.32))
    icon(c, w / 2, h * 0.40)
    c.draw(inner_band(card, 8), gold_paint(0, h))
    c.draw(inner_band(grow(card, -10), 2), with_alpha(GOLD_LIGHT, 0.6))
    gloss(c, grow(card, -10), 20, 18, w - 20, h * 0.3, 0.18)
    return c


def draw_seven(c, cx, cy, s, fill=None):
    """A slot machine seven about 2*s high centred on (cx, cy)."""
    pts = [(-0.62, -0.9), (0.66, -0.9), (0.66, -0.62), (0.04, 0.92), (-0.4, 0.92), (0.16, -0.5), (-0.62, -0.5)]
    seven = grow(polygon([(cx + x * s, cy + y * s) for x, y in pts]), s * 0.06)
    shadow(c, grow(seven, s * 0.1), dy=s * 0.06, blur=s * 0.1, alpha=0.45)
    c.draw(grow(seven, s * 0.1), INK)
    c.draw(seven, fill or gradient([(0.0, hex_colour("#ff8a8a")), (0.5, RED), (1.0, RED_DARK)], 0, cy - s, 0, cy + s))
    c.draw(inner_band(seven, max(2, s * 0.05)), with_alpha(GOLD_LIGHT, 0.9))
    c.draw(intersect(grow(seven, -s * 0.06), ellipse(cx - s * 0.1, cy - s * 0.78, s * 0.8, s * 0.14)), with_alpha(WHITE, 0.45))


def icon_slot(c, cx, cy):
    reel = rounded_box(cx - 170, cy - 80, cx + 170, cy + 80, 24)
    c.draw(grow(reel, 8), gold_paint(cy - 88, cy + 88))
    c.draw(reel, vertical(WHITE, hex_colour("#d9d4e8"), cy - 80, cy + 80))
    for i in (-1, 1):
        c.draw(rounded_box(cx + i * 56 - 2, cy - 80, cx + i * 56 + 2, cy + 80, 1), with_alpha(INK, 0.35))
    for i in (-1, 0, 1):
        draw_seven(c, cx + i * 112, cy, 46)
    gloss(c, reel, cx - 165, cy - 76, cx + 165, cy - 10, 0.3)


def icon_plinko(c, cx, cy):
    for row in range(5):
        for k in range(row + 1):
            x = cx + (k - row / 2) * 62
            y = cy - 115 + row * 50
            sphere(c, x, y, 9, WHITE, hex_colour("#a9d8ff"), hex_colour("#3a6ea5"))
    sphere(c, cx + 31, cy - 140 + 2 * 50 - 25, 22, hex_colour("#ffd1e0"), hex_colour("#ff3d8b"), hex_colour("#8a0f45"))
    for k in range(6):
        x = cx + (k - 2.5) * 62
        colour = [hex_colour("#ff4d6d"), hex_colour("#ffb703"), hex_colour("#39e6a0")][min(k, 5 - k)]
        box = rounded_box(x - 27, cy + 130, x + 27, cy + 166, 8)
        c.draw(box, vertical(mix(colour, WHITE, 0.35), colour, cy + 130, cy + 166))
        c.draw(inner_band(box, 2), with_alpha(INK, 0.5))


def icon_keno(c, cx, cy):
    for row in range(4):
        for col in range(4):
            x, y = cx + (col - 1.5) * 76, cy + (row - 1.5) * 76
            box = rounded_box(x - 32, y - 32, x + 32, y + 32, 12)
            picked = (row * 4 + col) in (1, 6, 8, 11, 13)
            if picked:
                c.draw(box, vertical(GOLD_LIGHT, GOLD_DARK, y - 32, y + 32))
                sphere(c, x, y, 20, WHITE, hex_colour("#ff6b6b"), RED_DARK)
            else:
                c.draw(box, vertical(hex_colour("#1d6b5a"), hex_colour("#0b3a33"), y - 32, y + 32))
            c.draw(inner_band(box, 2.5), with_alpha(WHITE, 0.55))


def draw_wheel(c, cx, cy, radius, colours, rim_width, bulbs):
    """A wheel of len(colours) segments clockwise from the top, a gold rim with bulbs, a hub."""
    n = len(colours)
    inner = radius - rim_width
    c.draw(circle(cx, cy, radius), BLACK, feather=radius * 0.08, opacity=0.5)
    c.draw(circle(cx, cy, radius), gradient([(0.0, GOLD_LIGHT), (0.5, GOLD), (1.0, GOLD_DARK)], cx - radius, cy - radius, cx + radius, cy + radius))
    c.draw(inner_band(circle(cx, cy, radius), max(2, radius * 0.012)), GOLD_DARK)
    span = 2 * math.pi / n
    line_half = max(1.5, radius * 0.006)

    def segments(x, y):
        dx, dy = x - cx, y - cy
        a = (math.atan2(dx, -dy)) % (2 * math.pi)  # 0 at the top, growing clockwise
        k = int(a / span) % n
        d = math.hypot(dx, dy)
        base = colours[k]
        shade = mix(mix(base, WHITE, 0.25), mix(base, BLACK, 0.3), d / inner)
        edge = min(a - k * span, (k + 1) * span - a) * d  # distance to the nearest divider
        t = clamp01((line_half + 0.5 - edge))
        return mix(shade, GOLD_LIGHT, t)

    c.draw(circle(cx, cy, inner), segments)
    c.draw(outline(circle(cx, cy, inner), max(2, radius * 0.01)), GOLD_DARK)
    for i in range(bulbs):
        a = -math.pi / 2 + (i + 0.5) * 2 * math.pi / bulbs
        bx, by = cx + (radius - rim_width / 2) * math.cos(a), cy + (radius - rim_width / 2) * math.sin(a)
        br = rim_width * 0.24
        c.draw(circle(bx, by, br * 2.2), with_alpha(GOLD_LIGHT, 0.5), feather=br * 2)
        sphere(c, bx, by, br, WHITE, hex_colour("#fff6c8"), hex_colour("#e8a33a"))
    hub = circle(cx, cy, radius * 0.13)
    shadow(c, hub, dy=radius * 0.01, blur=radius * 0.04)
    sphere(c, cx, cy, radius * 0.13, GOLD_LIGHT, GOLD, GOLD_DARK, rim=hex_colour("#7a430e"))
    c.draw(star(cx, cy, radius * 0.08, radius * 0.035), gradient([(0.0, hex_colour("#ff8a8a")), (1.0, RED_DARK)], 0, cy - radius * 0.08, 0, cy + radius * 0.08))


WHEEL_COLOURS = [hex_colour(h) for h in ("#e63946", "#f4a261", "#2a9d8f", "#8e44ad", "#f1c40f", "#3a86ff",
                                         "#e63946", "#f4a261", "#2a9d8f", "#8e44ad", "#f1c40f", "#3a86ff")]


def icon_wheel(c, cx, cy):
    draw_wheel(c, cx, cy + 10, 150, WHEEL_COLOURS[:8], 20, 16)
    draw_pointer(c, cx, cy - 165, 28)


def draw_pointer(c, cx, top, s):
    """A pointer pointing down, 2*s wide; its tip is about 3.4*s below top."""
    shape = grow(union(circle(cx, top + s, s), polygon([(cx - s * 0.86, top + s * 1.5), (cx + s * 0.86, top + s * 1.5), (cx, top + s * 3.3)])), s * 0.04)
    shadow(c, shape, dy=s * 0.12, blur=s * 0.2)
    c.draw(grow(shape, s * 0.12), gold_paint(top, top + s * 3.4))
    c.draw(shape, gradient([(0.0, hex_colour("#ff8a8a")), (0.5, RED), (1.0, RED_DARK)], cx - s, top, cx + s, top + s * 3))
    sphere(c, cx, top + s, s * 0.36, WHITE, GOLD_LIGHT, GOLD_DARK)
    c.draw(ellipse(cx - s * 0.35, top + s * 0.45, s * 0.35, s * 0.16), with_alpha(WHITE, 0.45), feather=max(1.0, s * 0.1))


def tile_slot(w, h):
    return tile(w, h, hex_colour("#e0314f"), hex_colour("#6e0c2a"), icon_slot)


def tile_plinko(w, h):
    return tile(w, h, hex_colour("#2a8cff"), hex_colour("#0b2a6e"), icon_plinko)


def tile_keno(w, h):
    return tile(w, h, hex_colour("#1fbf84"), hex_colour("#0a4a3a"), icon_keno)


def tile_wheel(w, h):
    return tile(w, h, hex_colour("#a24cf0"), hex_colour("#3a0f6e"), icon_wheel)


def btn_settings(w, h):
    c, cx, cy, r = round_button(w, h)
    teeth = [rotated(rounded_box(cx - 7, cy - 34, cx + 7, cy - 18, 3), cx, cy, i * math.pi / 4) for i in range(8)]
    gear = subtract(union(circle(cx, cy, 24), *teeth), circle(cx, cy, 10))
    c.draw(moved(gear, 0, 2), with_alpha(INK, 0.5))
    c.draw(gear, vertical(WHITE, hex_colour("#c9c2e0"), cy - 34, cy + 34))
    gloss(c, circle(cx, cy, r - 6), cx - r, cy - r, cx + r, cy, 0.25)
    return c


def flag(w, h, paint_field):
    c = Canvas(w, h)
    card = rounded_box(3, 3, w - 3, h - 5, 10)
    shadow(c, card, dy=2, blur=4)
    field = Canvas(w, h)
    paint_field(field, w, h)
    # the field, clipped to the card
    c.draw(card, lambda x, y: field_colour(field, x, y))
    c.draw(inner_band(card, 2), with_alpha(INK, 0.45))
    gloss(c, card, 6, 5, w - 6, h * 0.45, 0.25)
    return c


def field_colour(canvas, x, y):
    i = (int(y) * canvas.width + int(x)) * 4
    a = canvas.px[i + 3]
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return (canvas.px[i] / a, canvas.px[i + 1] / a, canvas.px[i + 2] / a, 1.0)


def flag_en(w, h):
    blue, red = hex_colour("#012169"), hex_colour("#c8102e")

    def paint(f, w, h):
        f.fill_rows(lambda y: blue)
        f.draw(segment(0, 0, w, h, h * 0.1), WHITE)
        f.draw(segment(0, h, w, 0, h * 0.1), WHITE)
        f.draw(segment(0, 0, w, h, h * 0.035), red)
        f.draw(segment(0, h, w, 0, h * 0.035), red)
        f.draw(rounded_box(w / 2 - h * 0.17, -1, w / 2 + h * 0.17, h + 1, 0), WHITE)
        f.draw(rounded_box(-1, h / 2 - h * 0.17, w + 1, h / 2 + h * 0.17, 0), WHITE)
        f.draw(rounded_box(w / 2 - h * 0.1, -1, w / 2 + h * 0.1, h + 1, 0), red)
        f.draw(rounded_box(-1, h / 2 - h * 0.1, w + 1, h / 2 + h * 0.1, 0), red)

    return flag(w, h, paint)


def flag_pt(w, h):
    green, red, yellow = hex_colour("#046a38"), hex_colour("#da291c"), hex_colour("#ffe000")

    def paint(f, w, h):
        f.fill_rows(lambda y: red)
        f.draw(rounded_box(-1, -1, w * 0.4, h + 1, 0), green)
        cx, cy, r = w * 0.4, h / 2, h * 0.24
        f.draw(outline(circle(cx, cy, r), h * 0.06), yellow)
        f.draw(outline(ellipse(cx, cy, r, r * 0.4), h * 0.025), yellow)
        shield = rounded_box(cx - r * 0.5, cy - r * 0.6, cx + r * 0.5, cy + r * 0.6, r * 0.35)
        f.draw(shield, WHITE)
        f.draw(inner_band(shield, h * 0.04), red)
        for dx, dy in ((0, -0.25), (0, 0.1), (-0.22, -0.07), (0.22, -0.07), (0, 0.32)):
            f.draw(circle(cx + dx * r, cy + dy * r, r * 0.08), hex_colour("#003399"))

    return flag(w, h, paint)


def toggle(w, h, on):
    c = Canvas(w, h)
    track = rounded_box(4, 6, w - 4, h - 6, (h - 12) / 2)
    if on:
        c.draw(track, vertical(hex_colour("#1f9a4a"), hex_colour("#6ee787"), 6, h - 6))
    else:
        c.draw(track, vertical(hex_colour("#2a2540"), hex_colour("#5a5570"), 6, h - 6))
    c.draw(inner_band(track, 3), with_alpha(INK, 0.6))
    kr = (h - 12) / 2 - 5
    kx = w - 4 - 5 - kr if on else 4 + 5 + kr
    knob = circle(kx, h / 2, kr)
    shadow(c, knob, dy=3, blur=5)
    sphere(c, kx, h / 2, kr, WHITE, hex_colour("#f2f0f7"), hex_colour("#b5b0c8"))
    return c


def toggle_on(w, h):
    return toggle(w, h, True)


def toggle_off(w, h):
    return toggle(w, h, False)


def logo(w, h):
    c = Canvas(w, h)
    plate = rounded_box(20, 30, w - 20, h - 34, 60)
    shadow(c, plate, dy=8, blur=16, alpha=0.55)
    c.draw(plate, vertical(hex_colour("#5a1fa0"), hex_colour("#1f0a4a"), 30, h - 34))
    c.draw(inner_band(plate, 8), gold_paint(30, h - 34))
    c.draw(inner_band(grow(plate, -12), 2), with_alpha(GOLD_LIGHT, 0.6))
    text(c, "ORVANE", w / 2, 58, 96, 11, gold_paint(50, 160), edge=hex_colour("#2a0a1e"), edge_width=7)
    text(c, "CASINO", w / 2, 166, 30, 4, WHITE, edge=hex_colour("#2a0a1e"), edge_width=3, drop=False)
    for x in (58, w - 58):
        sparkle(c, x, 120, 20, GOLD_LIGHT)
    gloss(c, grow(plate, -10), 40, 40, w - 40, 110, 0.2)
    return c


# --- slot ---------------------------------------------------------------------------------

def frame(w, h):
    """The reel window's frame: a gold border with light bulbs; the window is clear (the reels
    show through when the frame is drawn over them)."""
    c = Canvas(w, h)
    outer = rounded_box(6, 6, w - 6, h - 6, 56)
    window = rounded_box(44, 44, w - 44, h - 44, 24)
    body = subtract(outer, window)
    c.draw(subtract(grow(outer, 4), window), BLACK, feather=10, opacity=0.5)
    c.draw(body, gradient([(0.0, GOLD_LIGHT), (0.35, GOLD), (0.7, GOLD_DARK), (1.0, GOLD)], 0, 0, 0, h))
    c.draw(inner_band(outer, 4), hex_colour("#7a430e"))
    c.draw(outline(window, 4), hex_colour("#7a430e"))
    c.draw(subtract(window, grow(window, -18)), vertical(with_alpha(BLACK, 0.45), with_alpha(BLACK, 0.0), 44, 80), feather=1)
    bulbs_x, bulbs_y = 14, 8
    for i in range(bulbs_x):
        x = 60 + i * (w - 120) / (bulbs_x - 1)
        for y in (25, h - 25):
            sphere(c, x, y, 8, WHITE, hex_colour("#fff6c8"), hex_colour("#e8a33a"))
    for i in range(bulbs_y):
        y = 80 + i * (h - 160) / (bulbs_y - 1)
        for x in (25, w - 25):
            sphere(c, x, y, 8, WHITE, hex_colour("#fff6c8"), hex_colour("#e8a33a"))
    return c


def sym_cherry(w, h):
    c = Canvas(w, h)
    stem = hex_colour("#2f7d32")
    for shape in (segment(66, 112, 98, 36, 5), segment(120, 116, 100, 36, 5)):
        c.draw(grow(shape, 3), INK)
        c.draw(shape, stem)
    leaf = rotated(ellipse(122, 36, 28, 12), 122, 36, -0.45)
    c.draw(grow(leaf, 3), INK)
    c.draw(leaf, vertical(hex_colour("#8be07a"), hex_colour("#2f7d32"), 22, 50))
    c.draw(segment(100, 36, 140, 26, 1.5), with_alpha(hex_colour("#1b4d1d"), 0.8))
    for cx, cy in ((60, 122), (122, 126)):
        ball = circle(cx, cy, 34)
        shadow(c, ball, dy=4, blur=8, alpha=0.35)
        c.draw(grow(ball, 3), INK)
        sphere(c, cx, cy, 34, hex_colour("#ff9aa2"), hex_colour("#e0202f"), hex_colour("#6e0714"))
    return c


def sym_lemon(w, h):
    c = Canvas(w, h)
    body = rotated(union(ellipse(90, 92, 62, 46), circle(28, 92, 9), circle(152, 92, 9)), 90, 92, -0.3)
    body = grow(body, 1)
    shadow(c, body, dy=5, blur=10, alpha=0.35)
    c.draw(grow(body, 3), INK)
    c.draw(body, radial([(0.0, hex_colour("#fff7a8")), (0.5, hex_colour("#ffd60a")), (1.0, hex_colour("#c98a00"))], 70, 70, 110))
    c.draw(rotated(ellipse(72, 70, 28, 10), 72, 70, -0.3), with_alpha(WHITE, 0.6), feather=6)
    for i in range(9):
        a = i * 0.7
        c.draw(circle(90 + 36 * math.cos(a) * (1 - i * 0.05), 96 + 22 * math.sin(a), 1.6), with_alpha(hex_colour("#b07800"), 0.5))
    return c


def sym_bell(w, h):
    c = Canvas(w, h)
    # the bell's side as a curve from the crown down to the flared lip (right half, mirrored)
    right = []
    for i in range(13):
        t = i / 12
        x = 90 + 30 * math.sin(t * math.pi / 2) + 34 * t ** 3
        y = 32 + 100 * t
        right.append((x, y))
    pts = right + [(150, 140), (30, 140)] + [(180 - x, y) for x, y in reversed(right)]
    bell = union(grow(polygon(pts), 4), circle(90, 50, 30))
    knob = circle(90, 24, 10)
    clapper = circle(90, 150, 14)
    whole = union(bell, knob, clapper)
    shadow(c, whole, dy=5, blur=10, alpha=0.35)
    c.draw(grow(whole, 3), INK)
    c.draw(clapper, radial([(0.0, GOLD_LIGHT), (1.0, GOLD_DARK)], 86, 146, 18))
    c.draw(knob, radial([(0.0, GOLD_LIGHT), (1.0, GOLD_DARK)], 86, 20, 14))
    c.draw(bell, gradient([(0.0, GOLD_DARK), (0.3, GOLD), (0.45, GOLD_LIGHT), (0.75, GOLD), (1.0, GOLD_DARK)], 28, 0, 152, 0))
    lip = rounded_box(22, 126, 158, 146, 10)
    c.draw(grow(lip, 3), INK)
    c.draw(lip, vertical(GOLD_LIGHT, GOLD_DARK, 126, 146))
    c.draw(intersect(bell, rotated(ellipse(66, 78, 7, 30), 66, 78, 0.25)), with_alpha(WHITE, 0.5))
    return c


def sym_bar(w, h):
    c = Canvas(w, h)
    plate = rounded_box(14, 50, 166, 130, 18)
    shadow(c, plate, dy=5, blur=10, alpha=0.4)
    c.draw(grow(plate, 3), INK)
    c.draw(plate, vertical(hex_colour("#3a3a48"), hex_colour("#0c0c14"), 50, 130))
    c.draw(inner_band(plate, 6), gold_paint(50, 130))
    text(c, "BAR", 90, 70, 40, 6, gold_paint(70, 110), edge=INK, edge_width=3, drop=False)
    gloss(c, grow(plate, -6), 22, 56, 158, 88, 0.22)
    return c


def sym_seven(w, h):
    c = Canvas(w, h)
    draw_seven(c, 92, 92, 72)
    return c


def sym_diamond(w, h):
    c = Canvas(w, h)
    top, girdle, tip = 42, 78, 154
    outer = [(24, girdle), (56, top), (124, top), (156, girdle), (90, tip)]
    gem = grow(polygon(outer), 2)
    shadow(c, gem, dy=5, blur=10, alpha=0.35)
    c.draw(grow(gem, 3), INK)
    light, mid, dark = hex_colour("#d6fbff"), hex_colour("#40c9ff"), hex_colour("#0a5fa8")
    c.draw(gem, mid)
    facets = [
        ([(56, top), (124, top), (106, girdle), (74, girdle)], mix(light, mid, 0.2)),
        ([(24, girdle), (56, top), (74, girdle)], mix(light, mid, 0.5)),
        ([(156, girdle), (124, top), (106, girdle)], mix(mid, dark, 0.2)),
        ([(24, girdle), (74, girdle), (90, tip)], mix(mid, dark, 0.1)),
        ([(74, girdle), (106, girdle), (90, tip)], mix(light, mid, 0.6)),
        ([(106, girdle), (156, girdle), (90, tip)], mix(mid, dark, 0.55)),
    ]
    for pts, colour in facets:
        c.draw(polygon(pts), colour)
    for a, b in ((outer[0], outer[3]), ((74, girdle), (90, tip)), ((106, girdle), (90, tip)), ((56, top), (74, girdle)), ((124, top), (106, girdle))):
        c.draw(segment(a[0], a[1], b[0], b[1], 1.2), with_alpha(WHITE, 0.7))
    sparkle(c, 64, 50, 14)
    return c


def faceted_star(c, cx, cy, outer, inner, light, dark, round_by):
    """A star cut into facets, lit from the upper left; round_by softens its points."""
    pts = star_points(cx, cy, outer, inner)
    body = grow(polygon(pts), round_by)
    c.draw(body, mix(light, dark, 0.5))
    sun = math.atan2(-0.8, -0.6)
    for i in range(10):
        a, b = pts[i], pts[(i + 1) % 10]
        mid = math.atan2((a[1] + b[1]) / 2 - cy, (a[0] + b[0]) / 2 - cx)
        lit = 0.5 + 0.5 * math.cos(mid - sun) + (0.12 if i % 2 else -0.12)
        facet = intersect(polygon([(cx, cy), a, b]), body)
        c.draw(facet, mix(dark, light, clamp01(lit)))
    return body


def sym_star(w, h):
    c = Canvas(w, h)
    outline_shape = grow(star(90, 96, 80, 36), 9)
    shadow(c, outline_shape, dy=5, blur=10, alpha=0.4)
    c.draw(outline_shape, INK)
    faceted_star(c, 90, 96, 80, 36, hex_colour("#ffe680"), hex_colour("#c0700c"), 5)
    sparkle(c, 58, 58, 12)
    return c


def sym_crown(w, h):
    c = Canvas(w, h)
    base_y, band_top, band_bottom = 118, 116, 146
    pts = [(26, base_y), (20, 52), (56, 86), (90, 34), (124, 86), (160, 52), (154, base_y)]
    crown = grow(polygon(pts), 4)
    band = rounded_box(24, band_top, 156, band_bottom, 8)
    tips = [circle(20, 48, 9), circle(90, 30, 10), circle(160, 48, 9)]
    whole = union(crown, band, *tips)
    shadow(c, whole, dy=5, blur=10, alpha=0.4)
    c.draw(grow(whole, 3), INK)
    c.draw(crown, gradient([(0.0, GOLD_LIGHT), (0.6, GOLD), (1.0, GOLD_DARK)], 0, 30, 0, 120))
    c.draw(polygon([(40, 110), (44, 80), (62, 100), (90, 62), (118, 100), (136, 80), (140, 110)]), with_alpha(hex_colour("#7a2fc4"), 0.9))
    c.draw(band, vertical(GOLD, GOLD_DARK, band_top, band_bottom))
    for (cx, cy, r), colour in (((20, 48, 9), RED), ((90, 30, 10), hex_colour("#40c9ff")), ((160, 48, 9), RED)):
        sphere(c, cx, cy, r, WHITE, colour, mix(colour, BLACK, 0.5))
    for x, colour in ((52, hex_colour("#2ecc71")), (90, RED), (128, hex_colour("#2ecc71"))):
        gem = rounded_box(x - 10, band_top + 6, x + 10, band_bottom - 6, 5)
        c.draw(gem, vertical(mix(colour, WHITE, 0.4), mix(colour, BLACK, 0.3), band_top + 6, band_bottom - 6))
    return c


def line(w, h):
    """A win line: a bright core fading to clear at the edges and the ends."""
    c = Canvas(w, h)
    c.draw(rounded_box(0, 0, w, h, h / 2), with_alpha(GOLD, 0.6), feather=6)
    c.draw(rounded_box(6, h / 2 - 2.5, w - 6, h / 2 + 2.5, 2.5), gradient([(0.0, with_alpha(GOLD_LIGHT, 0.4)), (0.1, WHITE), (0.9, WHITE), (1.0, with_alpha(GOLD_LIGHT, 0.4))], 0, 0, w, 0))
    return c


def bigwin(w, h):
    c = Canvas(w, h)
    cx = w / 2
    # ribbon tails behind the plate
    for side in (-1, 1):
        x0 = cx + side * 300
        tail = polygon([(x0, 150), (x0 + side * 95, 150), (x0 + side * 70, 195), (x0 + side * 95, 240), (x0, 240)])
        c.draw(grow(tail, 3), INK)
        c.draw(tail, vertical(hex_colour("#c81e32"), RED_DARK, 150, 240))
    plate = rounded_box(70, 90, w - 70, 250, 40)
    shadow(c, plate, dy=8, blur=14, alpha=0.5)
    c.draw(plate, vertical(hex_colour("#ff5a6a"), hex_colour("#8a0f22"), 90, 250))
    c.draw(inner_band(plate, 8), gold_paint(90, 250))
    crown_star = grow(star(cx, 62, 52, 22), 3)
    c.draw(grow(crown_star, 4), INK)
    c.draw(crown_star, gold_paint(10, 112))
    text(c, "BIG WIN", cx, 122, 100, 12, gold_paint(120, 222), edge=hex_colour("#3a0610"), edge_width=7)
    for x, y, s in ((110, 70, 22), (w - 110, 70, 22), (170, 270, 14), (w - 170, 270, 14), (cx - 120, 40, 12), (cx + 120, 40, 12)):
        sparkle(c, x, y, s, GOLD_LIGHT)
    gloss(c, grow(plate, -10), 90, 100, w - 90, 160, 0.22)
    return c


# --- plinko -------------------------------------------------------------------------------

def peg(w, h):
    c = Canvas(w, h)
    shadow(c, circle(w / 2, h / 2, w / 2 - 5), dy=2, blur=3, alpha=0.5)
    sphere(c, w / 2, h / 2 - 1, w / 2 - 5, WHITE, hex_colour("#cfe9ff"), hex_colour("#5a86b8"))
    return c


def ball_plinko(w, h):
    c = Canvas(w, h)
    shadow(c, circle(w / 2, h / 2, w / 2 - 5), dy=2, blur=4, alpha=0.5)
    sphere(c, w / 2, h / 2 - 1, w / 2 - 5, hex_colour("#ffe0ea"), hex_colour("#ff3d8b"), hex_colour("#7a0a3c"), rim=hex_colour("#5a0630"))
    return c


def slot_box(w, h):
    """A prize box, light grey so the game can tint it per multiplier."""
    c = Canvas(w, h)
    box = rounded_box(4, 4, w - 4, h - 8, 14)
    c.draw(moved(box, 0, 4), hex_colour("#6b6b78"))
    c.draw(box, vertical(WHITE, hex_colour("#c8c8d2"), 4, h - 8))
    c.draw(inner_band(box, 3), hex_colour("#8a8a98"))
    gloss(c, grow(box, -5), 10, 8, w - 10, h * 0.42, 0.5)
    return c


# --- keno ---------------------------------------------------------------------------------

def cell(w, h, top, bottom, edge, glow=None, mark=False):
    c = Canvas(w, h)
    box = rounded_box(6, 6, w - 6, h - 6, 20)
    if glow:
        c.draw(grow(box, 2), with_alpha(glow, 0.8), feather=10)
    c.draw(box, vertical(top, bottom, 6, h - 6))
    c.draw(inner_band(box, 4), edge)
    if mark:
        c.draw(outline(circle(w / 2, h / 2, 36), 5), with_alpha(WHITE, 0.85))
    gloss(c, grow(box, -6), 14, 12, w - 14, h * 0.42, 0.25)
    return c


def keno_cell(w, h):
    return cell(w, h, hex_colour("#1d6b5a"), hex_colour("#0b3a33"), hex_colour("#5fd3b0"))


def keno_cell_picked(w, h):
    return cell(w, h, GOLD_LIGHT, GOLD_DARK, hex_colour("#7a430e"))


def keno_cell_hit(w, h):
    return cell(w, h, hex_colour("#ff8a8a"), hex_colour("#b0102a"), GOLD_LIGHT, glow=GOLD, mark=True)


def keno_ball(w, h):
    c = Canvas(w, h)
    cx, cy, r = w / 2, h / 2 - 2, w / 2 - 8
    shadow(c, circle(cx, cy, r), dy=4, blur=8, alpha=0.45)
    sphere(c, cx, cy, r, hex_colour("#ffd0d0"), hex_colour("#e0202f"), hex_colour("#6e0714"))
    face = circle(cx, cy, r * 0.58)
    c.draw(face, radial([(0.0, WHITE), (1.0, hex_colour("#dcdce6"))], cx - 8, cy - 10, r * 0.7))
    c.draw(outline(face, 2), with_alpha(INK, 0.35))
    c.draw(ellipse(cx - r * 0.3, cy - r * 0.62, r * 0.3, r * 0.12), with_alpha(WHITE, 0.6), feather=4)
    return c


# --- wheel --------------------------------------------------------------------------------

def wheel(w, h):
    c = Canvas(w, h)
    draw_wheel(c, w / 2, h / 2, w / 2 - 12, WHEEL_COLOURS, 44, 24)
    return c


def pointer(w, h):
    c = Canvas(w, h)
    draw_pointer(c, w / 2, 6, 44)
    return c


# area, name, size, drawing
PICTURES = [
    ("common", "coin", 96, 96, coin),
    ("common", "btn_green", 360, 120, btn_green),
    ("common", "btn_red", 360, 120, btn_red),
    ("common", "btn_grey", 360, 120, btn_grey),
    ("common", "panel", 600, 400, panel),
    ("common", "btn_back", 120, 120, btn_back),
    ("common", "white", 8, 8, white),
    ("common", "bar_bg", 600, 40, bar_bg),
    ("common", "bar_fill", 600, 40, bar_fill),
    ("lobby", "bg", 1080, 1920, lobby_bg),
    ("lobby", "tile_slot", 460, 460, tile_slot),
    ("lobby", "tile_plinko", 460, 460, tile_plinko),
    ("lobby", "tile_keno", 460, 460, tile_keno),
    ("lobby", "tile_wheel", 460, 460, tile_wheel),
    ("lobby", "btn_settings", 120, 120, btn_settings),
    ("lobby", "flag_en", 120, 80, flag_en),
    ("lobby", "flag_pt", 120, 80, flag_pt),
    ("lobby", "toggle_on", 160, 80, toggle_on),
    ("lobby", "toggle_off", 160, 80, toggle_off),
    ("lobby", "logo", 800, 240, logo),
    ("slot", "bg", 1080, 1920, slot_bg),
    ("slot", "frame", 1000, 640, frame),
    ("slot", "sym_0", 180, 180, sym_cherry),
    ("slot", "sym_1", 180, 180, sym_lemon),
    ("slot", "sym_2", 180, 180, sym_bell),
    ("slot", "sym_3", 180, 180, sym_bar),
    ("slot", "sym_4", 180, 180, sym_seven),
    ("slot", "sym_5", 180, 180, sym_diamond),
    ("slot", "sym_6", 180, 180, sym_star),
    ("slot", "sym_7", 180, 180, sym_crown),
    ("slot", "line", 1000, 12, line),
    ("slot", "bigwin", 800, 300, bigwin),
    ("plinko", "bg", 1080, 1920, plinko_bg),
    ("plinko", "peg", 32, 32, peg),
    ("plinko", "ball", 48, 48, ball_plinko),
    ("plinko", "slot_box", 90, 70, slot_box),
    ("keno", "bg", 1080, 1920, keno_bg),
    ("keno", "cell", 110, 110, keno_cell),
    ("keno", "cell_picked", 110, 110, keno_cell_picked),
    ("keno", "cell_hit", 110, 110, keno_cell_hit),
    ("keno", "ball", 120, 120, keno_ball),
    ("wheel", "bg", 1080, 1920, wheel_bg),
    ("wheel", "wheel", 900, 900, wheel),
    ("wheel", "pointer", 120, 160, pointer),
]


def make(job):
    out, area, name, w, h, draw = job
    folder = os.path.join(out, area)
    os.makedirs(folder, exist_ok=True)
    draw(w, h).save(os.path.join(folder, name + ".png"))
    return area + "/" + name


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=OUT, help="folder to write <area>/<name>.png into")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1), help="pictures drawn at once")
    parser.add_argument("names", nargs="*", help="pictures (area/name) or areas to draw; default all")
    args = parser.parse_args(argv)
    wanted = set(args.names)
    jobs = [(args.out, a, n, w, h, f) for a, n, w, h, f in PICTURES
            if not wanted or a in wanted or a + "/" + n in wanted]
    if wanted and not jobs:
        sys.exit("no picture matches " + ", ".join(sorted(wanted)))
    # the big pictures first, so the workers finish together
    jobs.sort(key=lambda j: -j[3] * j[4])
    if args.jobs > 1:
        with multiprocessing.Pool(args.jobs) as pool:
            for done in pool.imap_unordered(make, jobs):
                print(done)
    else:
        for job in jobs:
            print(make(job))


if __name__ == "__main__":
    main(sys.argv[1:])
