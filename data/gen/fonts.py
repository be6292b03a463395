"""The game's two text fonts, both made from the hand-drawn glyphs in
glyphs.txt:

* font.tga  - a grey TGA with the glyphs enlarged twice (with diagonal
  smoothing), shaded from bright at the top to darker at the bottom and given
  a soft drop shadow; the character table lives in the identification field
  and the glyph rectangles follow the pixel data.  The game colours it (Gold,
  Blue, ...) by scaling the grey levels.
* anti.qvr  - an 8 x 16 one-bit font with all 256 codes (ASCII, a few
  symbols and box-drawing characters, Latin-1 letters with accents).
"""

import os
import struct

from formats import tga_grey

HERE = os.path.dirname(os.path.abspath(__file__))
DESIGN_ROWS = 12


def load_glyphs(path=os.path.join(HERE, 'glyphs.txt')):
    glyphs = {}
    cur = None
    with open(path, encoding='ascii') as f:
        for line in f:
            line = line.rstrip('\r\n')
            if line.startswith('#') and cur is None:
                continue
            if line.startswith('char '):
                cur = ord(line[5])
                glyphs[cur] = []
                continue
            if line.startswith('code '):
                cur = int(line[5:])
                glyphs[cur] = []
                continue
            if cur is not None and line:
                glyphs[cur].append(line)
    out = {}
    for code, rows in glyphs.items():
        w = max(len(r) for r in rows)
        bits = [[1 if x < len(r) and r[x] == '#' else 0 for x in range(w)]
                for r in rows]
        while len(bits) < DESIGN_ROWS:
            bits.append([0] * w)
        assert len(bits) == DESIGN_ROWS, chr(code)
        out[code] = bits
    return out


def _empty(w, h=DESIGN_ROWS):
    return [[0] * w for _ in range(h)]


# --------------------------------------------------------------------------
# 8 x 16 cell font

def _cell_from_design(bits, top=2):
    """Centre a design glyph in an 8 x 16 cell, design row 0 at cell row top."""
    cell = [[0] * 8 for _ in range(16)]
    w = len(bits[0])
    ox = (8 - w) // 2
    for y, row in enumerate(bits):
        for x, b in enumerate(row):
            if b and 0 <= y + top < 16 and 0 <= x + ox < 8:
                cell[y + top][x + ox] = 1
    return cell


ACCENTS = {
    'grave': ['##...', '.##..'],
    'acute': ['..##.', '.##..'],
    'circ': ['.###.', '##.##'],
    'tilde': ['.##.#', '#.##.'],
    'diaer': ['##.##', '.....'],
    'ring': ['.###.', '.#.#.', '.###.'],
}


def _with_accent(base, accent, upper):
    cell = [r[:] for r in base]
    rows = ACCENTS[accent]
    top = 0 if upper else 2
    if accent == 'ring' and upper:
        top = -1
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            yy = top + y
            if ch == '#' and 0 <= yy < 16:
                cell[yy][1 + x] = 1
    return cell


def _cell_rows(rows):
    """A cell from 16 text rows of 8 characters."""
    return [[1 if ch == '#' else 0 for ch in r.ljust(8, '.')[:8]] for r in rows]


