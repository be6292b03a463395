"""Writers for the binary file formats the game reads: TGA pictures (true
colour and grey, with the animation header or the font character table in
the identification field), WAV sounds and MAPT tile maps."""

import os
import struct

# Flags of the animation header (high nibble of its second byte).
ANIM_LOOP = 0x10
ANIM_RANDOM_START = 0x20
ANIM_COLOR_KEYED = 0x40
ANIM_STOPPED = 0x80


def anim_header(frames, flags=0):
    """Two-byte animation header: frame count (12 bits) and the flags."""
    return bytes([frames & 0xFF, ((frames >> 8) & 0x0F) | flags])


def anim_header_ext(frames, flags=0, delay=0, pause=0):
    """Sixteen-byte extended animation header with the sprite delay and the
    pause on the last frame; frames are stored side by side."""
    b = bytearray(16)
    b[0:2] = anim_header(frames, flags)
    b[2] = delay & 0xFF
    b[3] = pause & 0xFF
    return bytes(b)


def tga_truecolor(canvas, ident=b''):
    """Uncompressed 24-bit TGA (type 2), top row first."""
    head = struct.pack('<BBBHHBHHHHBB', len(ident), 0, 2, 0, 0, 0, 0, 0,
                       canvas.w, canvas.h, 24, 0x20)
    out = bytearray(head)
    out += ident
    for row in canvas.px:
        for r, g, b in row:
            out += bytes((b, g, r))
    return bytes(out)


def tga_grey(width, height, grey_rows, ident=b'', trailer=b''):
    """Uncompressed 8-bit grey TGA (type 3), top row first; `trailer` is
    written straight after the pixel data (the font glyph rectangles)."""
    head = struct.pack('<BBBHHBHHHHBB', len(ident), 0, 3, 0, 0, 0, 0, 0,
                       width, height, 8, 0x20)
    out = bytearray(head)
    out += ident
    for row in grey_rows:
        assert len(row) == width
        out += bytes(row)
    out += trailer
    return bytes(out)


def wav_mono16(samples, rate=22050):
    """PCM 16-bit mono WAV from floats in -1..1."""
    data = bytearray()
    for s in samples:
        v = int(round(max(-1.0, min(1.0, s)) * 32767))
        data += struct.pack('<h', v)
    hdr = b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVE'
    hdr += b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 1, rate, rate * 2, 2, 16)
    hdr += b'data' + struct.pack('<I', len(data))
    return hdr + bytes(data)


def mapt(rows, author, name, game, width=20, height=13):
    """MAPT text map with CR LF line ends."""
    lines = ['MAPT', 'WI%d' % width, 'HE%d' % height,
             'AU' + author, 'MN' + name, 'GM' + game]
    assert len(rows) == height
    for r in rows:
        assert len(r) == width, r
        lines.append('MP' + r)
    lines.append('XX')
    return ('\r\n'.join(lines) + '\r\n').encode('latin-1')


def write(outdir, name, data):
    path = os.path.join(outdir, name)
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)
    return name
