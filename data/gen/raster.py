"""Small RGB raster toolkit for drawing the game's pictures in plain Python.

A Canvas holds rows of (r, g, b) tuples.  Black (0, 0, 0) is the colour key of
every picture that is drawn with transparency, so drawing code never produces
near-black pixels by accident: `Canvas.clean_key` lifts every non-key pixel
that came out darker than a small floor.
"""

import math
import random

KEY = (0, 0, 0)


def clamp(v, lo=0, hi=255):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    """Linear blend of two colours, t = 0 gives a, t = 1 gives b."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def scale(c, f):
    return tuple(clamp(int(round(v * f))) for v in c)


def add(c, d):
    return tuple(clamp(c[i] + d) for i in range(3))


def hexrgb(s):
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16))


class Canvas:
    def __init__(self, w, h, fill=KEY):
        self.w = w
        self.h = h
        self.px = [[fill] * w for _ in range(h)]

    # --- access -----------------------------------------------------------
    def get(self, x, y, default=KEY):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return default

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = tuple(clamp(int(round(v))) for v in c)

    def blend(self, x, y, c, a):
        """Paint colour c with coverage a (0..1) over what is there."""
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        if a >= 1:
            self.set(x, y, c)
            return
        self.px[y][x] = mix(self.px[y][x], c, a)

    # --- shapes -----------------------------------------------------------
    def rect(self, x, y, w, h, c):
        for yy in range(max(0, y), min(self.h, y + h)):
            row = self.px[yy]
            for xx in range(max(0, x), min(self.w, x + w)):
                row[xx] = c

    def frame(self, x, y, w, h, c):
        self.rect(x, y, w, 1, c)
        self.rect(x, y + h - 1, w, 1, c)
        self.rect(x, y, 1, h, c)
        self.rect(x + w - 1, y, 1, h, c)

    def hline(self, x1, x2, y, c):
        self.rect(x1, y, x2 - x1 + 1, 1, c)

    def vline(self, x, y1, y2, c):
        self.rect(x, y1, 1, y2 - y1 + 1, c)

    def line(self, x1, y1, x2, y2, c):
        n = max(abs(x2 - x1), abs(y2 - y1), 1)
        for i in range(n + 1):
            self.set(int(round(x1 + (x2 - x1) * i / n)),
                     int(round(y1 + (y2 - y1) * i / n)), c)

    def ellipse(self, cx, cy, rx, ry, shader, aa=True):
        """Fill an ellipse; shader(nx, ny) gives the colour at the normalised
        position (nx, ny in -1..1).  Edges are blended over what is below."""
        x0, x1 = int(math.floor(cx - rx - 1)), int(math.ceil(cx + rx + 1))
        y0, y1 = int(math.floor(cy - ry - 1)), int(math.ceil(cy + ry + 1))
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                cov = 0.0
                # 4x4 supersampling for the coverage
                for sy in range(4):
                    for sx in range(4):
                        px = (x + (sx + 0.5) / 4 - cx) / rx
                        py = (y + (sy + 0.5) / 4 - cy) / ry
                        if px * px + py * py <= 1.0:
                            cov += 1
                cov /= 16
                if cov <= 0:
                    continue
                nx = (x + 0.5 - cx) / rx
                ny = (y + 0.5 - cy) / ry
                c = shader(nx, ny)
                if aa:
                    self.blend(x, y, c, cov)
                elif cov >= 0.5:
                    self.set(x, y, c)

    def polygon(self, pts, c, aa=False):
        """Fill a polygon given as a list of (x, y) points (pixel centres)."""
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            for x in range(self.w):
                if aa:
                    cov = 0
                    for sy in range(3):
                        for sx in range(3):
                            if point_in_poly(x + (sx + 0.5) / 3 - 0.5,
                                             y + (sy + 0.5) / 3 - 0.5, pts):
                                cov += 1
                    if cov:
                        self.blend(x, y, c if not callable(c) else c(x, y), cov / 9)
                elif point_in_poly(x, y, pts):
                    self.set(x, y, c if not callable(c) else c(x, y))

    def paste(self, other, ox, oy, key=True):
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[y][x]
                if key and c == KEY:
                    continue
                self.set(ox + x, oy + y, c)

    def crop(self, x, y, w, h):
        out = Canvas(w, h)
        for yy in range(h):
            for xx in range(w):
                out.px[yy][xx] = self.get(x + xx, y + yy)
        return out

    def mirrored(self):
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            out.px[y] = list(reversed(self.px[y]))
        return out

    def copy(self):
        out = Canvas(self.w, self.h)
        out.px = [list(r) for r in self.px]
        return out

    # --- finishing passes -------------------------------------------------
    def outline(self, c, diagonal=False):
        """Give every key pixel that touches a drawn pixel the colour c."""
        src = [list(r) for r in self.px]
        nb = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            nb += [(1, 1), (-1, 1), (1, -1), (-1, -1)]
        for y in range(self.h):
            for x in range(self.w):
                if src[y][x] != KEY:
                    continue
                for dx, dy in nb:
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < self.w and 0 <= yy < self.h and src[yy][xx] != KEY:
                        self.px[y][x] = c
                        break

    def clean_key(self, floor=28):
        """Keep the key colour exact: any pixel that is not exactly black but
        darker than the floor is lifted so it cannot be taken for the key."""
        for row in self.px:
            for i, c in enumerate(row):
                if c != KEY and max(c) < floor:
                    f = floor / max(max(c), 1)
                    row[i] = tuple(clamp(int(max(v * f, floor * 0.6))) for v in c)

    def harden_edges(self, threshold=0.5):
        """After blending over the key colour, a soft edge would leave dark
        half-transparent pixels; turn them back into key or into the lifted
        colour.  Used on pictures that are drawn colour keyed."""
        self.clean_key()


def point_in_poly(x, y, pts):
    inside = False
    n = len(pts)
    j = n - 1
    for i in range(n):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y):
            xc = xi + (y - yi) * (xj - xi) / (yj - yi)
            if x < xc:
                inside = not inside
        j = i
    return inside


def strip(frames):
    """Put equally sized frames side by side."""
    w, h = frames[0].w, frames[0].h
    out = Canvas(w * len(frames), h)
    for i, f in enumerate(frames):
        out.paste(f, i * w, 0, key=False)
    return out


# --- noise ----------------------------------------------------------------

class ValueNoise:
    """Tileable value noise on a square lattice (period in lattice cells)."""

    def __init__(self, seed, period=8):
        rnd = random.Random(seed)
        self.p = period
        self.v = [[rnd.random() for _ in range(period)] for _ in range(period)]

    def at(self, x, y):
        p = self.p
        xi, yi = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - xi, y - yi
        fx = fx * fx * (3 - 2 * fx)
        fy = fy * fy * (3 - 2 * fy)
        a = self.v[yi % p][xi % p]
        b = self.v[yi % p][(xi + 1) % p]
        c = self.v[(yi + 1) % p][xi % p]
        d = self.v[(yi + 1) % p][(xi + 1) % p]
        return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy

    def fbm(self, x, y, octaves=3):
        s, amp, tot = 0.0, 1.0, 0.0
        f = 1.0
        for _ in range(octaves):
            s += self.at(x * f, y * f) * amp
            tot += amp
            amp *= 0.5
            f *= 2
        return s / tot


# --- text-grid sprites ----------------------------------------------------

def from_grid(rows, palette):
    """Build a canvas from text rows; each character is looked up in the
    palette (a dict char -> colour); '.' and ' ' are the key colour."""
    h = len(rows)
    w = max(len(r) for r in rows)
    c = Canvas(w, h)
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch in '. ':
                continue
            c.px[y][x] = palette[ch]
    return c
