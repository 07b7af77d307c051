"""Shared drawing code of the demo's art scripts (standard library only).

write_png writes an RGBA PNG. Canvas draws shapes given as signed distance functions (negative
inside, in pixels), so edges are anti-aliased from the distance alone with one sample a pixel.
A shape is a pair (distance function, bounding box); paints are a colour tuple or a function
(x, y) -> (r, g, b, a). Colours are floats 0..1. Everything is plain arithmetic, so the same
script writes the same bytes on every run.
"""
import math
import struct
import zlib


def write_png(path, width, height, pixel_rows):
    """pixel_rows: list of rows (top first), each a bytes object of width * 4 RGBA bytes."""
    raw = bytearray()
    previous = bytes(width * 4)
    for y, row in enumerate(pixel_rows):
        if y == 0:
            raw.append(0)
            raw += row
        else:  # filter "Up": flat areas become zeros and pack small
            raw.append(2)
            raw += bytes((a - b) & 0xFF for a, b in zip(row, previous))
        previous = row

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hex_colour(text, alpha=1.0):
    return tuple(int(text[i:i + 2], 16) / 255 for i in (1, 3, 5)) + (alpha,)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def with_alpha(colour, alpha):
    return colour[:3] + (colour[3] * alpha,)


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


# --- paints -------------------------------------------------------------------------------

def gradient(stops, x0, y0, x1, y1):
    """Linear gradient from (x0, y0) to (x1, y1); stops: [(t, colour), ...] with t rising."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1.0

    def at(t):
        if t <= stops[0][0]:
            return stops[0][1]
        for (ta, ca), (tb, cb) in zip(stops, stops[1:]):
            if t <= tb:
                return mix(ca, cb, (t - ta) / ((tb - ta) or 1.0))
        return stops[-1][1]

    return lambda x, y: at(((x - x0) * dx + (y - y0) * dy) / length2)


def vertical(top_colour, bottom_colour, y0, y1):
    return gradient([(0.0, top_colour), (1.0, bottom_colour)], 0, y0, 0, y1)


def radial(stops, cx, cy, radius):
    line = gradient(stops, 0, 0, radius, 0)
    return lambda x, y: line(math.hypot(x - cx, y - cy), 0)


# --- shapes -------------------------------------------------------------------------------

def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def ellipse(cx, cy, rx, ry):
    def d(x, y):
        px, py = (x - cx) / rx, (y - cy) / ry
        k0 = math.hypot(px, py)
        k1 = math.hypot(px / rx, py / ry)
        return k0 * (k0 - 1.0) / k1 if k1 > 0 else -min(rx, ry)
    return d, (cx - rx, cy - ry, cx + rx, cy + ry)


def rounded_box(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return d, (x0, y0, x1, y1)


def segment(ax, ay, bx, by, r):
    """A capsule: the segment a-b thickened by r on each side."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1.0

    def d(x, y):
        t = clamp01(((x - ax) * dx + (y - ay) * dy) / length2)
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return d, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)


def arc(cx, cy, radius, start, sweep, r):
    """A stroke of half-width r along a circle's arc from angle start (radians, 0 = right,
    clockwise on screen since y points down) through sweep (> 0), round ends."""
    ends = [(cx + radius * math.cos(a), cy + radius * math.sin(a)) for a in (start, start + sweep)]

    def d(x, y):
        a = (math.atan2(y - cy, x - cx) - start) % (2 * math.pi)
        if a <= sweep:
            return abs(math.hypot(x - cx, y - cy) - radius) - r
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - r
    return d, (cx - radius - r, cy - radius - r, cx + radius + r, cy + radius + r)


def polygon(points):
    """Exact distance to a simple polygon (points in order, either direction)."""
    n = len(points)
    edges = []
    for i in range(n):
        (ax, ay), (bx, by) = points[i - 1], points[i]
        dx, dy = bx - ax, by - ay
        edges.append((ax, ay, bx, by, dx, dy, dx * dx + dy * dy or 1.0))

    def d(x, y):
        best = 1e30
        inside = False
        for ax, ay, bx, by, dx, dy, l2 in edges:
            t = ((x - ax) * dx + (y - ay) * dy) / l2
            t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
            ex, ey = x - ax - t * dx, y - ay - t * dy
            e = ex * ex + ey * ey
            if e < best:
                best = e
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / dy:
                inside = not inside
        s = math.sqrt(best)
        return -s if inside else s
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return d, (min(xs), min(ys), max(xs), max(ys))


def star_points(cx, cy, outer, inner, points=5, turn=-math.pi / 2):
    out = []
    for i in range(points * 2):
        a = turn + i * math.pi / points
        r = outer if i % 2 == 0 else inner
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def star(cx, cy, outer, inner, points=5, turn=-math.pi / 2):
    return polygon(star_points(cx, cy, outer, inner, points, turn))


