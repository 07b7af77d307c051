"""Draws the parts of the slot's skeletal win figure that the symbols do not have:
skel_star_rays.png (300 x 300), a burst of soft golden rays that turns behind the winning
symbol. Usage: python3 demo/tools/slot_star.py [FOLDER] (default demo/art/slot)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawkit import Canvas, circle, hex_colour, polygon, radial, write_png  # noqa: E402

SIZE = 300
RAYS = 12


def rays(size):
    c = Canvas(size, size)
    cx = cy = size / 2
    glow = radial([(0.0, hex_colour("#fff3b0", 0.9)), (0.5, hex_colour("#ffc93c", 0.35)),
                   (1.0, hex_colour("#ff9a1f", 0.0))], cx, cy, size / 2)
    c.draw(circle(cx, cy, size / 2 - 2), glow, feather=6)
    paint = radial([(0.0, hex_colour("#fffbe0")), (0.6, hex_colour("#ffd54a", 0.8)),
                    (1.0, hex_colour("#ffb020", 0.0))], cx, cy, size / 2 - 6)
    for i in range(RAYS):
        a = 2 * math.pi * i / RAYS
        half = math.pi / RAYS * 0.45
        tip = size / 2 - 8
        points = [(cx + 18 * math.cos(a - half * 3), cy + 18 * math.sin(a - half * 3)),
                  (cx + tip * math.cos(a - half * 0.25), cy + tip * math.sin(a - half * 0.25)),
                  (cx + tip * math.cos(a + half * 0.25), cy + tip * math.sin(a + half * 0.25)),
                  (cx + 18 * math.cos(a + half * 3), cy + 18 * math.sin(a + half * 3))]
        c.draw(polygon(points), paint, feather=3)
    return c


def main(args):
    folder = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art", "slot")
    os.makedirs(folder, exist_ok=True)
    picture = rays(SIZE)
    write_png(os.path.join(folder, "skel_star_rays.png"), SIZE, SIZE, picture.rows())


if __name__ == "__main__":
    main(sys.argv[1:])
