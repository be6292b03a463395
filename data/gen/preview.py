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


def sheet_pictures(data, out):
    """Every picture file enlarged twice, strips shown frame by frame."""
    names = sorted(n for n in os.listdir(data) if n.endswith('.tga') and n != 'font.tga'
                   and not n.startswith('logo') and n != 'qvlogo.tga')
    sheet = Canvas(1280, 1000, (48, 44, 56))
    x, y, rowh = 4, 4, 0
    for n in names:
        c, _, _ = read_tga(os.path.join(data, n))
        big = enlarge(c, 2)
        if x + big.w > sheet.w:
            x, y = 4, y + rowh + 6
            rowh = 0
        sheet.paste(big, x, y, key=False)
        x += big.w + 6
        rowh = max(rowh, big.h)
    save_png(sheet.crop(0, 0, 1280, y + rowh + 4), os.path.join(out, 'pictures.png'))


def mock_play(data, out):
    """A made-up play screen with every block, at real size."""
    rows = [
        '%%%%%%%%%%%%%%%%%%%%',
        '%..$.@..#####..0...%',
        '%.@@..&.#=.=#..@.$.%',
        '%....$..#.=.#.....!%',
        '%...*...#####..$...%',
        '%.>>>.....<<<..&...%',
        '%..........$.......%',
        '%###...@@@...0...###',
        '%.$..X.......$.....%',
        '%...&.....====.....%',
        '%..@...$.....@.....%',
        '%%%%%%%%%%%%%%%%%%%%',
    ]
    files = {'.': 'grass.tga', '#': 'wall.tga', '%': 'steel.tga', '=': 'plasma.tga',
             '@': 'boulder.tga', '&': 'barrel.tga', '!': 'exit0_.tga', '>': 'tunnel1.tga',
             '<': 'tunner2.tga', 'X': 'xplosion.tga', '*': 'elf.tga'}
    pics = {k: read_tga(os.path.join(data, v))[0] for k, v in files.items()}
    gems = [read_tga(os.path.join(data, 'diam%d_.tga' % i))[0] for i in range(1, 5)]
    balls = [read_tga(os.path.join(data, 'balloon%d.tga' % i))[0] for i in (1, 2)]
    logol = read_tga(os.path.join(data, 'logolite.tga'))[0]
    scr = Canvas(640, 480)
    scr.paste(logol, 240, 7, key=False)
    for i in range(4):
        scr.hline(0, 639, 47 - i, (255 - 64 * i,) * 3)
        scr.hline(0, 639, 432 + i, (255 - 64 * i,) * 3)
    k = 0
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch == ' ':
                continue
            if ch == '$':
                p = gems[k % 4].crop(32 * (k % 8), 0, 32, 32)
                k += 1
            elif ch == '0':
                p = balls[k % 2]
                k += 1
            else:
                p = pics[ch]
                frame = (x + y) % max(1, p.w // 32)
                if ch == '*':
                    frame = 2
                if ch == 'X':
                    frame = 6
                p = p.crop(32 * frame, 0, 32, 32)
            scr.paste(p, x * 32, y * 32 + 48, key=False)
    font, glyphs = tga_font_glyphs(os.path.join(data, 'font.tga'))
    x = draw_tga_text(scr, font, glyphs, 'Diamonds: ', 16, 443, (255, 192, 64), 2)
    draw_tga_text(scr, font, glyphs, '12', x, 443, (64, 192, 255), 2)
    draw_tga_text(scr, font, glyphs, 'Map: ', 520, 443, (255, 192, 64), 2)
    save_png(scr, os.path.join(out, 'play.png'))


def mock_splash(data, out):
    scr = Canvas(640, 480)
    scr.paste(read_tga(os.path.join(data, 'qvlogo.tga'))[0], 80, 24, key=False)
    scr.paste(read_tga(os.path.join(data, 'logo.tga'))[0], 20, 194, key=False)
    q = os.path.join(data, 'anti.qvr')
    draw_qvr_text(scr, q, 'V1.06.0002', 540, 296, (255, 255, 255))
    save_png(scr, os.path.join(out, 'splash.png'))


def mock_outro(data, out):
    import struct as _s
    with open(os.path.join(data, 'outro.mpt'), 'rb') as f:
        lines = f.read().decode('latin-1').split('\r\n')
    rows = [l[2:] for l in lines if l.startswith('MP')]
    pics = {'#': ('castle.tga', 0, 0), '.': ('lawn.tga', 0, 0), '1': ('elfbad2.tga', -4, -4),
            '2': ('elfbad2.tga', -4, 0), '3': ('elfbad1.tga', -2, -4), 'b': ('elfboss1.tga', 0, 0)}
    scr = Canvas(640, 480)
    for y, r in enumerate(rows[:12]):
        for x, ch in enumerate(r):
            if ch in pics:
                n, dx, dy = pics[ch]
                scr.paste(read_tga(os.path.join(data, n))[0], x * 32 + dx, y * 32 + 48 + dy)
    elf, _, _ = read_tga(os.path.join(data, 'elf.tga'))
    scr.paste(elf.crop(64, 0, 32, 32), 352, 272)
    scr.paste(read_tga(os.path.join(data, 'elfmrs2.tga'))[0], 500, 304)
    for i, k in enumerate('abcd'):
        scr.paste(read_tga(os.path.join(data, 'elfk%s2.tga' % k))[0], 540 + i * 24, 312)
    scr.paste(read_tga(os.path.join(data, 'elfboss4.tga'))[0], 200, 100)
    scr.paste(read_tga(os.path.join(data, 'elfbad4.tga'))[0], 240, 100)
    g = read_tga(os.path.join(data, 'gems16.tga'))[0]
    scr.paste(g, 360, 230)
    save_png(scr, os.path.join(out, 'outro.png'))


def all_sheets(data, out):
    sheet_pictures(data, out)
    mock_play(data, out)
    mock_splash(data, out)
    mock_outro(data, out)


if __name__ == '__main__' and len(sys.argv) > 3:
    all_sheets(sys.argv[1], sys.argv[2])


def render_mod(path, wav_out, seconds=None, rate=22050):
    """Render a module to a WAV through libopenmpt (if installed) and return
    its duration in seconds."""
    import ctypes
    import wave
    lib = ctypes.CDLL('libopenmpt.so.0')
    lib.openmpt_module_create_from_memory2.restype = ctypes.c_void_p
    lib.openmpt_module_create_from_memory2.argtypes = [
        ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_void_p,
        ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    lib.openmpt_module_get_duration_seconds.restype = ctypes.c_double
    lib.openmpt_module_get_duration_seconds.argtypes = [ctypes.c_void_p]
    lib.openmpt_module_read_mono.restype = ctypes.c_size_t
    lib.openmpt_module_read_mono.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_size_t,
                                             ctypes.POINTER(ctypes.c_int16)]
    lib.openmpt_module_destroy.argtypes = [ctypes.c_void_p]
    with open(path, 'rb') as f:
        data = f.read()
    buf = ctypes.create_string_buffer(data, len(data))
    mod = lib.openmpt_module_create_from_memory2(buf, len(data), None, None, None, None,
                                                 None, None, None)
    if not mod:
        raise ValueError('libopenmpt refused ' + path)
    dur = lib.openmpt_module_get_duration_seconds(mod)
    total = int((seconds or dur) * rate)
    out = bytearray()
    chunk = (ctypes.c_int16 * 4096)()
    while total > 0:
        n = lib.openmpt_module_read_mono(mod, rate, min(4096, total), chunk)
        if n == 0:
            break
        out += bytes(ctypes.string_at(chunk, n * 2))
        total -= n
    lib.openmpt_module_destroy(mod)
    if wav_out:
        with wave.open(wav_out, 'wb') as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(bytes(out))
    return dur
