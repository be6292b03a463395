"""The game's eight music tracks as 4-channel ProTracker modules (31
samples, "M.K.").  The instruments are 8-bit samples computed here
(band-limited square, saw and triangle waves, a bell and a small drum kit);
the tunes are written by a little composer: each song gives its key, mode,
tempo, chord progressions and form, and the composer writes a bass line, a
chord part, a drum part and a melody built from motifs that follow the
chords.  Channel 0 melody, 1 bass, 2 chords, 3 drums."""

import math
import random
import struct

PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]
TAU = 2 * math.pi

# --------------------------------------------------------------------------
# instruments


class Sample:
    def __init__(self, name, data, volume, loop_start=0, loop_len=0):
        self.name = name
        self.data = data            # list of ints -128..127, even length
        self.volume = volume
        self.loop_start = loop_start
        self.loop_len = loop_len


def _bandlimited(cycle, harmonics):
    """One cycle of a waveform given as {harmonic: amplitude}."""
    out = []
    for i in range(cycle):
        ph = TAU * i / cycle
        out.append(sum(a * math.sin(h * ph) for h, a in harmonics.items()))
    m = max(abs(v) for v in out)
    return [v / m for v in out]


def _pulse(duty, n):
    return {h: (2 / (h * math.pi)) * math.sin(h * math.pi * duty) for h in range(1, n + 1)}


