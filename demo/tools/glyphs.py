"""A small stroke font for the demo's art: the capitals the pictures spell, and 7.

A glyph is its advance width (in units of the letter height) and its strokes in a box one unit
high (y down): ("l", x0, y0, x1, y1) a line, ("a", cx, cy, r, start, sweep) an arc in degrees,
clockwise from the right. Strokes are drawn with round ends, so letters look rounded.
"""
import math

from drawkit import arc, segment, union

GLYPHS = {
    "A": (0.8, [("l", 0, 1, 0.4, 0), ("l", 0.4, 0, 0.8, 1), ("l", 0.16, 0.64, 0.64, 0.64)]),
    "B": (0.66, [("l", 0, 0, 0, 1), ("l", 0, 0, 0.38, 0), ("a", 0.38, 0.25, 0.25, -90, 180),
                 ("l", 0, 0.5, 0.41, 0.5), ("a", 0.41, 0.75, 0.25, -90, 180), ("l", 0, 1, 0.41, 1)]),
    "C": (0.9, [("a", 0.5, 0.5, 0.5, 40, 280)]),
    "E": (0.58, [("l", 0, 0, 0, 1), ("l", 0, 0, 0.58, 0), ("l", 0, 0.5, 0.48, 0.5), ("l", 0, 1, 0.58, 1)]),
    "G": (0.95, [("a", 0.5, 0.5, 0.5, 0, 315), ("l", 0.55, 0.5, 1.0, 0.5)]),
    "I": (0.0, [("l", 0, 0, 0, 1)]),
    "N": (0.75, [("l", 0, 1, 0, 0), ("l", 0, 0, 0.75, 1), ("l", 0.75, 1, 0.75, 0)]),
    "O": (1.0, [("a", 0.5, 0.5, 0.5, 0, 360)]),
    "R": (0.7, [("l", 0, 1, 0, 0), ("l", 0, 0, 0.4, 0), ("a", 0.4, 0.25, 0.25, -90, 180),
                ("l", 0, 0.5, 0.4, 0.5), ("l", 0.36, 0.5, 0.7, 1)]),
    "S": (0.62, [("a", 0.33, 0.25, 0.25, 90, 255), ("a", 0.33, 0.75, 0.25, 270, 255)]),
    "V": (0.8, [("l", 0, 0, 0.4, 1), ("l", 0.4, 1, 0.8, 0)]),
    "W": (1.1, [("l", 0, 0, 0.25, 1), ("l", 0.25, 1, 0.55, 0.3), ("l", 0.55, 0.3, 0.85, 1),
                ("l", 0.85, 1, 1.1, 0)]),
    "7": (0.7, [("l", 0, 0, 0.7, 0), ("l", 0.7, 0, 0.25, 1)]),
}
SPACE = 0.45  # advance of a space
GAP = 0.32    # between letters


def text_width(text, height, stroke):
    """Width in pixels of text drawn with letter height `height` and stroke half-width `stroke`."""
    units = 0.0
    for i, ch in enumerate(text):
        units += SPACE if ch == " " else GLYPHS[ch][0]
        if i + 1 < len(text):
            units += GAP
    return units * height + 2 * stroke


def text_shapes(text, cx, top, height, stroke):
    """One shape per letter (so each is evaluated only in its own box), the line centred on cx."""
    x = cx - text_width(text, height, stroke) / 2 + stroke
    shapes = []
    for ch in text:
        if ch == " ":
            x += (SPACE + GAP) * height
            continue
        advance, strokes = GLYPHS[ch]
        parts = []
        for s in strokes:
            if s[0] == "l":
                _, x0, y0, x1, y1 = s
                parts.append(segment(x + x0 * height, top + y0 * height, x + x1 * height, top + y1 * height, stroke))
            else:
                _, acx, acy, r, start, sweep = s
                parts.append(arc(x + acx * height, top + acy * height, r * height,
                                 math.radians(start), math.radians(sweep), stroke))
        shapes.append(union(*parts))
        x += (advance + GAP) * height
    return shapes
