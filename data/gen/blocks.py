"""The map blocks: 32 x 32 cells, animation strips where a block moves.

All blocks are drawn opaque on black (the play field is black), lit from the
upper left.  Every function returns a list of 32 x 32 frames.
"""

import math
import random

from raster import Canvas, ValueNoise, mix, scale, clamp

S = 32
LIGHT = (-0.55, -0.65, 0.52)
_l = math.sqrt(sum(v * v for v in LIGHT))
LIGHT = tuple(v / _l for v in LIGHT)

OUTLINE = (38, 30, 44)


def sphere_light(nx, ny, spec_power=18, spec=0.6):
    """Diffuse and specular terms for a point on a unit sphere seen from the
    front at the normalised position (nx, ny)."""
    d = nx * nx + ny * ny
    nz = math.sqrt(max(0.0, 1 - d))
    dif = max(0.0, nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2])
    # reflection of the light about the normal, compared with the view (0,0,1)
    rz = 2 * dif * nz - LIGHT[2]
    sp = max(0.0, rz) ** spec_power * spec
    return dif, sp


def shade(base, dif, sp, amb=0.32):
    c = scale(base, amb + (1 - amb) * dif * 1.15)
    return mix(c, (255, 255, 255), min(1.0, sp))


# --------------------------------------------------------------------------
# earth (the diggable ground)

