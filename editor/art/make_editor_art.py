#!/usr/bin/env python3
"""Makes the map editor's pictures from the game's block art.

    make_editor_art.py --tga DIR --out DIR

Reads the block pictures (TGA, as the data generator writes them) from --tga
and writes into --out: block0.png .. block12.png (32 x 32, block index order),
the tool icons icon_<name>.png and editor_art.qrc listing them all. A picture
that is missing or unreadable becomes a plain coloured square, so the editor
always gets a full set.
"""

import argparse
import os
import struct
import sys
import zlib

S = 32

# Block index -> (picture file, frame number); block 0 (empty) is black.
BLOCKS = [
    (None, 0),
    ('balloon1.tga', 0),
    ('barrel.tga', 0),
    ('boulder.tga', 0),
    ('diam1_.tga', 0),
    ('elf.tga', 2),        # the hero facing down
    ('exit0_.tga', 0),
    ('grass.tga', 0),
    ('plasma.tga', 0),
    ('steel.tga', 0),
    ('tunnel2.tga', 0),    # passable leftwards
    ('tunnel1.tga', 0),    # passable rightwards
    ('wall.tga', 0),
]

FALLBACK = [(0, 0, 0), (220, 50, 60), (200, 120, 40), (130, 130, 130), (80, 220, 240), (250, 220, 90),
            (90, 200, 90), (170, 120, 60), (150, 60, 200), (110, 120, 140), (60, 90, 200), (60, 160, 200),
            (180, 60, 40)]


def read_tga(path, frame):
    """The 32 x 32 frame of a TGA strip as rows of (r, g, b), or None."""
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except OSError:
        return None
    if len(data) < 18:
        return None
    idlen, cmaptype, imgtype = data[0], data[1], data[2]
    w, h, bpp, desc = struct.unpack_from('<HHBB', data, 12)
    if cmaptype != 0 or imgtype not in (2, 3) or bpp not in (8, 24, 32):
        return None
    bytes_pp = bpp // 8
    start = 18 + idlen
    if len(data) < start + w * h * bytes_pp or w < (frame + 1) * S or h < S:
        return None
    rows = []
    for y in range(S):
        src_y = y if desc & 0x20 else h - 1 - y
        row = []
        for x in range(frame * S, frame * S + S):
            p = start + (src_y * w + x) * bytes_pp
            if bytes_pp == 1:
                v = data[p]
                row.append((v, v, v))
            else:
                row.append((data[p + 2], data[p + 1], data[p]))
        rows.append(row)
    return rows


def png(rows):
    """PNG file of rows of (r, g, b) pixels, or of (r, g, b, a) pixels."""
    h, w = len(rows), len(rows[0])
    colour_type = 6 if len(rows[0][0]) == 4 else 2
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, colour_type, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def square(colour):
    return [[colour] * S for _ in range(S)]


def shrink(rows, size):
    """Nearest-neighbour copy of a 32 x 32 picture at size x size."""
    return [[rows[y * S // size][x * S // size] for x in range(size)] for y in range(size)]


def paste(dst, src, x0, y0):
    for y, row in enumerate(src):
        for x, px in enumerate(row):
            if 0 <= y0 + y < S and 0 <= x0 + x < S:
                dst[y0 + y][x0 + x] = px


def line(dst, x0, y0, x1, y1, colour, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i // steps
        y = y0 + (y1 - y0) * i // steps
        for dy in range(width):
            for dx in range(width):
                if 0 <= y + dy < S and 0 <= x + dx < S:
                    dst[y + dy][x + dx] = colour


def box(dst, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            dst[y][x] = colour


def icons(blocks):
    """Tool icons built from the block pictures."""
    white, yellow, red = (240, 240, 240), (250, 210, 60), (230, 60, 50)
    wall, sand, steel = blocks[12], blocks[7], blocks[9]
    out = {}

    pencil = square((0, 0, 0))
    paste(pencil, shrink(wall, 12), 2, 18)
    line(pencil, 28, 3, 14, 17, yellow, 3)
    line(pencil, 13, 18, 11, 20, white, 2)
    out['pencil'] = pencil

    fill = square((0, 0, 0))
    paste(fill, shrink(sand, 20), 6, 10)
    line(fill, 4, 2, 4, 9, white, 2)
    line(fill, 4, 9, 16, 9, white, 2)
    out['fill'] = fill

    tile = shrink(wall, 8)
    rect = square((0, 0, 0))
    filled = square((0, 0, 0))
    for ty in range(4):
        for tx in range(4):
            paste(filled, tile, tx * 8, ty * 8)
            if tx in (0, 3) or ty in (0, 3):
                paste(rect, tile, tx * 8, ty * 8)
    out['rect'] = rect
    out['filledrect'] = filled

    # Save, Open, Undo, Redo and Check are drawn by the editor itself
    # (EditorIcons.cpp) in the shapes every editor uses.

    test = [row[:] for row in blocks[5]]
    for i in range(8):
        line(test, 22, 18 + i, 22 + (8 - i) if i < 4 else 22 + i, 18 + i, (80, 230, 80))
    out['test'] = test

    lock = [row[:] for row in steel]
    box(lock, 9, 15, 23, 27, yellow)
    line(lock, 11, 8, 11, 15, yellow, 2)
    line(lock, 20, 8, 20, 15, yellow, 2)
    line(lock, 11, 7, 21, 7, yellow, 2)
    box(lock, 15, 19, 16, 23, red)
    out['lock'] = lock
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--tga', required=True)
    ap.add_argument('--out', required=True)
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)

    blocks = []
    for i, (name, frame) in enumerate(BLOCKS):
        rows = read_tga(os.path.join(args.tga, name), frame) if name else None
        blocks.append(rows if rows else square(FALLBACK[i]))

    files = []
    for i, rows in enumerate(blocks):
        files.append(('block%d.png' % i, rows))
    for name, rows in icons(blocks).items():
        files.append(('icon_%s.png' % name, rows))
    for name, rows in files:
        with open(os.path.join(args.out, name), 'wb') as f:
            f.write(png(rows))
    with open(os.path.join(args.out, 'editor_art.qrc'), 'w') as f:
        f.write('<RCC>\n  <qresource prefix="/art">\n')
        for name, _ in files:
            f.write('    <file>%s</file>\n' % name)
        f.write('  </qresource>\n</RCC>\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