def _symbols():
    """A few pictographs and block graphics for the codes outside ASCII."""
    s = {}
    s['heart'] = _cell_rows(['', '', '', '.##.##..', '#######.', '#######.',
                             '#######.', '.#####..', '..###...', '...#....'] + [''] * 6)
    s['diamond'] = _cell_rows(['', '', '', '...#....', '..###...', '.#####..',
                               '#######.', '.#####..', '..###...', '...#....'] + [''] * 6)
    s['club'] = _cell_rows(['', '', '', '..###...', '..###...', '##.#.##.',
                            '#######.', '##.#.##.', '...#....', '..###...'] + [''] * 6)
    s['spade'] = _cell_rows(['', '', '', '...#....', '..###...', '.#####..',
                             '#######.', '#######.', '.#.#.#..', '..###...'] + [''] * 6)
    s['smile'] = _cell_rows(['', '', '.#####..', '#.....#.', '#.#.#.#.', '#.....#.',
                             '#.#.#.#.', '#..#..#.', '#.....#.', '.#####..'] + [''] * 6)
    s['bullet'] = _cell_rows(['', '', '', '', '', '..##....', '.####...',
                              '.####...', '..##....'] + [''] * 7)
    s['note'] = _cell_rows(['', '', '...####.', '...#..#.', '...#..#.', '...#..#.',
                            '...#..#.', '.###.##.', '####.##.', '.##.....'] + [''] * 6)
    s['right'] = _cell_rows(['', '', '', '#.......', '###.....', '#####...',
                             '#######.', '#####...', '###.....', '#.......'] + [''] * 6)
    s['left'] = [list(reversed(r[:7])) + [0] for r in s['right']]
    s['up'] = _cell_rows(['', '', '', '...#....', '..###...', '.#####..', '#######.',
                          '..###...', '..###...', '..###...', '..###...'] + [''] * 5)
    s['down'] = [r[:] for r in reversed(s['up'][:14])] + [[0] * 8, [0] * 8]
    s['box'] = _cell_rows(['', '', '', '#######.', '#.....#.', '#.....#.', '#.....#.',
                           '#.....#.', '#.....#.', '#######.'] + [''] * 6)
    full = [[1] * 8 for _ in range(16)]
    s['full'] = full
    s['light'] = [[1 if (x + 2 * y) % 4 == 0 else 0 for x in range(8)] for y in range(16)]
    s['medium'] = [[1 if (x + y) % 2 == 0 else 0 for x in range(8)] for y in range(16)]
    s['dark'] = [[0 if (x + 2 * y) % 4 == 0 else 1 for x in range(8)] for y in range(16)]
    s['upper'] = [[1] * 8 if y < 8 else [0] * 8 for y in range(16)]
    s['lower'] = [[0] * 8 if y < 8 else [1] * 8 for y in range(16)]
    s['lefthalf'] = [[1] * 4 + [0] * 4 for _ in range(16)]
    s['righthalf'] = [[0] * 4 + [1] * 4 for _ in range(16)]

    def box(l, r, u, d):
        c = [[0] * 8 for _ in range(16)]
        for x in range(8):
            if (x <= 3 and l) or (x >= 3 and r):
                c[7][x] = 1
        for y in range(16):
            if (y <= 7 and u) or (y >= 7 and d):
                c[y][3] = 1
        return c
    s['h'] = box(1, 1, 0, 0)
    s['v'] = box(0, 0, 1, 1)
    s['tl'] = box(0, 1, 0, 1)
    s['tr'] = box(1, 0, 0, 1)
    s['bl'] = box(0, 1, 1, 0)
    s['br'] = box(1, 0, 1, 0)
    s['lt'] = box(0, 1, 1, 1)
    s['rt'] = box(1, 0, 1, 1)
    s['tt'] = box(1, 1, 0, 1)
    s['bt'] = box(1, 1, 1, 0)
    s['cross'] = box(1, 1, 1, 1)
    return s