def _union_box(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def union(*shapes):
    fns = [s[0] for s in shapes]
    box = shapes[0][1]
    for s in shapes[1:]:
        box = _union_box(box, s[1])
    return (lambda x, y: min(f(x, y) for f in fns)), box


def intersect(a, b):
    fa, fb = a[0], b[0]
    box = (max(a[1][0], b[1][0]), max(a[1][1], b[1][1]), min(a[1][2], b[1][2]), min(a[1][3], b[1][3]))
    return (lambda x, y: max(fa(x, y), fb(x, y))), box


def subtract(a, b):
    fa, fb = a[0], b[0]
    return (lambda x, y: max(fa(x, y), -fb(x, y))), a[1]


def grow(shape, r):
    """The shape made r pixels larger (smaller when r < 0), corners rounded."""
    f, (x0, y0, x1, y1) = shape
    return (lambda x, y: f(x, y) - r), (x0 - r, y0 - r, x1 + r, y1 + r)


def outline(shape, width):
    """A band of the given width centred on the shape's edge."""
    f, (x0, y0, x1, y1) = shape
    h = width / 2
    return (lambda x, y: abs(f(x, y)) - h), (x0 - h, y0 - h, x1 + h, y1 + h)


def inner_band(shape, width):
    """A band of the given width just inside the shape's edge (a border that keeps the size)."""
    return outline(grow(shape, -width / 2), width)


def moved(shape, dx, dy):
    f, (x0, y0, x1, y1) = shape
    return (lambda x, y: f(x - dx, y - dy)), (x0 + dx, y0 + dy, x1 + dx, y1 + dy)


def rotated(shape, cx, cy, angle):
    """The shape turned by angle (radians, clockwise on screen) about (cx, cy)."""
    f, (x0, y0, x1, y1) = shape
    c, s = math.cos(angle), math.sin(angle)
    r = max(math.hypot(px - cx, py - cy) for px in (x0, x1) for py in (y0, y1))

    def d(x, y):
        dx, dy = x - cx, y - cy
        return f(cx + dx * c + dy * s, cy - dx * s + dy * c)
    return d, (cx - r, cy - r, cx + r, cy + r)


# --- canvas -------------------------------------------------------------------------------

class Canvas:
    """An RGBA picture kept premultiplied in floats; shapes are composited "over" it."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [0.0] * (width * height * 4)

    def fill_rows(self, colour_of_y):
        """Fills the whole picture with a colour per row (fast: backgrounds)."""
        w = self.width
        for y in range(self.height):
            r, g, b, a = colour_of_y(y + 0.5)
            self.px[y * w * 4:(y + 1) * w * 4] = [r * a, g * a, b * a, a] * w

    def draw(self, shape, paint, feather=1.0, opacity=1.0):
        """Composites paint where shape is; the edge fades over feather pixels (1 = crisp
        anti-aliased edge, more = a soft glow or shadow)."""
        f, (bx0, by0, bx1, by1) = shape
        half = feather / 2
        x0 = max(0, int(math.floor(bx0 - half)))
        y0 = max(0, int(math.floor(by0 - half)))
        x1 = min(self.width, int(math.ceil(bx1 + half)))
        y1 = min(self.height, int(math.ceil(by1 + half)))
        constant = paint if isinstance(paint, tuple) else None
        px, w = self.px, self.width
        soft = feather > 1.0
        for y in range(y0, y1):
            py = y + 0.5
            base = y * w * 4
            for x in range(x0, x1):
                pxx = x + 0.5
                d = f(pxx, py)
                if d >= half:
                    continue
                if d <= -half:
                    cov = 1.0
                else:
                    cov = (half - d) / feather
                    if soft:
                        cov = cov * cov * (3 - 2 * cov)
                r, g, b, a = constant or paint(pxx, py)
                sa = a * cov * opacity
                if sa <= 0.0:
                    continue
                i = base + x * 4
                keep = 1.0 - sa
                px[i] = r * sa + px[i] * keep
                px[i + 1] = g * sa + px[i + 1] * keep
                px[i + 2] = b * sa + px[i + 2] * keep
                px[i + 3] = sa + px[i + 3] * keep

    def rows(self):
        out = []
        px, w = self.px, self.width
        for y in range(self.height):
            row = bytearray(w * 4)
            base = y * w * 4
            for x in range(w):
                i = base + x * 4
                a = px[i + 3]
                if a <= 0.0:
                    continue  # fully clear: zero bytes (packs small)
                j = x * 4
                row[j] = min(255, round(px[i] / a * 255))
                row[j + 1] = min(255, round(px[i + 1] / a * 255))
                row[j + 2] = min(255, round(px[i + 2] / a * 255))
                row[j + 3] = min(255, round(a * 255))
            out.append(bytes(row))
        return out

    def save(self, path):
        write_png(path, self.width, self.height, self.rows())
