#!/usr/bin/env python3
"""Checks a folder of generated game data: reads controls.ini the way the
game does and verifies that every picture, font, sound and music file it
names exists and is well formed.

    check_data.py DIR

Prints one line per problem and a closing "N passed, N failed" line; the exit
code is 1 when anything failed."""

import os
import re
import struct
import sys

EFFECTS = ['EatSand', 'DiamondPickup', 'DiamondDown', 'BoulderDown', 'Explosion',
           'BalloonUp', 'Pushing', 'TunnelStart', 'TunnelItem', 'TunnelEnd', 'ExitOpen']
BLOCK_NAMES = ['*U', '*D', '*L', '*R', '$1', '@1', '&1', '01', '.1', '#', '%', '=',
               '!', '!1', '!2', '<', '>', '<2', '>2', 'X']
OUTRO_NAMES = ['ElfKidA2', 'ElfKidB2', 'ElfKidC2', 'ElfKidD2', 'ElfMrs2', 'Elf1', 'Elf2',
               'Elf3', 'Elf4', 'ElfBad1', 'ElfBad2', 'ElfBad4', 'ElfBoss1', 'ElfBoss4',
               'Grass', 'Wall', 'Diam1', 'Diam2', 'Diam3', 'Diam4']
MARK_NAMES = ['Locked', 'Open', 'Completed']
PERIODS = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113}


class Ini:
    """The INI dialect of the game: [name] and [*list] sections."""

    def __init__(self, text):
        self.sections = {}
        self.kinds = {}
        cur = None
        for raw in text.split('\n'):
            line = raw[:-1] if raw.endswith('\r') else raw
            if not line.strip(' ') and cur is not None and self.kinds[cur] == 'normal':
                continue
            if '[' in line:
                line = line.strip(' ')
            if line.startswith(';'):
                continue
            if line.startswith('[') and line.endswith(']'):
                if line[1:2] == '*':
                    name, kind = line[2:-1], 'list'
                else:
                    name, kind = line[1:-1], 'normal'
                cur = name.lower()
                if cur not in self.sections:
                    self.sections[cur] = []
                    self.kinds[cur] = kind
                continue
            if cur is None:
                continue
            if self.kinds[cur] == 'normal' and '=' not in line:
                line += '=1'
            self.sections[cur].append(line)
        for k, v in self.sections.items():
            if self.kinds[k] == 'list':
                while v and v[-1] == '':
                    v.pop()

    def kind(self, s):
        return self.kinds.get(s.lower())

    def items(self, s):
        return self.sections.get(s.lower(), []) if self.kind(s) == 'list' else []

    def get(self, s, key, default=''):
        if self.kind(s) != 'normal':
            return default
        for line in self.sections[s.lower()]:
            k, _, v = line.partition('=')
            if k.lower() == key.lower():
                return v if v else default
        return default