def build_cells(glyphs):
    cells = [[[0] * 8 for _ in range(16)] for _ in range(256)]
    for code, bits in glyphs.items():
        cells[code] = _cell_from_design(bits)
    sym = _symbols()
    # control codes: pictographs (they show only where a text is printed
    # with this font alone; the font collection uses 0..15 as switches)
    low = {1: 'smile', 3: 'heart', 4: 'diamond', 5: 'club', 6: 'spade',
           7: 'bullet', 14: 'note', 16: 'right', 17: 'left', 24: 'up',
           25: 'down', 26: 'right', 27: 'left', 127: 'box'}
    for code, name in low.items():
        cells[code] = sym[name]
    high = ['light', 'medium', 'dark', 'full', 'upper', 'lower', 'lefthalf',
            'righthalf', 'h', 'v', 'tl', 'tr', 'bl', 'br', 'lt', 'rt', 'tt', 'bt',
            'cross', 'heart', 'diamond', 'club', 'spade', 'smile', 'bullet',
            'note', 'left', 'right', 'up', 'down', 'box', 'box']
    for i, name in enumerate(high):
        cells[128 + i] = sym[name]

    def g(ch):
        return cells[ord(ch)]

    def flip_v(cell, shift=0):
        rows = [r[:] for r in reversed(cell)]
        return rows[-shift:] + rows[:-shift] if shift else rows

    # Latin-1 symbols
    cells[161] = flip_v(g('!'), 2)
    cells[191] = [list(reversed(r)) for r in flip_v(g('?'), 2)]
    cells[191] = [r[1:] + [0] for r in cells[191]]
    cells[183] = sym['bullet']
    cells[176] = _cell_rows(['', '', '..###...', '.##.##..', '..###...'] + [''] * 11)
    cells[177] = _cell_rows(['', '', '', '', '...#....', '...#....', '.#####..',
                             '...#....', '...#....', '', '.#####..'] + [''] * 5)
    cells[215] = _cell_rows(['', '', '', '', '', '.#...#..', '..#.#...', '...#....',
                             '..#.#...', '.#...#..'] + [''] * 6)
    cells[247] = _cell_rows(['', '', '', '', '...#....', '', '.#####..', '',
                             '...#....'] + [''] * 7)
    cells[171] = _cell_rows(['', '', '', '', '', '..#..#..', '.#..#...', '#..#....',
                             '.#..#...', '..#..#..'] + [''] * 6)
    cells[187] = [list(reversed(r[:7])) + [0] for r in cells[171]]
    cells[169] = _cell_rows(['', '', '.#####..', '#.....#.', '#.###.#.', '#.#...#.',
                             '#.#...#.', '#.###.#.', '#.....#.', '.#####..'] + [''] * 6)
    cells[163] = _cell_rows(['', '', '..###...', '.##.##..', '.##.....', '.##.....',
                             '#####...', '.##.....', '.##.....', '.##..##.',
                             '######..'] + [''] * 5)
    cells[162] = _cell_rows(['', '', '', '...#....', '.#####..', '##.#....', '##.#....',
                             '##.#....', '.#####..', '...#....'] + [''] * 6)
    cells[223] = _cell_rows(['', '', '.####...', '##..##..', '##..##..', '##.##...',
                             '##.###..', '##...##.', '##...##.', '##..##..',
                             '##.##...'] + [''] * 5)
    cells[160] = [[0] * 8 for _ in range(16)]
    dotless_i = [r[:] for r in g('i')]
    dotless_i[2] = [0] * 8
    dotless_i[3] = [0] * 8
    accents = ['grave', 'acute', 'circ', 'tilde', 'diaer', 'ring']
    for i, a in enumerate(accents):
        cells[192 + i] = _with_accent(g('A'), a, True)
        cells[224 + i] = _with_accent(g('a'), a, False)
    for i, a in enumerate(accents[:2] + ['circ', 'diaer']):
        cells[200 + i] = _with_accent(g('E'), a, True)
        cells[232 + i] = _with_accent(g('e'), a, False)
        cells[204 + i] = _with_accent(g('I'), a, True)
        cells[236 + i] = _with_accent(dotless_i, a, False)
        cells[217 + i] = _with_accent(g('U'), a, True)
        cells[249 + i] = _with_accent(g('u'), a, False)
    for i, a in enumerate(accents[:5]):
        cells[210 + i] = _with_accent(g('O'), a, True)
        cells[242 + i] = _with_accent(g('o'), a, False)
    cells[209] = _with_accent(g('N'), 'tilde', True)
    cells[241] = _with_accent(g('n'), 'tilde', False)
    cells[221] = _with_accent(g('Y'), 'acute', True)
    cells[253] = _with_accent(g('y'), 'acute', False)
    cells[255] = _with_accent(g('y'), 'diaer', False)
    cells[208] = g('D')
    cells[240] = g('d')
    for code, base in ((199, 'C'), (231, 'c')):
        c = [r[:] for r in g(base)]
        c[11][3] = c[11][4] = 1
        c[12][4] = 1
        c[13][2] = c[13][3] = 1
        cells[code] = c
    for code, base, top in ((216, 'O', 2), (248, 'o', 5)):
        c = [r[:] for r in g(base)]
        bottom = 10
        for k in range(7):
            c[int(round(bottom - (bottom - top) * k / 6))][k] = 1
        cells[code] = c
    for code, (b1, b2) in ((198, ('A', 'E')), (230, ('a', 'e'))):
        # squeeze the two letters into one cell: left half of the first and
        # right half of the second
        c1, c2 = g(b1), g(b2)
        cells[code] = [c1[y][:4] + c2[y][3:7] for y in range(16)]
    # whatever is still empty in 128..255 (except the no-break space) gets
    # a small box so missing characters are visible
    for code in range(128, 256):
        if code != 160 and not any(any(r) for r in cells[code]):
            cells[code] = sym['box']
    return cells


