#!/usr/bin/env python3
"""Draws the desktop icons of the game and of the map editor from the game's art.

    make_icons.py --out DIR

Writes DIR/<size>/pebblewick.png (the hero with a diamond) and
DIR/<size>/pebblewick-mapeditor.png (the editor's pencil tool over a brick
wall) for every size of SIZES. Black, the colour key of the game's pictures,
becomes transparent. The pictures come from the game's data generator
(data/gen) and the editor's art script (editor/art); the output is the same
on every run.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'data', 'gen'))
sys.path.insert(0, os.path.join(ROOT, 'editor', 'art'))

import blocks  # noqa: E402
import figures  # noqa: E402
import make_editor_art  # noqa: E402
from raster import KEY  # noqa: E402

SIZES = (16, 32, 48, 64, 128, 256)
S = 32


def resample(rows, size):
    """RGBA rows of a 32 x 32 picture drawn at size x size: each target pixel
    averages the source pixels it covers, the colour key counting as
    transparent (so enlarging by whole factors keeps the pixels sharp)."""
    out = []
    for ty in range(size):
        y0, y1 = ty * S / size, (ty + 1) * S / size
        row = []
        for tx in range(size):
            x0, x1 = tx * S / size, (tx + 1) * S / size
            total = opaque = 0.0
            acc = [0.0, 0.0, 0.0]
            for sy in range(int(y0), min(S, int(-(-y1 // 1)))):
                wy = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), min(S, int(-(-x1 // 1)))):
                    w = wy * (min(x1, sx + 1) - max(x0, sx))
                    if w <= 0:
                        continue
                    total += w
                    px = rows[sy][sx]
                    if px != KEY:
                        opaque += w
                        for i in range(3):
                            acc[i] += px[i] * w
            if opaque <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(a / opaque)) for a in acc) +
                           (int(round(255 * opaque / total)),))
        out.append(row)
    return out


def overlay(dst, src, ox, oy):
    """Draws the opaque pixels of RGBA rows src onto dst at (ox, oy)."""
    for y, row in enumerate(src):
        for x, px in enumerate(row):
            if px[3] and 0 <= oy + y < len(dst) and 0 <= ox + x < len(dst[0]):
                a = px[3] / 255
                under = dst[oy + y][ox + x]
                dst[oy + y][ox + x] = tuple(int(round(px[i] * a + under[i] * (1 - a))) for i in range(3)) + \
                    (max(px[3], under[3]),)


def resample_native(rows):
    """RGBA rows of a picture drawn at its own size."""
    return [[(0, 0, 0, 0) if px == KEY else tuple(px) + (255,) for px in row] for row in rows]


def game_icon(hero, size):
    icon = resample(hero, size)
    gem_size = max(8, size // 2)
    gem = blocks.gem(1, frames=1, size=gem_size)[0]
    overlay(icon, resample_native(gem.px), size - gem_size, size - gem_size)
    return icon


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--out', required=True)
    args = ap.parse_args(argv)

    hero = figures.hero_frames(figures.load_figures())[2].px  # facing down
    # The editor's tool icons are drawn from its block pictures; the pencil
    # needs only the brick wall (block 12).
    block_rows = [make_editor_art.square(c) for c in make_editor_art.FALLBACK]
    block_rows[12] = blocks.brick_wall()[0].px
    pencil = make_editor_art.icons(block_rows)['pencil']

    for size in SIZES:
        folder = os.path.join(args.out, str(size))
        os.makedirs(folder, exist_ok=True)
        for name, rows in (('pebblewick.png', game_icon(hero, size)),
                           ('pebblewick-mapeditor.png', resample(pencil, size))):
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(make_editor_art.png(rows))
    return 0


if __name__ == '__main__':
    sys.exit(main())