SAW = {h: 1 / h for h in range(1, 17)}
TRI = {h: (1 if (h // 2) % 2 == 0 else -1) / (h * h) for h in range(1, 12, 2)}
SINEISH = {1: 1.0, 2: 0.18, 3: 0.08}


def _to8(vals, gain=120):
    out = [max(-128, min(127, int(round(v * gain)))) for v in vals]
    if len(out) % 2:
        out.append(0)
    return out


def sustained(name, wave, cycle, volume, attack_cycles=0, decay_cycles=8,
              sustain=0.7, loop_cycles=8):
    one = _bandlimited(cycle, wave)
    body = []
    total = attack_cycles + decay_cycles
    for c in range(total + loop_cycles):
        if c < attack_cycles:
            a0, a1 = c / attack_cycles, (c + 1) / attack_cycles
        elif c < total:
            t0 = (c - attack_cycles) / max(1, decay_cycles)
            t1 = (c + 1 - attack_cycles) / max(1, decay_cycles)
            a0, a1 = 1 - (1 - sustain) * t0, 1 - (1 - sustain) * t1
        else:
            a0 = a1 = sustain
        for i, v in enumerate(one):
            body.append(v * (a0 + (a1 - a0) * i / cycle))
    data = _to8(body)
    return Sample(name, data, volume, total * cycle, loop_cycles * cycle)


def decaying(name, wave, cycle, volume, cycles, rate):
    one = _bandlimited(cycle, wave)
    body = []
    for c in range(cycles):
        for i, v in enumerate(one):
            t = (c + i / cycle) / cycles
            body.append(v * math.exp(-rate * t) * min(1.0, (c * cycle + i) / 8))
    return Sample(name, _to8(body), volume)


def bell(name, volume):
    cycle = 32
    body = []
    cycles = 180
    for c in range(cycles):
        for i in range(cycle):
            ph = TAU * (c * cycle + i) / cycle
            t = (c + i / cycle) / cycles
            v = (math.sin(ph) * math.exp(-3 * t) + 0.5 * math.sin(2 * ph) * math.exp(-6 * t)
                 + 0.3 * math.sin(4 * ph) * math.exp(-10 * t) + 0.15 * math.sin(6 * ph) * math.exp(-16 * t))
            body.append(v / 1.6)
    return Sample(name, _to8(body), volume)


DRUM_RATE = 16574      # playback rate of a sample played at C-3


def kick():
    n = int(0.26 * DRUM_RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / DRUM_RATE
        f = 45 + 110 * math.exp(-t * 28)
        ph += TAU * f / DRUM_RATE
        out.append(math.sin(ph) * math.exp(-t * 9) * 1.1)
    return Sample('kick', _to8([max(-1, min(1, v)) for v in out]), 62)


def snare():
    rnd = random.Random(201)
    n = int(0.2 * DRUM_RATE)
    out, lp = [], 0.0
    for i in range(n):
        t = i / DRUM_RATE
        noise = rnd.uniform(-1, 1)
        lp += 0.5 * (noise - lp)
        tone = math.sin(TAU * 185 * t) * math.exp(-t * 30)
        out.append((lp * 0.9 * math.exp(-t * 16) + tone * 0.7))
    return Sample('snare', _to8(out, 110), 46)


def hihat(sec=0.05, name='hihat', volume=22, seed=202):
    rnd = random.Random(seed)
    n = int(sec * DRUM_RATE)
    out, prev = [], 0.0
    for i in range(n):
        t = i / n
        x = rnd.uniform(-1, 1)
        out.append((x - prev) * 0.6 * (1 - t) ** 2)
        prev = x
    return Sample(name, _to8(out, 120), volume)


def crash():
    s = hihat(0.9, 'crash', 28, 203)
    return s


def instruments():
    return [
        sustained('lead square', _pulse(0.25, 14), 32, 40, 0, 8, 0.65, 8),
        sustained('flute', SINEISH, 32, 46, 3, 6, 0.8, 8),
        sustained('saw bass', SAW, 64, 50, 0, 10, 0.55, 4),
        decaying('pluck', _pulse(0.5, 12), 32, 30, 140, 5.5),
        sustained('soft pad', TRI, 32, 30, 10, 4, 0.85, 8),
        bell('bell', 38),
        kick(), snare(), hihat(), crash(),
    ]


LEAD, FLUTE, BASS, PLUCK, PAD, BELL, KICK, SNARE, HAT, CRASH = range(1, 11)

# --------------------------------------------------------------------------
# pattern data


class Pattern:
    def __init__(self):
        self.cells = [[[0, 0, 0, 0] for _ in range(4)] for _ in range(64)]

    def note(self, row, ch, note, sample, eff=0, param=0):
        assert 0 <= note < 36, note
        self.cells[row][ch] = [sample, PERIODS[note], eff, param]

    def effect(self, row, ch, eff, param):
        c = self.cells[row][ch]
        c[2], c[3] = eff, param

    def bytes(self):
        out = bytearray()
        for row in self.cells:
            for smp, per, eff, par in row:
                out += bytes([(smp & 0xF0) | (per >> 8), per & 0xFF,
                              ((smp & 0x0F) << 4) | eff, par])
        return bytes(out)


def write_mod(title, samples, patterns, order):
    out = bytearray(title.encode('ascii')[:20].ljust(20, b'\0'))
    for i in range(31):
        if i < len(samples):
            s = samples[i]
            ll = s.loop_len // 2 if s.loop_len else 1
            out += s.name.encode('ascii')[:22].ljust(22, b'\0')
            out += struct.pack('>HBBHH', len(s.data) // 2, 0, s.volume,
                               s.loop_start // 2, ll)
        else:
            out += b'\0' * 22 + struct.pack('>HBBHH', 0, 0, 0, 0, 1)
    out += bytes([len(order), 127])
    out += bytes(order + [0] * (128 - len(order)))
    out += b'M.K.'
    for p in patterns:
        out += p.bytes()
    for s in samples:
        d = list(s.data)
        if not s.loop_len:
            d[0] = d[1] = 0          # one-shot samples start with a silent word
        out += bytes(v & 0xFF for v in d)
    return bytes(out)


# --------------------------------------------------------------------------
# the composer

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]
DORIAN = [0, 2, 3, 5, 7, 9, 10]

RHYTHMS = [
    [0, 4, 8, 12], [0, 4, 6, 8, 12], [0, 2, 4, 8, 10, 12], [0, 6, 8, 12, 14],
    [0, 3, 6, 8, 12], [0, 8, 10, 12], [0, 4, 8, 10], [0, 2, 4, 6, 8, 12],
]
CONTOURS = [[1, 1, -1, 1, -2, 1], [-1, -1, 2, -1, 1, -1], [2, -1, -1, 2, 1, -2],
            [0, 1, 1, -2, 1, 1], [1, 2, -1, -1, -1, 1], [-2, 1, 1, 1, -1, 0]]


class Song:
    def __init__(self, **kw):
        self.__dict__.update(kw)


class Composer:
    def __init__(self, song):
        self.s = song
        self.rnd = random.Random(song.seed)
        self.scale = song.mode

    def note_of(self, step, base=0):
        """Note index of a scale step (step 0 = the key's root in octave 1)."""
        return self.s.key + 12 * (step // 7) + self.scale[step % 7] + base

    def chord_steps(self, degree):
        d = degree - 1
        return [d, d + 2, d + 4]

    def chord_arp_param(self, degree):
        st = self.chord_steps(degree)
        notes = [self.note_of(x) for x in st]
        third, fifth = notes[1] - notes[0], notes[2] - notes[0]
        if self.scale is not MAJOR and degree == 5:
            third = 4                       # dominant chord with a major third
        return (third << 4) | fifth, notes[0]

    # --- parts -----------------------------------------------------------
    def bass(self, p, bar, degree, style):
        root = self.note_of(degree - 1) % 12
        n = root if root >= 4 else root + 12     # low but inside the table
        fifth = n + 7 if n + 7 < 24 else n - 5
        rows = {
            'half': [(0, n), (8, fifth)],
            'walk': [(0, n), (6, n), (8, fifth), (12, n + 12 if n + 12 < 36 else n)],
            'pump': [(r, n if (r // 2) % 2 == 0 else n + 12) for r in range(0, 16, 2)],
            'long': [(0, n)],
            'drive': [(r, n) for r in range(0, 16, 2)],
        }[style]
        for r, note in rows:
            p.note(bar * 16 + r, 1, max(0, min(35, note)), BASS)

    def chords(self, p, bar, degree, style):
        param, root = self.chord_arp_param(degree)
        base = root % 12 + 12
        if style == 'arp':
            p.note(bar * 16, 2, base, PAD, 0, param)
            for r in range(1, 16):
                p.effect(bar * 16 + r, 2, 0, param)
        elif style == 'pluck':
            st = self.chord_steps(degree)
            notes = [self.note_of(x) % 12 + 12 for x in st]
            notes = sorted(notes)
            seq = [notes[0], notes[1], notes[2], notes[1]] * 2
            for k, r in enumerate(range(0, 16, 2)):
                p.note(bar * 16 + r, 2, seq[k], PLUCK)
        elif style == 'bell':
            p.note(bar * 16, 2, base, BELL)
            p.note(bar * 16 + 8, 2, min(35, base + (param & 0xF)), BELL)
        elif style == 'stab':
            for r in (0, 6, 12):
                p.note(bar * 16 + r, 2, base, PLUCK, 0, param)
                p.effect(bar * 16 + r + 1, 2, 0, param)
                p.effect(bar * 16 + r + 2, 2, 0, param)

    def drums(self, p, bar, style, fill=False):
        grids = {
            'basic': {0: KICK, 4: SNARE, 8: KICK, 12: SNARE, 2: HAT, 6: HAT, 10: HAT, 14: HAT},
            'half': {0: KICK, 8: SNARE, 4: HAT, 12: HAT, 10: KICK},
            'drive': {0: KICK, 4: SNARE, 6: KICK, 8: KICK, 12: SNARE, 2: HAT, 10: HAT, 14: HAT},
            'soft': {0: KICK, 8: HAT, 12: HAT},
            'march': {0: KICK, 4: SNARE, 8: KICK, 12: SNARE, 14: SNARE},
            'none': {},
        }
        g = dict(grids[style])
        if fill and style != 'none':
            for r in (12, 13, 14, 15):
                g[r] = SNARE
        for r, smp in g.items():
            vol = {KICK: 64, SNARE: 48, HAT: 28}.get(smp, 40)
            if fill and r in (13, 15):
                vol = 34
            p.note(bar * 16 + r, 3, 24, smp, 0xC, vol)

    def motif(self):
        return (self.rnd.choice(RHYTHMS), self.rnd.choice(CONTOURS))

    def melody(self, p, degrees, motif, start_step, lead, cadence=True):
        rhythm, contour = motif
        step = start_step
        lo, hi = self.s.mel_range
        notes = []                          # (row, step)
        for bar, degree in enumerate(degrees):
            chord = [c % 7 for c in self.chord_steps(degree)]
            if cadence and bar == 3:
                # end of the phrase: a long chord tone, then a pickup
                step = self.nearest(step, chord, lo, hi)
                notes.append((bar * 16, step))
                notes.append((bar * 16 + 10, None))
                continue
            r = rhythm if bar != 1 else self.vary(rhythm)
            for k, row in enumerate(r):
                if k > 0:
                    step += contour[(k - 1) % len(contour)]
                if row in (0, 8):
                    step = self.nearest(step, chord, lo, hi)
                step = max(lo, min(hi, step))
                notes.append((bar * 16 + row, step))
        for k, (row, st) in enumerate(notes):
            if st is None:
                p.effect(row, 0, 0xC, 0)
                continue
            note = self.note_of(st, 12)
            while note > 35:
                note -= 12
            p.note(row, 0, note, lead)
            nxt = notes[k + 1][0] if k + 1 < len(notes) else 64
            if nxt - row >= 6 and self.s.vibrato:
                for rr in range(row + 3, nxt):
                    p.effect(rr, 0, 4, 0x34)
        return step

    def vary(self, rhythm):
        r = list(rhythm)
        if self.rnd.random() < 0.5 and 14 not in r:
            r.append(14)
        return sorted(set(r))

    @staticmethod
    def nearest(step, chord, lo, hi):
        best = None
        for cand in range(lo, hi + 1):
            if cand % 7 in chord:
                if best is None or abs(cand - step) < abs(best - step):
                    best = cand
        return best

    # --- the song ---------------------------------------------------------
    def compose(self):
        s = self.s
        motifs = {}
        patterns = []
        step = (s.mel_range[0] + s.mel_range[1]) // 2
        for idx, (prog, mot, bass, chords, drums) in enumerate(s.form):
            p = Pattern()
            degrees = s.progs[prog]
            for bar, deg in enumerate(degrees):
                if bass:
                    self.bass(p, bar, deg, bass)
                if chords:
                    self.chords(p, bar, deg, chords)
                if drums:
                    self.drums(p, bar, drums, fill=(bar == 3 and idx % 2 == 1))
            if mot:
                if mot not in motifs:
                    motifs[mot] = self.motif()
                step = self.melody(p, degrees, motifs[mot], step, s.lead)
            if idx == 0:
                p.effect(0, 3, 0xF, s.speed)
                p.effect(0, 1, 0xF, s.bpm)
            patterns.append(p)
        return patterns


def build_song(song):
    c = Composer(song)
    pats = c.compose()
    extra = getattr(song, 'tail', [])
    for _ in extra:
        pats.append(Pattern())
    return write_mod(song.title, instruments(), pats, list(range(len(pats))))


def _form(*items):
    return list(items)


SONGS = {
    # menu: bright and friendly
    'a': Song(title='Pebble Path', seed=1, key=0, mode=MAJOR, bpm=120, speed=6,
              lead=LEAD, vibrato=True, mel_range=(7, 18),
              progs=[[1, 6, 4, 5], [1, 6, 2, 5], [4, 5, 3, 6], [4, 5, 1, 1]],
              form=_form((0, None, 'walk', 'arp', 'soft'), (0, 'A', 'walk', 'arp', 'basic'),
                         (1, 'A', 'walk', 'arp', 'basic'), (2, 'B', 'pump', 'pluck', 'basic'),
                         (3, 'B', 'pump', 'pluck', 'basic'), (0, 'A', 'walk', 'arp', 'basic'),
                         (3, 'A', 'walk', 'arp', 'basic'))),
    # in the mines: adventurous minor
    'b': Song(title='Deep Quarry', seed=2, key=9, mode=MINOR, bpm=125, speed=6,
              lead=LEAD, vibrato=True, mel_range=(7, 17),
              progs=[[1, 6, 3, 7], [1, 6, 4, 5], [4, 1, 6, 5], [6, 7, 1, 1]],
              form=_form((0, None, 'drive', 'pluck', 'half'), (0, 'A', 'drive', 'pluck', 'basic'),
                         (1, 'A', 'drive', 'pluck', 'basic'), (2, 'B', 'walk', 'arp', 'drive'),
                         (3, 'B', 'walk', 'arp', 'drive'), (0, 'A', 'drive', 'pluck', 'basic'),
                         (1, 'A', 'drive', 'pluck', 'basic'))),
    # playful bouncing
    'c': Song(title='Balloon Hop', seed=3, key=5, mode=MAJOR, bpm=132, speed=6,
              lead=FLUTE, vibrato=True, mel_range=(7, 16),
              progs=[[1, 4, 2, 5], [1, 4, 5, 1], [6, 2, 5, 1], [4, 4, 5, 5]],
              form=_form((0, None, 'pump', 'stab', 'basic'), (0, 'A', 'pump', 'stab', 'basic'),
                         (1, 'A', 'pump', 'stab', 'basic'), (2, 'B', 'walk', 'bell', 'basic'),
                         (3, 'B', 'walk', 'bell', 'basic'), (0, 'A', 'pump', 'stab', 'basic'),
                         (1, 'A', 'pump', 'stab', 'basic'))),
    # mysterious caverns
    'd': Song(title='Crystal Cave', seed=4, key=2, mode=DORIAN, bpm=100, speed=6,
              lead=FLUTE, vibrato=True, mel_range=(7, 16),
              progs=[[1, 4, 1, 4], [1, 7, 4, 1], [3, 4, 5, 1], [6, 7, 1, 1]],
              form=_form((0, None, 'long', 'bell', 'soft'), (0, 'A', 'half', 'bell', 'half'),
                         (1, 'A', 'half', 'arp', 'half'), (2, 'B', 'half', 'bell', 'half'),
                         (3, 'B', 'half', 'arp', 'half'), (0, 'A', 'half', 'bell', 'half'))),
    # upbeat
    'e': Song(title='Diamond Rush', seed=5, key=7, mode=MAJOR, bpm=140, speed=6,
              lead=LEAD, vibrato=False, mel_range=(7, 15),
              progs=[[1, 5, 6, 4], [1, 5, 4, 4], [6, 4, 1, 5], [2, 5, 1, 1]],
              form=_form((0, None, 'pump', 'pluck', 'drive'), (0, 'A', 'pump', 'pluck', 'drive'),
                         (1, 'A', 'pump', 'pluck', 'drive'), (2, 'B', 'drive', 'arp', 'basic'),
                         (3, 'B', 'drive', 'arp', 'basic'), (0, 'A', 'pump', 'pluck', 'drive'),
                         (1, 'A', 'pump', 'pluck', 'drive'), (3, 'B', 'drive', 'arp', 'basic'))),
    # tense and driving
    'f': Song(title='Fuse Is Lit', seed=6, key=4, mode=MINOR, bpm=145, speed=6,
              lead=LEAD, vibrato=False, mel_range=(7, 15),
              progs=[[1, 4, 5, 1], [1, 6, 4, 5], [6, 7, 1, 1], [4, 5, 1, 5]],
              form=_form((0, None, 'drive', 'stab', 'drive'), (0, 'A', 'drive', 'stab', 'drive'),
                         (1, 'A', 'drive', 'stab', 'drive'), (2, 'B', 'walk', 'arp', 'march'),
                         (3, 'B', 'walk', 'arp', 'march'), (0, 'A', 'drive', 'stab', 'drive'),
                         (1, 'A', 'drive', 'stab', 'drive'), (3, 'B', 'walk', 'arp', 'march'))),
    # map completed: a short fanfare, then quiet patterns before it loops
    'g': Song(title='Map Completed', seed=7, key=0, mode=MAJOR, bpm=150, speed=5,
              lead=LEAD, vibrato=True, mel_range=(10, 17),
              progs=[[4, 5, 1, 1]],
              form=_form((0, 'F', 'half', 'arp', 'march')), tail=[0, 0]),
    # the finale: broad and triumphant
    'h': Song(title='Home Again', seed=8, key=0, mode=MAJOR, bpm=96, speed=6,
              lead=FLUTE, vibrato=True, mel_range=(7, 18),
              progs=[[1, 4, 5, 1], [6, 4, 1, 5], [4, 5, 3, 6], [4, 5, 1, 1]],
              form=_form((0, None, 'long', 'bell', 'soft'), (0, 'A', 'half', 'arp', 'march'),
                         (1, 'A', 'half', 'arp', 'march'), (2, 'B', 'walk', 'bell', 'basic'),
                         (3, 'B', 'walk', 'arp', 'basic'), (0, 'A', 'half', 'arp', 'march'),
                         (3, 'A', 'half', 'bell', 'march'))),
}


def build(outdir, write):
    files = []
    for name in sorted(SONGS):
        files.append(write(outdir, 'song_%s.mod' % name, build_song(SONGS[name])))
    return files