def make_qvr(glyphs):
    cells = build_cells(glyphs)
    out = bytearray(b'QVAR')
    out += bytes([0, 8, 16])
    for cell in cells:
        for row in cell:
            v = 0
            for x in range(8):
                if row[x]:
                    v |= 0x80 >> x
            out.append(v)
    assert len(out) == 4103
    return bytes(out)


# --------------------------------------------------------------------------
# Large grey TGA font

def _scale2x(bits):
    """EPX / Scale2x: doubles a one-bit picture and rounds off diagonals."""
    h, w = len(bits), len(bits[0])

    def p(x, y):
        return bits[y][x] if 0 <= x < w and 0 <= y < h else 0
    out = [[0] * (2 * w) for _ in range(2 * h)]
    for y in range(h):
        for x in range(w):
            P = p(x, y)
            A, B, C, D = p(x, y - 1), p(x + 1, y), p(x - 1, y), p(x, y + 1)
            e0 = e1 = e2 = e3 = P
            if C == A and C != D and A != B:
                e0 = A
            if A == B and A != C and B != D:
                e1 = B
            if D == C and D != B and C != A:
                e2 = C
            if B == D and B != A and D != C:
                e3 = D
            out[2 * y][2 * x] = e0
            out[2 * y][2 * x + 1] = e1
            out[2 * y + 1][2 * x] = e2
            out[2 * y + 1][2 * x + 1] = e3
    return out


TGA_FONT_HEIGHT = 28
TGA_TOP = 2


def make_tga_font(glyphs):
    """Returns the bytes of font.tga and the list of characters it holds."""
    codes = list(range(32, 127))
    pieces = []
    for code in codes:
        if code == 32:
            pieces.append((code, [[0] * 10 for _ in range(TGA_FONT_HEIGHT)]))
            continue
        bits = glyphs[code]
        cols = [x for x in range(len(bits[0])) if any(r[x] for r in bits)]
        x0, x1 = min(cols), max(cols)
        crop = [r[x0:x1 + 1] for r in bits]
        big = _scale2x(crop)
        w = len(big[0]) + 1          # one column for the drop shadow
        img = [[0] * w for _ in range(TGA_FONT_HEIGHT)]
        ink = [[0] * w for _ in range(TGA_FONT_HEIGHT)]
        for y, row in enumerate(big):
            for x, b in enumerate(row):
                if b:
                    ink[y + TGA_TOP][x] = 1
        cap_top, cap_bottom = TGA_TOP, TGA_TOP + 2 * 9 - 1
        for y in range(TGA_FONT_HEIGHT):
            for x in range(w):
                if ink[y][x]:
                    t = (y - cap_top) / (cap_bottom - cap_top)
                    t = max(0.0, min(1.25, t))
                    v = 250 - 100 * t
                    if y == 0 or not ink[y - 1][x]:
                        v = 255                       # bright top edge
                    elif y + 1 < TGA_FONT_HEIGHT and not ink[y + 1][x]:
                        v -= 35                       # darker lower edge
                    img[y][x] = int(max(110, min(255, v)))
                elif y > 0 and x > 0 and ink[y - 1][x - 1]:
                    img[y][x] = 64                    # drop shadow
        pieces.append((code, img))
    gap = 2
    width = sum(len(p[1][0]) for p in pieces) + gap * (len(pieces) + 1)
    rows = [[0] * width for _ in range(TGA_FONT_HEIGHT)]
    table = bytearray(32)
    trailer = bytearray()
    x = gap
    for code, img in pieces:
        w = len(img[0])
        for y in range(TGA_FONT_HEIGHT):
            rows[y][x:x + w] = img[y]
        table[code // 8] |= 0x80 >> (code % 8)
        trailer += struct.pack('<HHHH', x, 0, x + w - 1, TGA_FONT_HEIGHT - 1)
        x += w + gap
    data = tga_grey(width, TGA_FONT_HEIGHT, rows, bytes(table), bytes(trailer))
    return data, codes


def build(outdir, write):
    glyphs = load_glyphs()
    missing = [chr(c) for c in range(33, 127) if c not in glyphs]
    assert not missing, 'glyphs missing: %r' % missing
    files = []
    data, _ = make_tga_font(glyphs)
    files.append(write(outdir, 'font.tga', data))
    files.append(write(outdir, 'anti.qvr', make_qvr(glyphs)))
    return files
