"""Writes every picture of the game: map blocks, the hero, the outro's cast
and tiles, the title pictures and the outro stage map."""

import math
import random

import blocks
import figures
from fonts import load_glyphs, _scale2x
from formats import (tga_truecolor, anim_header, mapt, ANIM_LOOP,
                     ANIM_RANDOM_START)
from raster import Canvas, ValueNoise, strip, mix, scale

# Names of the picture files and the image names the tables use.
BLOCK_FILES = {}


def _strip_file(frames, flags=ANIM_LOOP | ANIM_RANDOM_START):
    c = strip(frames)
    ident = anim_header(len(frames), flags) if len(frames) > 1 else b''
    return tga_truecolor(c, ident)


# --------------------------------------------------------------------------
# text for the title pictures

def text_bits(glyphs, text, passes, gap):
    """One-bit picture of a text in the design font, enlarged by Scale2x
    `passes` times; gap is the space between letters in final pixels."""
    pics = []
    for ch in text:
        if ch == ' ':
            pics.append(None)
            continue
        bits = glyphs[ord(ch)]
        cols = [x for x in range(len(bits[0])) if any(r[x] for r in bits)]
        crop = [r[min(cols):max(cols) + 1] for r in bits[:9]]
        for _ in range(passes):
            crop = _scale2x(crop)
        pics.append(crop)
    k = 2 ** passes
    h = 9 * k
    w = sum((len(p[0]) if p else 4 * k) + gap for p in pics) - gap
    out = [[0] * w for _ in range(h)]
    x = 0
    for p in pics:
        if p is None:
            x += 4 * k + gap
            continue
        for y in range(h):
            for xx, b in enumerate(p[y]):
                if b:
                    out[y][x + xx] = 1
        x += len(p[0]) + gap
    return out


def paint_text(c, bits, ox, oy, top, bottom, outline, thick=2, shadow=3,
               shine=True):
    """Paint a text bitmap with a vertical gradient (top colour to bottom
    colour), a thick outline and a drop shadow."""
    h, w = len(bits), len(bits[0])

    def ink(x, y):
        return 0 <= y < h and 0 <= x < w and bits[y][x]
    # shadow
    for y in range(-thick, h + thick):
        for x in range(-thick, w + thick):
            near = any(ink(x + dx, y + dy) for dx in range(-thick, thick + 1)
                       for dy in range(-thick, thick + 1) if dx * dx + dy * dy <= thick * thick + 1)
            if near:
                c.set(ox + x + shadow, oy + y + shadow, (30, 22, 40))
    # outline
    for y in range(-thick, h + thick):
        for x in range(-thick, w + thick):
            if ink(x, y):
                continue
            near = any(ink(x + dx, y + dy) for dx in range(-thick, thick + 1)
                       for dy in range(-thick, thick + 1) if dx * dx + dy * dy <= thick * thick + 1)
            if near:
                c.set(ox + x, oy + y, outline)
    for y in range(h):
        t = y / max(1, h - 1)
        base = mix(top, bottom, t)
        for x in range(w):
            if not ink(x, y):
                continue
            col = base
            if shine and abs(t - 0.42) < 0.05:
                col = mix(col, (255, 255, 255), 0.55)
            if not ink(x, y - 1):
                col = mix(col, (255, 255, 255), 0.6)
            elif not ink(x, y + 1) or not ink(x + 1, y):
                col = scale(col, 0.72)
            c.set(ox + x, oy + y, col)


def logo(glyphs):
    """Title picture, 600 x 100."""
    c = Canvas(600, 100)
    bits = text_bits(glyphs, 'PEBBLEWICK', 3, 4)
    w = len(bits[0])
    ox = (600 - w) // 2
    paint_text(c, bits, ox, 12, (255, 236, 120), (224, 96, 20), (70, 30, 10),
               thick=3, shadow=5)
    rnd = random.Random(5)
    # sparkles on the letters
    for _ in range(9):
        x, y = rnd.randrange(ox, ox + w), rnd.randrange(16, 80)
        if c.get(x, y) == (0, 0, 0) or c.get(x, y) == (30, 22, 40):
            continue
        for i in range(-4, 5):
            a = 1 - abs(i) / 5
            c.blend(x + i, y, (255, 255, 255), a)
            c.blend(x, y + i, (255, 255, 255), a)
    c.clean_key()
    return c