def earth():
    rnd = random.Random(11)
    n1 = ValueNoise(3, 4)
    n2 = ValueNoise(4, 8)
    c = Canvas(S, S)
    dark = (84, 52, 30)
    light = (156, 108, 62)
    for y in range(S):
        for x in range(S):
            v = 0.65 * n1.fbm(x / 8, y / 8, 2) + 0.35 * n2.at(x / 4, y / 4)
            v = (v - 0.25) / 0.5
            col = mix(dark, light, max(0, min(1, v)))
            if rnd.random() < 0.10:
                col = scale(col, 0.82)
            elif rnd.random() < 0.05:
                col = scale(col, 1.15)
            c.set(x, y, col)
    # pebbles, wrapped around the cell so the texture tiles
    for _ in range(7):
        px, py = rnd.randrange(S), rnd.randrange(S)
        r = rnd.choice([1.2, 1.6, 2.0])
        base = rnd.choice([(150, 140, 128), (128, 116, 104), (170, 150, 120)])
        for ox in (-S, 0, S):
            for oy in (-S, 0, S):
                c.ellipse(px + ox, py + oy, r + 0.4, r, lambda nx, ny, b=base:
                          shade(b, *sphere_light(nx, ny, 10, 0.3), amb=0.45))
    # small grass tufts
    for _ in range(5):
        gx, gy = rnd.randrange(2, S - 2), rnd.randrange(3, S)
        for k in range(-1, 2):
            h = rnd.randint(2, 4)
            for i in range(h):
                col = mix((46, 104, 36), (126, 190, 70), i / max(1, h - 1))
                c.set((gx + k + (i if k > 0 else -i if k < 0 else 0) // 2) % S,
                      (gy - i) % S, col)
    return [c]


# --------------------------------------------------------------------------
# brick wall

def brick_wall():
    rnd = random.Random(21)
    n = ValueNoise(5, 8)
    c = Canvas(S, S)
    mortar = (70, 62, 60)
    c.rect(0, 0, S, S, mortar)
    bh = 8
    for row in range(4):
        y0 = row * bh
        off = 0 if row % 2 == 0 else 8
        for bx in range(-1, 3):
            x0 = bx * 16 + off
            base = rnd.choice([(158, 70, 48), (146, 62, 44), (170, 80, 54),
                               (138, 58, 46)])
            for y in range(y0, y0 + bh - 1):
                for x in range(x0, x0 + 15):
                    if not 0 <= x < S:
                        continue
                    col = scale(base, 0.85 + 0.3 * n.at(x / 3, y / 3))
                    if y == y0:
                        col = mix(col, (230, 150, 110), 0.45)
                    elif x == x0:
                        col = mix(col, (220, 140, 100), 0.3)
                    if y == y0 + bh - 2:
                        col = scale(col, 0.62)
                    elif x == x0 + 14:
                        col = scale(col, 0.72)
                    c.set(x, y, col)
    # mortar shading: the joint under each brick is darker
    for y in range(S):
        for x in range(S):
            if c.get(x, y) == mortar:
                c.set(x, y, scale(mortar, 0.8 + 0.3 * n.at(x / 2, y / 2)))
    return [c]


# --------------------------------------------------------------------------
# steel plate

def steel():
    rnd = random.Random(31)
    c = Canvas(S, S)
    base = (128, 140, 156)
    for y in range(S):
        for x in range(S):
            t = (x + y) / (2 * S)
            col = mix((170, 182, 198), (96, 106, 122), t)
            col = scale(col, 0.94 + 0.08 * rnd.random())
            c.set(x, y, col)
    # bevel
    for i in range(3):
        c.hline(i, S - 1 - i, i, mix((232, 240, 250), base, i / 3))
        c.vline(i, i, S - 1 - i, mix((220, 230, 242), base, i / 3))
        c.hline(i, S - 1 - i, S - 1 - i, mix((44, 50, 62), base, i / 3))
        c.vline(S - 1 - i, i, S - 1 - i, mix((52, 58, 70), base, i / 3))
    # inner diagonal brace
    for i in range(6, S - 6):
        c.set(i, i, scale(c.get(i, i), 1.18))
        c.set(i + 1, i, scale(c.get(i + 1, i), 0.78))
    # rivets
    for rx, ry in ((7, 7), (24, 7), (7, 24), (24, 24)):
        c.ellipse(rx + 0.5, ry + 0.5, 2.6, 2.6,
                  lambda nx, ny: shade((150, 160, 176), *sphere_light(nx, ny, 14, 0.8), amb=0.4))
    return [c]


# --------------------------------------------------------------------------
# plasma wall: a field of moving energy that tiles seamlessly

def plasma(frames=8):
    out = []
    tau = 2 * math.pi
    for f in range(frames):
        c = Canvas(S, S)
        ph = tau * f / frames
        for y in range(S):
            for x in range(S):
                u, v = tau * x / S, tau * y / S
                s = (math.sin(u + ph) + math.sin(v * 2 - ph) +
                     math.sin(u + v + 2 * ph) + math.sin(2 * u - v + ph)) / 4
                w = 0.5 + 0.5 * s
                # cool violet to bright cyan filaments
                if w < 0.5:
                    col = mix((44, 14, 70), (150, 40, 200), w / 0.5)
                else:
                    col = mix((150, 40, 200), (130, 240, 255), (w - 0.5) / 0.5)
                ridge = 1 - abs(s) * 6
                if ridge > 0:
                    col = mix(col, (240, 220, 255), ridge * 0.8)
                c.set(x, y, col)
        out.append(c)
    return out


# --------------------------------------------------------------------------
# boulder

def boulder():
    c = Canvas(S, S)
    n = ValueNoise(41, 8)
    rnd = random.Random(42)
    base = (150, 128, 104)
    cx, cy = 15.5, 16.5

    def radius(a):
        return 13.2 + 1.2 * math.sin(3 * a + 0.5) + 0.7 * math.sin(5 * a + 2.0)
    for y in range(S):
        for x in range(S):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            a = math.atan2(dy, dx)
            r = radius(a)
            d = math.hypot(dx, dy)
            if d > r + 0.5:
                continue
            nx, ny = dx / (r + 1), dy / (r + 1)
            dif, sp = sphere_light(nx, ny, 12, 0.35)
            tex = n.fbm(x / 5, y / 5, 3)
            col = shade(scale(base, 0.75 + 0.5 * tex), dif, sp, amb=0.28)
            if rnd.random() < 0.08:
                col = scale(col, 0.85)
            if d > r - 0.5:
                col = scale(col, 0.55)
            c.set(x, y, col)
    # a couple of cracks
    for (x0, y0, x1, y1) in ((10, 9, 14, 14), (14, 14, 13, 19), (20, 19, 24, 21)):
        c.line(x0, y0, x1, y1, (84, 70, 58))
    c.outline(OUTLINE)
    c.clean_key()
    return [c]


# --------------------------------------------------------------------------
# diamonds: a cut gem with a travelling glint

GEMS = {
    1: ((120, 220, 255), (30, 90, 200)),     # blue-white diamond
    2: ((255, 110, 130), (150, 10, 50)),     # ruby
    3: ((130, 255, 140), (10, 120, 50)),     # emerald
    4: ((255, 225, 110), (180, 100, 10)),    # topaz
}


def gem(variant, frames=8, size=S):
    light, dark = GEMS[variant]
    k = size / 32
    out = []
    # facets as polygons in 32 x 32 design space with a brightness each
    cx = 16
    top, girdle, bottom = 8, 13, 27
    facets = [
        ([(cx - 6, top), (cx + 6, top), (cx + 3, girdle), (cx - 3, girdle)], 1.00),  # table
        ([(cx - 6, top), (cx - 3, girdle), (cx - 12, girdle)], 0.85),
        ([(cx + 6, top), (cx + 12, girdle), (cx + 3, girdle)], 0.60),
        ([(cx - 12, girdle), (cx - 3, girdle), (cx, bottom)], 0.70),
        ([(cx - 3, girdle), (cx + 3, girdle), (cx, bottom)], 0.92),
        ([(cx + 3, girdle), (cx + 12, girdle), (cx, bottom)], 0.42),
    ]
    for f in range(frames):
        c = Canvas(size, size)
        for pts, b in facets:
            sp = [((x - 0.5) * k + 0.5 * k - 0.5, (y - 0.5) * k + 0.5 * k - 0.5) for x, y in pts]
            col = mix(dark, light, b)
            c.polygon(sp, col)
        # facet edges: light lines along the girdle and crown
        for x in range(int((cx - 12) * k), int((cx + 12) * k) + 1):
            y = int(girdle * k)
            if c.get(x, y) != (0, 0, 0):
                c.set(x, y, mix(c.get(x, y), (255, 255, 255), 0.45))
        # the glint sweeps across the crown, then a star twinkles
        gx = (cx - 10 + 20 * f / max(1, frames - 1)) * k if frames > 1 else (cx - 4) * k
        for y in range(c.h):
            for x in range(c.w):
                p = c.get(x, y)
                if p == (0, 0, 0):
                    continue
                d = abs((x - gx) + (y - top * k) * 0.6)
                if d < 2.2 * k and y < girdle * k + 1:
                    c.set(x, y, mix(p, (255, 255, 255), 0.65 * (1 - d / (2.2 * k))))
        c.outline(scale(dark, 0.45))
        if f in (frames - 3, frames - 2) and size >= 24:
            sx, sy = int(10 * k), int(10 * k)
            r = 3 if f == frames - 3 else 2
            for i in range(-r, r + 1):
                c.set(sx + i, sy, (255, 255, 255))
                c.set(sx, sy + i, (255, 255, 255))
        c.clean_key()
        out.append(c)
    return out


# --------------------------------------------------------------------------
# balloon

def balloon(base):
    c = Canvas(S, S)
    cx, cy, rx, ry = 15.5, 12.5, 11.0, 12.0
    c.ellipse(cx, cy, rx, ry, lambda nx, ny: shade(base, *sphere_light(nx, ny, 24, 0.9), amb=0.35))
    # knot
    c.polygon([(14, 24), (17, 24), (15.5, 26.5)], scale(base, 0.7))
    # string, waving a little
    for y in range(27, 32):
        x = 15 + (1 if y in (28, 29) else 0) - (1 if y == 31 else 0)
        c.set(x, y, (220, 220, 210))
    c.outline(scale(base, 0.35))
    c.clean_key()
    return [c]


# --------------------------------------------------------------------------
# barrel of powder

def barrel():
    c = Canvas(S, S)
    red = (196, 44, 34)
    x0, x1 = 6, 25
    for y in range(3, 30):
        for x in range(x0, x1 + 1):
            u = (x + 0.5 - (x0 + x1 + 1) / 2) / ((x1 - x0 + 1) / 2)
            dif = max(0.0, math.cos(u * 1.25 + 0.45))
            col = scale(red, 0.35 + 0.85 * dif)
            if abs(u + 0.45) < 0.12:
                col = mix(col, (255, 210, 190), 0.55)
            c.set(x, y, col)
    # bulge: cut the corners
    for (x, y) in ((x0, 3), (x1, 3), (x0, 29), (x1, 29)):
        c.set(x, y, (0, 0, 0))
    # hoops
    for hy in (6, 26):
        for x in range(x0, x1 + 1):
            u = (x + 0.5 - 16) / 10
            dif = max(0.0, math.cos(u * 1.25 + 0.45))
            c.set(x, hy, scale((150, 150, 160), 0.4 + 0.8 * dif))
            c.set(x, hy + 1, scale((100, 100, 110), 0.4 + 0.7 * dif))
    # top rim
    for x in range(x0 + 1, x1):
        c.set(x, 3, (120, 30, 24))
        c.set(x, 4, (230, 110, 90))
    # warning label with a flame
    c.rect(10, 12, 12, 10, (236, 200, 60))
    c.frame(10, 12, 12, 10, (120, 86, 20))
    flame = ["....#....", "...##....", "...###...", "..#####..", "..##o##..",
             ".##ooo##.", ".##ooo##.", "..#####.."]
    for y, r in enumerate(flame):
        for x, ch in enumerate(r):
            if ch == '#':
                c.set(11 + x + 1, 13 + y, (200, 50, 20))
            elif ch == 'o':
                c.set(11 + x + 1, 13 + y, (255, 150, 40))
    c.outline(OUTLINE)
    c.clean_key()
    return [c]


# --------------------------------------------------------------------------
# explosion: a fireball that grows, burns out and leaves smoke

def explosion(frames=20):
    out = []
    n = ValueNoise(61, 8)
    rnd = random.Random(62)
    sparks = [(rnd.uniform(0, 2 * math.pi), rnd.uniform(0.6, 1.0)) for _ in range(14)]
    for f in range(frames):
        t = f / (frames - 1)
        c = Canvas(S, S)
        radius = 5 + 14 * min(1.0, t * 2.2)
        heat = max(0.0, 1 - t * 1.25)
        for y in range(S):
            for x in range(S):
                dx, dy = x + 0.5 - 16, y + 0.5 - 16
                d = math.hypot(dx, dy)
                turb = n.fbm((x + f * 0.7) / 6, (y - f * 1.3) / 6, 3)
                r = radius * (0.75 + 0.5 * turb)
                if d > r:
                    continue
                k = 1 - d / r                        # 1 in the centre
                hot = k * heat * 1.6 + (turb - 0.5) * 0.3
                if hot > 0.9:
                    col = mix((255, 240, 170), (255, 255, 240), min(1, (hot - 0.9) * 4))
                elif hot > 0.55:
                    col = mix((255, 150, 30), (255, 240, 170), (hot - 0.55) / 0.35)
                elif hot > 0.25:
                    col = mix((200, 50, 20), (255, 150, 30), (hot - 0.25) / 0.3)
                else:
                    smoke = mix((70, 60, 62), (120, 108, 100), turb)
                    col = mix(smoke, (200, 50, 20), max(0.0, hot) / 0.25)
                fade = 1.0 if t < 0.6 else max(0.25, 1 - (t - 0.6) * 1.8)
                col = scale(col, fade)
                c.set(x, y, col)
        # flying sparks in the first half
        if t < 0.6:
            for a, sp in sparks:
                rr = (4 + 24 * t) * sp
                sx, sy = 16 + math.cos(a) * rr, 16 + math.sin(a) * rr
                c.set(int(sx), int(sy), mix((255, 255, 200), (255, 120, 30), t / 0.6))
        c.clean_key(30)
        out.append(c)
    return out


# --------------------------------------------------------------------------
# exit door: a stone arch; closed it pulses, then the doors slide apart and
# the open portal swirls

def _arch(c):
    stone = (126, 118, 132)
    for y in range(S):
        for x in range(S):
            inside = (6 <= x <= 25 and y >= 10) or ((x - 15.5) ** 2 + (y - 10.5) ** 2 <= 10.2 ** 2 and y < 11)
            outer = (2 <= x <= 29 and y >= 10) or ((x - 15.5) ** 2 + (y - 10.5) ** 2 <= 14.2 ** 2 and y < 11)
            if outer and not inside:
                t = 0.75 + 0.35 * (1 - (x + y) / (2 * S))
                col = scale(stone, t)
                # block joints of the arch
                if (y in (17, 24) and (x < 6 or x > 25)) or (y < 11 and (x - 15.5) * (y - 10.5) == 0):
                    col = scale(col, 0.6)
                c.set(x, y, col)
    c.hline(2, 29, 31, (70, 64, 76))
    return lambda x, y: (6 <= x <= 25 and y >= 10) or (
        (x - 15.5) ** 2 + (y - 10.5) ** 2 <= 10.2 ** 2 and y < 11)


def _door_leaves(c, inside, gap, glow):
    wood = (128, 78, 40)
    for y in range(S - 1):
        for x in range(S):
            if not inside(x, y):
                continue
            half_left = x < 16
            edge = 15.5 - gap if half_left else 15.5 + gap
            if (half_left and x > edge) or (not half_left and x < edge):
                continue
            plank = (x - (16 - gap if not half_left else 0)) % 5 == 0
            col = scale(wood, 0.9 + 0.2 * ((y * 7 + x * 3) % 5) / 5)
            if plank:
                col = scale(col, 0.7)
            if y in (14, 26):
                col = (90, 90, 100)
            c.set(x, y, col)
    if gap < 1:
        # the lock: a gem light that pulses
        c.ellipse(15.5, 20.5, 2.4, 2.4, lambda nx, ny: mix((120, 20, 30), (255, 120, 120), glow))


def _portal(c, inside, phase, strength=1.0):
    for y in range(S - 1):
        for x in range(S):
            if not inside(x, y):
                continue
            dx, dy = x + 0.5 - 15.5, y + 0.5 - 19
            a = math.atan2(dy, dx)
            d = math.hypot(dx, dy)
            s = 0.5 + 0.5 * math.sin(a * 3 + d * 0.55 - phase)
            k = max(0.0, 1 - d / 16)
            col = mix((20, 70, 50), (120, 255, 170), s * 0.6 + k * 0.4)
            col = mix(col, (240, 255, 230), k * k * 0.7)
            c.set(x, y, scale(col, strength) if strength < 1 else col)


def exit_closed(frames=8):
    out = []
    for f in range(frames):
        c = Canvas(S, S)
        inside = _arch(c)
        glow = 0.5 + 0.5 * math.sin(2 * math.pi * f / frames)
        _door_leaves(c, inside, 0, glow)
        c.clean_key()
        out.append(c)
    return out


def exit_opening(frames=8):
    out = []
    for f in range(frames):
        c = Canvas(S, S)
        inside = _arch(c)
        t = (f + 1) / frames
        _portal(c, inside, f * 0.8, 0.35 + 0.65 * t)
        _door_leaves(c, inside, 10.5 * t, 1.0)
        c.clean_key()
        out.append(c)
    return out


def exit_open(frames=8):
    out = []
    for f in range(frames):
        c = Canvas(S, S)
        inside = _arch(c)
        _portal(c, inside, 2 * math.pi * f / frames)
        c.clean_key()
        out.append(c)
    return out


# --------------------------------------------------------------------------
# one-way tunnels: a stone pipe with chevrons running in its direction; with
# the hero inside the pipe glows and shows the hero's shadow

def tunnel(direction, occupied, frames=8):
    out = []
    for f in range(frames):
        c = Canvas(S, S)
        for y in range(S):
            for x in range(S):
                if 5 <= y <= 26:
                    u = (y + 0.5 - 16) / 11
                    dif = max(0.0, math.cos(u * 1.3 - 0.35))
                    col = scale((120, 112, 98), 0.35 + 0.8 * dif)
                    if y in (5, 26):
                        col = scale(col, 0.55)
                    c.set(x, y, col)
        # the bore
        for y in range(10, 22):
            for x in range(S):
                u = (y + 0.5 - 16) / 6
                if occupied:
                    col = mix((255, 220, 120), (140, 70, 20), abs(u))
                else:
                    col = mix((58, 48, 44), (28, 24, 30), abs(u))
                c.set(x, y, col)
        # rings at both ends of the pipe
        for y in range(5, 27):
            for xx in (0, 31):
                c.set(xx, y, scale(c.get(xx, y), 0.7))
        # chevrons move one cell-width per 8 frames (2 periods of 16 px)
        off = (f * 2) % 16
        for k in range(2):
            base_x = k * 16 + off
            for i in range(5):
                for t in (0, 1):
                    xx = base_x + (i if direction > 0 else 4 - i) + t
                    for yy in (11 + i, 20 - i):
                        col = (255, 255, 210) if occupied else (230, 190, 80)
                        c.set(xx % S, yy, col)
        if occupied:
            # the hero's head peeks out of the glow
            head = ["...O....", "..OHO...", ".OHHhO..", "OWWWWWO.", "OSSSSSO.",
                    "OSESESO.", ".OSSSO..", "..OOO..."]
            pal = {'O': (60, 40, 30), 'H': (64, 170, 64), 'h': (40, 110, 40),
                   'W': (240, 240, 230), 'S': (250, 202, 164), 'E': (44, 34, 70)}
            hx = 12 + (f % 4 in (1, 2))
            for y, row in enumerate(head):
                for x, ch in enumerate(row):
                    if ch in pal:
                        c.set(hx + x, 12 + y, pal[ch])
        c.clean_key()
        out.append(c)
    return out
