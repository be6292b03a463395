"""Developer tool: renders contact sheets of the generated data so it can be
looked at (PPM written here, turned into PNG with ImageMagick's convert when
it is installed).

    python3 preview.py DATADIR OUTDIR
"""

import os
import struct
import subprocess
import sys

from raster import Canvas


def read_tga(path):
    with open(path, 'rb') as f:
        d = f.read()
    idlen, _, itype = d[0], d[1], d[2]
    w, h = struct.unpack_from('<HH', d, 12)
    depth, desc = d[16], d[17]
    ident = d[18:18 + idlen]
    p = 18 + idlen
    c = Canvas(w, h)
    rows = []
    if itype == 2:
        bpp = depth // 8
        for y in range(h):
            row = []
            for x in range(w):
                b, g, r = d[p], d[p + 1], d[p + 2]
                p += bpp
                row.append((r, g, b))
            rows.append(row)
    elif itype == 3:
        for y in range(h):
            rows.append([(v, v, v) for v in d[p:p + w]])
            p += w
    else:
        raise ValueError('type %d' % itype)
    if not desc & 0x20:
        rows.reverse()
    c.px = rows
    return c, ident, d[p:]


def tga_font_glyphs(path):
    c, ident, trailer = read_tga(path)
    glyphs = {}
    k = 0
    for code in range(256):
        if ident[code // 8] & (0x80 >> (code % 8)):
            l, t, r, b = struct.unpack_from('<HHHH', trailer, 8 * k)
            glyphs[code] = (l, t, r - l + 1, b - t + 1)
            k += 1
    return c, glyphs


def draw_tga_text(dst, font, glyphs, text, x, y, colour, letter=1, space=10):
    for ch in text:
        if ch == ' ':
            x += space
            continue
        g = glyphs.get(ord(ch))
        if not g:
            x += letter
            continue
        gx, gy, gw, gh = g
        for yy in range(gh):
            for xx in range(gw):
                v = font.px[gy + yy][gx + xx][0]
                if v:
                    dst.set(x + xx, y + gy + yy, tuple(c * v // 255 for c in colour))
        x += gw + letter
    return x


def draw_qvr_text(dst, path, text, x, y, colour):
    with open(path, 'rb') as f:
        d = f.read()
    w, h = d[5], d[6]
    for ch in text:
        base = 7 + ord(ch) * h
        for yy in range(h):
            bits = d[base + yy]
            for xx in range(8):
                if bits & (0x80 >> xx):
                    dst.set(x + xx, y + yy, colour)
        x += w
    return x


def save_png(canvas, path):
    ppm = path[:-4] + '.ppm'
    with open(ppm, 'wb') as f:
        f.write(b'P6 %d %d 255\n' % (canvas.w, canvas.h))
        for row in canvas.px:
            for p in row:
                f.write(bytes(p))
    try:
        subprocess.run(['convert', ppm, path], check=True)
        os.remove(ppm)
    except (OSError, subprocess.CalledProcessError):
        pass


def enlarge(c, n):
    out = Canvas(c.w * n, c.h * n)
    for y in range(out.h):
        for x in range(out.w):
            out.px[y][x] = c.px[y // n][x // n]
    return out


def main():
    data, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    # fonts
    font, glyphs = tga_font_glyphs(os.path.join(data, 'font.tga'))
    sheet = Canvas(640, 480, (16, 16, 16))
    colours = [(255, 192, 64), (64, 192, 255), (255, 64, 192), (64, 255, 192),
               (255, 64, 64), (255, 255, 64), (64, 255, 64), (255, 255, 255)]
    texts = ['Select player', 'Diamonds: 17   Map: 12', 'Map Completed!',
             'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz',
             '0123456789 !"#$%&\'()*+,-./:;<=>?@[\\]^_`{|}~', 'Press Space!',
             'The quick brown fox jumps over the lazy dog.']
    for i, t in enumerate(texts):
        draw_tga_text(sheet, font, glyphs, t, 8, 8 + i * 32, colours[i % 8], 1, 10)
    q = os.path.join(data, 'anti.qvr')
    draw_qvr_text(sheet, q, 'Anti: The quick brown fox jumps over the lazy dog 0123456789',
                  8, 270, (255, 255, 255))
    for row in range(8):
        draw_qvr_text(sheet, q, ''.join(chr(c) for c in range(row * 32, row * 32 + 32)),
                      8, 292 + row * 18, (200, 220, 255))
    save_png(sheet, os.path.join(out, 'fonts.png'))


if __name__ == '__main__':
    main()