def qvlogo(glyphs):
    """Studio picture, 480 x 72: a boulder badge and the studio name."""
    c = Canvas(480, 72)
    bits = text_bits(glyphs, 'QUARRY VALE', 2, 3)
    w = len(bits[0])
    total = 64 + 16 + w
    ox = (480 - total) // 2
    badge = blocks.boulder()[0]
    big = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            big.px[y][x] = badge.px[y // 2][x // 2]
    c.paste(big, ox, 4)
    g = blocks.gem(1, 1)[0]
    c.paste(g, ox + 34, 30)
    paint_text(c, bits, ox + 80, 18, (230, 240, 255), (90, 130, 200), (20, 30, 70),
               thick=2, shadow=3)
    c.clean_key()
    return c


def logolite(glyphs):
    c = Canvas(160, 32)
    bits = text_bits(glyphs, 'PEBBLEWICK', 1, 2)
    w = len(bits[0])
    paint_text(c, bits, (160 - w) // 2, 6, (255, 236, 120), (224, 96, 20),
               (70, 30, 10), thick=1, shadow=2, shine=False)
    c.clean_key()
    return c


# --------------------------------------------------------------------------
# outro tiles

def castle_wall():
    rnd = random.Random(71)
    n = ValueNoise(72, 8)
    c = Canvas(32, 32)
    c.rect(0, 0, 32, 32, (60, 58, 70))
    for row in range(2):
        y0 = row * 16
        off = 0 if row == 0 else 8
        for bx in range(-1, 2):
            x0 = bx * 16 + off
            base = rnd.choice([(124, 122, 136), (112, 110, 126), (132, 128, 140)])
            for y in range(y0 + 1, y0 + 15):
                for x in range(x0 + 1, x0 + 15):
                    if not 0 <= x < 32:
                        continue
                    col = scale(base, 0.82 + 0.32 * n.fbm(x / 4, y / 4, 2))
                    if y == y0 + 1 or x == x0 + 1:
                        col = mix(col, (210, 210, 225), 0.35)
                    if y == y0 + 14 or x == x0 + 14:
                        col = scale(col, 0.65)
                    c.set(x, y, col)
    return c


def lawn():
    rnd = random.Random(81)
    n = ValueNoise(82, 4)
    c = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            v = n.fbm(x / 8, y / 8, 2)
            c.set(x, y, mix((34, 96, 36), (74, 150, 52), v))
    for _ in range(60):
        x, y = rnd.randrange(32), rnd.randrange(32)
        h = rnd.randint(2, 4)
        for i in range(h):
            c.set(x, (y - i) % 32, mix((60, 130, 44), (150, 220, 90), i / max(1, h - 1)))
    for _ in range(3):
        x, y = rnd.randrange(2, 30), rnd.randrange(2, 30)
        col = rnd.choice([(250, 250, 250), (250, 220, 70), (240, 120, 160)])
        for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
            c.set(x + dx, y + dy, col)
        c.set(x, y, (250, 200, 40))
    return c


# --------------------------------------------------------------------------
# marks beside the map names: a shape for each state, so that the state can
# be read without telling the colours apart

MARK_SIZE = 24


def mark_locked():
    """A padlock: a shackle over a body with a keyhole."""
    c = Canvas(MARK_SIZE, MARK_SIZE)
    metal, dark = (200, 200, 214), (70, 70, 84)
    for t in range(2):
        c.vline(7 + t, 5, 11, metal)
        c.vline(15 + t, 5, 11, metal)
        c.hline(9, 14, 3 + t, metal)
    c.set(8, 4, metal)
    c.set(15, 4, metal)
    c.rect(5, 11, 14, 10, metal)
    c.frame(5, 11, 14, 10, dark)
    c.rect(11, 14, 2, 2, dark)
    c.vline(11, 16, 18, dark)
    c.vline(12, 16, 18, dark)
    c.outline((40, 40, 48))
    c.clean_key()
    return c


def mark_open():
    """A play arrow pointing at the name."""
    c = Canvas(MARK_SIZE, MARK_SIZE)
    c.polygon([(7, 4), (7, 19), (18, 11.5)], (250, 250, 120), aa=True)
    c.outline((60, 60, 20))
    c.clean_key()
    return c


def mark_completed():
    """A tick."""
    c = Canvas(MARK_SIZE, MARK_SIZE)
    colour = (120, 250, 120)
    for t in range(3):
        c.line(3, 12 + t, 9, 18 + t, colour)
        c.line(9, 18 + t, 20, 5 + t, colour)
    c.outline((20, 60, 20))
    c.clean_key()
    return c


MARKS = [('marklock.tga', mark_locked), ('markopen.tga', mark_open),
         ('marktick.tga', mark_completed)]


# The outro stage: '#' castle wall, '.' lawn, ' ' dark floor, figures:
# '1'/'2' guards at the gate, '3' guards beside the boss 'b'.
OUTRO_MAP = [
    '....................',
    '....................',
    '...#################',
    '   #               #',
    '   #     3 b 3     #',
    '  1#               #',
    '                   #',
    '  2#               #',
    '   #               #',
    '   #.....     .....#',
    '...#################',
    '....................',
    '%%%%%%%%%%%%%%%%%%%%',
]


def build(outdir, write):
    glyphs = load_glyphs()
    grids = figures.load_figures()
    files = []

    def put(name, data):
        files.append(write(outdir, name, data))

    # map blocks
    put('grass.tga', tga_truecolor(blocks.earth()[0]))
    put('wall.tga', tga_truecolor(blocks.brick_wall()[0]))
    put('steel.tga', tga_truecolor(blocks.steel()[0]))
    put('plasma.tga', _strip_file(blocks.plasma(), ANIM_LOOP))
    put('boulder.tga', tga_truecolor(blocks.boulder()[0]))
    for v in range(1, 5):
        put('diam%d_.tga' % v, _strip_file(blocks.gem(v)))
    put('balloon1.tga', tga_truecolor(blocks.balloon((220, 50, 60))[0]))
    put('balloon2.tga', tga_truecolor(blocks.balloon((60, 120, 230))[0]))
    put('barrel.tga', tga_truecolor(blocks.barrel()[0]))
    put('xplosion.tga', _strip_file(blocks.explosion(), 0))
    put('exit0_.tga', _strip_file(blocks.exit_closed(), ANIM_LOOP))
    put('exit2_.tga', _strip_file(blocks.exit_opening(), 0))
    put('exit1_.tga', _strip_file(blocks.exit_open(), ANIM_LOOP))
    put('tunnel1.tga', _strip_file(blocks.tunnel(+1, False), ANIM_LOOP))
    put('tunnel2.tga', _strip_file(blocks.tunnel(-1, False), ANIM_LOOP))
    put('tunner1.tga', _strip_file(blocks.tunnel(+1, True), ANIM_LOOP))
    put('tunner2.tga', _strip_file(blocks.tunnel(-1, True), ANIM_LOOP))
    # the hero: frames up, right, down, left
    put('elf.tga', _strip_file(figures.hero_frames(grids), 0))
    # outro cast and tiles
    for k, letter in enumerate('abcd'):
        put('elfk%s2.tga' % letter, tga_truecolor(figures.kid(grids, k)))
    put('elfmrs2.tga', tga_truecolor(figures.mother(grids)))
    put('elfbad1.tga', tga_truecolor(figures.guard(grids, 'down')))
    put('elfbad2.tga', tga_truecolor(figures.guard(grids, 'left')))
    put('elfbad4.tga', tga_truecolor(figures.guard(grids, 'right')))
    put('elfboss1.tga', tga_truecolor(figures.boss(grids, 'down')))
    put('elfboss4.tga', tga_truecolor(figures.boss(grids, 'right')))
    put('castle.tga', tga_truecolor(castle_wall()))
    put('lawn.tga', tga_truecolor(lawn()))
    gems = [blocks.gem(v, 1, 16)[0] for v in range(1, 5)]
    put('gems16.tga', _strip_file(gems, 0))
    # title pictures
    put('logo.tga', tga_truecolor(logo(glyphs)))
    put('qvlogo.tga', tga_truecolor(qvlogo(glyphs)))
    put('logolite.tga', tga_truecolor(logolite(glyphs)))
    # the map selection's state marks
    for name, make in MARKS:
        put(name, tga_truecolor(make()))
    # the outro stage
    put('outro.mpt', mapt(OUTRO_MAP, 'Pebblewick team', 'Outro', 'Pebblewick'))
    return files
