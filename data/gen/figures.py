"""Characters: the hero (four facings), and the outro's cast (the hero's
family, the guards and their boss), all recoloured from the hand-drawn
figures in figures.txt."""

import os

from raster import Canvas, from_grid, scale, mix

HERE = os.path.dirname(os.path.abspath(__file__))


def load_figures(path=os.path.join(HERE, 'figures.txt')):
    out = {}
    cur = None
    with open(path, encoding='ascii') as f:
        for line in f:
            line = line.rstrip('\r\n')
            if line.startswith('#'):
                continue
            if line.startswith('sprite '):
                cur = line.split()[1]
                out[cur] = []
                continue
            if cur and line:
                out[cur].append(line)
    return out


def palette(hat, tunic, hair, band=(240, 240, 230), legs=(96, 72, 54),
            boots=(122, 72, 40), skin=(250, 202, 164), belt=(110, 70, 34),
            buckle=(250, 214, 70)):
    return {
        'O': (40, 30, 46),
        'H': hat, 'h': scale(hat, 0.68), 'L': mix(hat, (255, 255, 255), 0.35),
        'W': band, 'w': scale(band, 0.78),
        'S': skin, 's': scale(skin, 0.8), 'E': (44, 34, 70),
        'R': mix(skin, (230, 90, 90), 0.45),
        'A': hair, 'a': scale(hair, 0.72),
        'T': tunic, 't': scale(tunic, 0.7),
        'B': belt, 'Y': buckle,
        'P': legs, 'p': scale(legs, 0.72),
        'K': boots, 'k': scale(boots, 0.7),
    }


HERO = palette(hat=(64, 170, 64), tunic=(56, 124, 210), hair=(236, 184, 64))
GUARD = palette(hat=(150, 156, 170), tunic=(170, 40, 40), hair=(110, 70, 40),
                band=(96, 100, 116), legs=(70, 60, 60), boots=(70, 60, 64))
BOSS = palette(hat=(120, 50, 160), tunic=(70, 40, 90), hair=(180, 180, 190),
               band=(240, 200, 60), legs=(50, 40, 60), boots=(40, 36, 48),
               skin=(214, 196, 160), belt=(200, 160, 40))
MOTHER = palette(hat=(220, 80, 140), tunic=(230, 120, 170), hair=(200, 120, 50),
                 legs=(230, 120, 170), boots=(150, 60, 90))
KIDS = [
    palette(hat=(230, 200, 60), tunic=(80, 180, 120), hair=(236, 184, 64)),
    palette(hat=(80, 170, 230), tunic=(230, 140, 60), hair=(160, 96, 40)),
    palette(hat=(230, 90, 80), tunic=(140, 110, 220), hair=(236, 184, 64)),
    palette(hat=(120, 210, 90), tunic=(220, 90, 150), hair=(120, 70, 40)),
]


def _fig(grids, name, pal):
    rows = grids[name]
    w = max(len(r) for r in rows)
    c = from_grid([r.ljust(w, '.') for r in rows], pal)
    c.clean_key()
    return c


def hero_frames(grids):
    """Frames in the order up, right, down, left."""
    up = _fig(grids, 'back', HERO)
    down = _fig(grids, 'front', HERO)
    right = _fig(grids, 'side', HERO)
    left = right.mirrored()
    return [up, right, down, left]


def _spear(c, x, top, bottom):
    for y in range(top + 4, bottom + 1):
        c.set(x, y, (130, 86, 44))
        c.set(x + 1, y, (90, 56, 28))
    # steel point
    pts = ["..#..", ".###.", ".###.", "#####", "..#.."]
    for y, r in enumerate(pts):
        for xx, ch in enumerate(r):
            if ch == '#':
                col = (230, 236, 246) if xx <= 2 else (150, 158, 176)
                c.set(x - 2 + xx, top + y, col)
    c.set(x, top + 5, (40, 30, 46))
    c.set(x + 1, top + 5, (40, 30, 46))


def guard(grids, facing):
    """A 36 x 36 guard with a spear; facing 'down', 'left' or 'right'."""
    c = Canvas(36, 36)
    if facing == 'down':
        body = _fig(grids, 'front', GUARD)
        c.paste(body, 2, 4)
        _spear(c, 29, 0, 35)
        # the hand holding it
        c.set(28, 25, GUARD['S'])
        c.set(30, 25, GUARD['S'])
    else:
        body = _fig(grids, 'side', GUARD)
        c.paste(body, 2, 4)
        _spear(c, 26, 0, 35)
        c.set(25, 25, GUARD['S'])
        if facing == 'left':
            c = c.mirrored()
    c.clean_key()
    return c


def _crown(c, x0, y0):
    rows = ["#.#.#.#", "#######", "#Y###Y#"]
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch == '#':
                c.set(x0 + x, y0 + y, (250, 210, 60) if y < 2 else (200, 150, 30))
            elif ch == 'Y':
                c.set(x0 + x, y0 + y, (220, 40, 60))


def boss(grids, facing):
    if facing == 'down':
        c = _fig(grids, 'front', BOSS)
        _crown(c, 12, 5)
    else:
        c = _fig(grids, 'side', BOSS)
        _crown(c, 12, 5)
    # a dark cape behind the shoulders
    for y in range(20, 30):
        for x in (9, 23) if facing == 'down' else (10,):
            if c.get(x, y) == (0, 0, 0):
                c.set(x, y, (120, 20, 40))
    if facing == 'right':
        pass
    c.clean_key()
    return c


def mother(grids):
    c = _fig(grids, 'side', MOTHER)
    # long hair down the back and a skirt in place of the legs
    for y in range(12, 22):
        for x in range(8, 11):
            if c.get(x, y) in ((0, 0, 0), MOTHER['O']):
                c.set(x, y, MOTHER['a'] if x < 10 else MOTHER['A'])
    for y in range(26, 29):
        for x in range(9, 23):
            if c.get(x, y) != (0, 0, 0) or 11 <= x <= 20:
                c.set(x, y, MOTHER['T'] if x < 19 else MOTHER['t'])
    c.outline(MOTHER['O'])
    c.clean_key()
    return c.mirrored()


def kid(grids, k):
    c = _fig(grids, 'kid', KIDS[k])
    return c.mirrored()