class Checker:
    def __init__(self, folder):
        self.dir = folder
        self.passed = 0
        self.failed = 0

    def ok(self, cond, what):
        if cond:
            self.passed += 1
        else:
            self.failed += 1
            print('FAIL: ' + what)
        return cond

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), 'rb') as f:
            return f.read()

    def exists(self, name, what):
        return self.ok(os.path.isfile(self.path(name)), '%s: missing file %s' % (what, name))

    # --- pictures -----------------------------------------------------------
    def tga(self, name):
        """Header facts and pixels of a TGA file, or None."""
        d = self.read(name)
        if not self.ok(len(d) >= 18, name + ': too short for a TGA header'):
            return None
        idlen, _, itype = d[0], d[1], d[2]
        w, h = struct.unpack_from('<HH', d, 12)
        depth, desc = d[16], d[17]
        ident = d[18:18 + idlen]
        info = {'type': itype, 'w': w, 'h': h, 'depth': depth, 'ident': ident,
                'frames': 0, 'flags': 0}
        if idlen in (2, 16):
            info['frames'] = (ident[1] & 0x0F) * 256 + ident[0]
            info['flags'] = ident[1] & 0xF0
        p = 18 + idlen
        if itype == 2:
            self.ok(depth == 24, name + ': true colour pictures are 24 bits')
            need = w * h * 3
            self.ok(len(d) >= p + need, name + ': pixel data cut short')
            px = [(d[i + 2], d[i + 1], d[i]) for i in range(p, p + need, 3)]
            info['pixels'] = px
        elif itype == 3:
            self.ok(depth == 8, name + ': grey pictures are 8 bits')
            self.ok(len(d) >= p + w * h, name + ': pixel data cut short')
            info['grey'] = d[p:p + w * h]
            info['trailer'] = d[p + w * h:]
        else:
            self.ok(False, '%s: unexpected TGA type %d' % (name, itype))
            return None
        return info

    def image_line(self, line, section):
        """One image description line of an image collection."""
        keyed = line.startswith('.')
        if keyed:
            line = line[1:]
        spec, _, name = line.partition(',')
        frames = [int(x) for x in re.findall(r'\[(\d+)\]', spec)]
        fname = re.sub(r'\[.*?\]', '', spec)
        if ':' in fname[2:]:
            fname = fname[:fname.index(':', 2)]
        if not self.exists(fname, '[*%s] %s' % (section, name)):
            return name, None
        info = self.tga(fname)
        if info is None:
            return name, None
        if frames:
            self.ok(info['frames'] > max(frames),
                    '%s: frame %d asked for but the picture has an animation header of %d frames'
                    % (fname, max(frames), info['frames']))
        if keyed and 'pixels' in info:
            near = sum(1 for c in info['pixels'] if c != (0, 0, 0) and max(c) < 24)
            self.ok(near == 0, '%s: %d near-black pixels would show as a fringe around the key'
                    % (fname, near))
            self.ok(info['flags'] & 0x40 == 0 or keyed, fname + ': colour key flag')
        info['file'] = fname
        info['sel'] = frames
        return name, info

    def check_blocks(self, ini):
        items = ini.items('Blocks')
        self.ok(len(items) > 0, 'controls.ini: [*Blocks] is missing or empty')
        found = {}
        for line in items:
            name, info = self.image_line(line, 'Blocks')
            found[name] = info
        for n in BLOCK_NAMES:
            self.ok(n in found, '[*Blocks]: no image named %s' % n)
        for n, info in found.items():
            if not info:
                continue
            w = info['w'] if not info['sel'] else 32 * len(info['sel'])
            self.ok(info['h'] == 32 and w % 32 == 0,
                    '%s (%s): blocks are 32 pixels high and a whole number of cells wide'
                    % (info['file'], n))
        strips = {n: found[n]['w'] // 32 for n in ('!', '!1', '!2', '=', 'X', '<', '<2', '>', '>2')
                  if found.get(n)}
        for n in ('!', '!1', 'X'):
            self.ok(strips.get(n, 0) > 1, 'block %s must be an animation strip' % n)
        self.ok(strips.get('<') == strips.get('<2'), 'tunnel < and <2 need the same frame count')
        self.ok(strips.get('>') == strips.get('>2'), 'tunnel > and >2 need the same frame count')
        for c in '$@.&0':
            k = 0
            while '%s%d' % (c, k + 1) in found:
                k += 1
            self.ok(k >= 1, 'variant block %s has no image %s1' % (c, c))
        for n in ('*U', '*D', '*L', '*R'):
            info = found.get(n)
            if info:
                self.ok(info['frames'] == 4 and len(info['sel']) == 1,
                        '%s: the hero picture is a 4-frame strip' % n)

    def section_images(self, ini, section):
        """The images of a list section by name, each checked."""
        found = {}
        for line in ini.items(section):
            name, info = self.image_line(line, section)
            found[name] = info
        return found

    def check_marks(self, ini):
        found = self.section_images(ini, 'MapMarks')
        for n in MARK_NAMES:
            info = found.get(n)
            self.ok(info is not None, '[*MapMarks]: no image named %s' % n)
            if info:
                self.ok(info['w'] <= 28 and info['h'] <= 36,
                        '%s: a mark fits beside the name in a 40-pixel row' % info['file'])

    def check_outro(self, ini):
        found = self.section_images(ini, 'Outro')
        for n in OUTRO_NAMES:
            self.ok(found.get(n) is not None, '[*Outro]: no image named %s' % n)
        diam = found.get('Diam1')
        if diam:
            self.ok(diam['h'] <= 16, 'outro diamonds fit the 96 x 112 flight area')
        kid = found.get('ElfKidA2')
        if kid:
            self.ok(kid['h'] <= 24, 'children walk at y 312 and must end by y 336')
        if self.exists('outro.mpt', 'outro stage'):
            text = self.read('outro.mpt').decode('latin-1')
            lines = text.split('\r\n')
            self.ok(lines[0] == 'MAPT', 'outro.mpt: MAPT magic line with CR LF')
            self.ok('WI20' in lines and 'HE13' in lines, 'outro.mpt: 20 x 13')
            rows = [l[2:] for l in lines if l.startswith('MP')]
            self.ok(len(rows) == 13 and all(len(r) == 20 for r in rows),
                    'outro.mpt: 13 rows of 20 cells')
            self.ok('XX' in lines, 'outro.mpt: XX end line')
            if len(rows) == 13:
                self.ok(rows[4][11] == 'b', 'outro.mpt: the boss at column 11, row 4')
                self.ok(rows[4][9] == '3' and rows[4][13] == '3', 'outro.mpt: guards beside the boss')
                self.ok(rows[5][2] == '1' and rows[7][2] == '2', 'outro.mpt: guards at the gate')
                self.ok(rows[6][3] not in '#.', 'outro.mpt: the gap in the wall on row 6')
                self.ok(rows[8][19] == '#', 'outro.mpt: the door in the right wall of row 8')

    def check_titles(self):
        for name, mw, mh in (('logo.tga', 600, 100), ('qvlogo.tga', 480, 80),
                             ('logolite.tga', 400, 37)):
            if self.exists(name, 'title picture'):
                info = self.tga(name)
                if info:
                    self.ok(info['w'] <= mw and info['h'] <= mh,
                            '%s: %dx%d is larger than its place on the screen'
                            % (name, info['w'], info['h']))

    # --- fonts ----------------------------------------------------------------
    def check_fonts(self, ini):
        names = ini.items('Game.Fonts')
        self.ok(len(names) == 9, '[*Game.Fonts] lists nine fonts')
        for n in names:
            sec = 'Font.' + n if ini.kind('Font.' + n) else n
            self.ok(ini.kind(sec) == 'normal', 'font section [%s] missing' % sec)
            f = ini.get(sec, 'File')
            t = ini.get(sec, 'Type')[:3].upper()
            self.ok(t in ('TGA', 'QVR'), '[%s]: font type %s' % (sec, t))
            if not self.exists(f, '[%s]' % sec):
                continue
            if t == 'TGA':
                self.check_tga_font(f)
            elif t == 'QVR':
                d = self.read(f)
                self.ok(d[:4] == b'QVAR', f + ': QVAR magic')
                if d[4] & 2 == 0:
                    self.ok(len(d) == 7 + 256 * d[6] * ((d[5] + 7) // 8),
                            f + ': 256 characters of %dx%d' % (d[5], d[6]))

    def check_tga_font(self, f):
        info = self.tga(f)
        if not info:
            return
        self.ok(info['type'] == 3, f + ': a grey picture')
        ident = info['ident']
        if not self.ok(len(ident) == 32, f + ': character table of 32 bytes'):
            return
        codes = [c for c in range(256) if ident[c // 8] & (0x80 >> (c % 8))]
        self.ok(all(c in codes for c in range(33, 127)), f + ': all printable ASCII characters')
        tr = info['trailer']
        self.ok(len(tr) >= 8 * len(codes), f + ': glyph rectangles follow the pixels')
        for k, c in enumerate(codes):
            l, t, r, b = struct.unpack_from('<HHHH', tr, 8 * k)
            self.ok(l <= r < info['w'] and t <= b < info['h'],
                    '%s: glyph %d outside the picture' % (f, c))

    # --- sounds -----------------------------------------------------------------
    def check_waves(self, ini):
        items = ini.items('Waves')
        for e in EFFECTS:
            self.ok(e in items, '[*Waves] lacks %s' % e)
        for e in items:
            sec = 'Waves.' + e
            f = ini.get(sec, 'File', '*')
            if not self.ok(f != '*', '[%s]: no File' % sec) or not self.exists(f, sec):
                continue
            d = self.read(f)
            ok = d[:4] == b'RIFF' and d[8:12] == b'WAVE' and d[12:16] == b'fmt '
            if not self.ok(ok, f + ': RIFF WAVE header'):
                continue
            fmt, ch, rate, _, _, bits = struct.unpack_from('<HHIIHH', d, 20)
            self.ok(fmt == 1 and ch == 1 and bits == 16, f + ': 16-bit mono PCM')
            self.ok(str(rate) == ini.get(sec, 'Frequency', '44100'),
                    '%s: rate %d differs from Frequency in [%s]' % (f, rate, sec))
            self.ok(d[36:40] == b'data' and struct.unpack_from('<I', d, 40)[0] + 44 == len(d),
                    f + ': data chunk size')

    # --- music ------------------------------------------------------------------
    def check_music(self, ini):
        names = []
        if ini.kind('Music') == 'list':
            for x in ini.items('Music'):
                names.append((ini.get('Music.' + x, 'Name', x), ini.get('Music.' + x, 'File', '*')))
        else:
            n = int(ini.get('Music', 'NumberOfSongs', '0'))
            for k in range(n, 0, -1):
                sec = 'Music.Song%d' % k
                title = ini.get(sec, 'Title', 'Song%d' % k)
                names.append((ini.get(sec, 'Name', title), ini.get(sec, 'File', '*')))
        self.ok(sorted(n for n, _ in names) == list('abcdefgh'), 'songs named a to h')
        for _, f in names:
            if self.exists(f, 'music'):
                self.check_mod(f)
        lists = ini.items('PlayLists')
        self.ok(lists == ['List', 'InGame', 'MapEnd', 'GameEnd'], '[*PlayLists] names')
        want = {'List': ['a'], 'InGame': list('bcdef'), 'MapEnd': ['g'], 'GameEnd': ['h']}
        for pl, songs in want.items():
            self.ok(ini.items('PlayLists.' + pl) == songs, '[*PlayLists.%s] songs' % pl)

    def check_mod(self, f):
        d = self.read(f)
        if not self.ok(len(d) > 1084 and d[1080:1084] == b'M.K.', f + ': M.K. module'):
            return
        songlen = d[950]
        order = d[952:952 + 128]
        self.ok(1 <= songlen <= 128, f + ': order length')
        npat = max(order) + 1
        total = 0
        for i in range(31):
            ln, _, vol, ls, ll = struct.unpack_from('>HBBHH', d, 20 + 30 * i + 22)
            total += ln * 2
            self.ok(vol <= 64, '%s: sample %d volume' % (f, i + 1))
            if ll > 1:
                self.ok(ls + ll <= ln, '%s: sample %d loop beyond its end' % (f, i + 1))
        self.ok(len(d) == 1084 + npat * 1024 + total, f + ': file size matches its contents')
        bad = 0
        for p in range(npat):
            base = 1084 + p * 1024
            for k in range(256):
                b0, b1, b2, _ = d[base + 4 * k: base + 4 * k + 4]
                per = ((b0 & 0x0F) << 8) | b1
                smp = (b0 & 0xF0) | (b2 >> 4)
                if per and per not in PERIODS or smp > 31:
                    bad += 1
        self.ok(bad == 0, '%s: %d notes with bad periods or samples' % (f, bad))

    def run(self):
        if not self.exists('controls.ini', 'configuration'):
            return
        raw = self.read('controls.ini')
        text = raw.decode('latin-1')
        self.ok(text.count('\n') == text.count('\r\n'), 'controls.ini: CR LF line ends')
        ini = Ini(text)
        self.check_fonts(ini)
        self.check_waves(ini)
        self.check_music(ini)
        self.check_blocks(ini)
        self.check_outro(ini)
        self.check_marks(ini)
        self.check_titles()
        for w in ('Editbox.NewPlayer', 'ListBox.SelectPlayer', 'ListBox.SelectLevelPack',
                  'ListBox.DeletePlayer'):
            self.ok(ini.kind(w) == 'normal', 'widget section [%s]' % w)


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    c = Checker(argv[1])
    c.run()
    print('data: %d passed, %d failed' % (c.passed, c.failed))
    return 1 if c.failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
