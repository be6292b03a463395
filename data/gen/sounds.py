"""The eleven sound effects, synthesised from oscillators, noise, envelopes
and simple filters.  Written as 16-bit mono PCM at 22050 Hz."""

import math
import random

from formats import wav_mono16

RATE = 22050
TAU = 2 * math.pi


def n_of(sec):
    return int(sec * RATE)


class SVF:
    """State-variable filter (low, band and high pass outputs)."""

    def __init__(self, q=0.7):
        self.low = self.band = 0.0
        self.q = q

    def step(self, x, cutoff):
        f = 2 * math.sin(math.pi * min(cutoff, RATE / 6) / RATE)
        self.low += f * self.band
        high = x - self.low - self.band / max(self.q, 0.05)
        self.band += f * high
        return self.low, self.band, high


def env_adsr(i, n, attack, decay_pow=1.0):
    """Fast attack (in samples) and a power-curve decay over n samples."""
    if i < attack:
        return i / attack
    t = (i - attack) / max(1, n - attack)
    return max(0.0, 1 - t) ** decay_pow


def normalise(x, peak=0.85):
    m = max(abs(v) for v in x) or 1.0
    # soft fade at the very end so no click remains
    out = [v * peak / m for v in x]
    fade = min(len(out), 64)
    for k in range(fade):
        out[-1 - k] *= k / fade
    return out


def eat_sand():
    rnd = random.Random(101)
    n = n_of(0.16)
    f = SVF(1.2)
    out = []
    grain = 0.0
    for i in range(n):
        if rnd.random() < 0.02:
            grain = 1.0
        grain *= 0.985
        noise = rnd.uniform(-1, 1) * (0.35 + 0.65 * grain)
        _, band, _ = f.step(noise, 1800 - 900 * i / n)
        out.append(band * env_adsr(i, n, 40, 1.6))
    return normalise(out, 0.7)


def diamond_pickup():
    n = n_of(0.42)
    notes = [(1318.5, 0.0), (1975.5, 0.07), (2637.0, 0.14)]
    out = [0.0] * n
    for freq, start in notes:
        s0 = n_of(start)
        for i in range(s0, n):
            t = (i - s0) / RATE
            e = math.exp(-t * 9) * min(1.0, (i - s0) / 60)
            out[i] += e * (math.sin(TAU * freq * t) + 0.3 * math.sin(TAU * freq * 2.01 * t)
                           + 0.12 * math.sin(TAU * freq * 3.0 * t))
    return normalise(out, 0.75)


def diamond_down():
    n = n_of(0.2)
    out = []
    for i in range(n):
        t = i / RATE
        e = math.exp(-t * 28)
        v = (math.sin(TAU * 2093 * t) + 0.6 * math.sin(TAU * 3136 * t + 1)
             + 0.35 * math.sin(TAU * 5274 * t)) * e
        out.append(v)
    return normalise(out, 0.6)


def boulder_down():
    rnd = random.Random(102)
    n = n_of(0.32)
    f = SVF(0.9)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        freq = 95 * math.exp(-t * 6) + 38
        phase += TAU * freq / RATE
        body = math.sin(phase) * math.exp(-t * 11)
        low, _, _ = f.step(rnd.uniform(-1, 1), 700)
        out.append(body + 1.6 * low * math.exp(-t * 24))
    return normalise(out, 0.9)


def explosion():
    rnd = random.Random(103)
    n = n_of(1.1)
    f1, f2 = SVF(0.8), SVF(0.8)
    out = []
    phase = 0.0
    crackle = 0.0
    for i in range(n):
        t = i / RATE
        cut = 3500 * math.exp(-t * 3.5) + 150
        low, _, _ = f1.step(rnd.uniform(-1, 1), cut)
        low2, _, _ = f2.step(low, cut * 0.8)
        phase += TAU * (55 * math.exp(-t * 2) + 28) / RATE
        boom = math.sin(phase) * math.exp(-t * 5)
        if rnd.random() < 0.004 * math.exp(-t * 2):
            crackle = 1.0
        crackle *= 0.93
        v = low2 * 2.2 * env_adsr(i, n, 30, 1.8) + boom * 0.9 + crackle * rnd.uniform(-0.5, 0.5)
        out.append(math.tanh(v * 1.4))
    return normalise(out, 0.95)


def balloon_up():
    n = n_of(0.26)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n
        freq = 320 + 520 * t * t + 18 * math.sin(TAU * 22 * i / RATE)
        phase += TAU * freq / RATE
        v = math.sin(phase) + 0.25 * math.sin(2 * phase)
        out.append(v * env_adsr(i, n, 300, 1.3))
    return normalise(out, 0.6)


def pushing():
    rnd = random.Random(104)
    n = n_of(0.24)
    f = SVF(2.5)
    out = []
    for i in range(n):
        t = i / RATE
        rough = 0.6 + 0.4 * math.sin(TAU * 37 * t) * math.sin(TAU * 11 * t)
        _, band, _ = f.step(rnd.uniform(-1, 1) * rough, 420 + 160 * math.sin(TAU * 6 * t))
        out.append(band * env_adsr(i, n, 400, 0.8))
    return normalise(out, 0.75)


def whoosh(sec, f0, f1, seed, q=2.0, pop=None):
    rnd = random.Random(seed)
    n = n_of(sec)
    f = SVF(q)
    out = []
    for i in range(n):
        t = i / n
        cut = f0 * (f1 / f0) ** t
        _, band, _ = f.step(rnd.uniform(-1, 1), cut)
        e = math.sin(math.pi * min(1.0, t * 1.05)) ** 1.5
        out.append(band * e)
    if pop:
        freq, at = pop
        s0 = n_of(at)
        for i in range(s0, n):
            tt = (i - s0) / RATE
            out[i] += 0.5 * math.sin(TAU * freq * tt * (1 + 2 * tt)) * math.exp(-tt * 30)
    return normalise(out, 0.7)


def exit_open():
    n = n_of(1.0)
    out = [0.0] * n
    # a rising major arpeggio of soft bells over a low shimmer
    notes = [523.25, 659.25, 783.99, 1046.5, 1318.5]
    for k, freq in enumerate(notes):
        s0 = n_of(0.09 * k)
        for i in range(s0, n):
            t = (i - s0) / RATE
            e = math.exp(-t * 4.5) * min(1.0, (i - s0) / 100)
            out[i] += e * (math.sin(TAU * freq * t) + 0.4 * math.sin(TAU * freq * 2.76 * t) * math.exp(-t * 8))
    for i in range(n):
        t = i / RATE
        out[i] += 0.25 * math.sin(TAU * 261.6 * t) * math.sin(math.pi * i / n) * (0.6 + 0.4 * math.sin(TAU * 7 * t))
    return normalise(out, 0.75)


EFFECTS = {
    'EatSand': ('eatsand.wav', eat_sand),
    'DiamondPickup': ('pickup.wav', diamond_pickup),
    'DiamondDown': ('diamdown.wav', diamond_down),
    'BoulderDown': ('bouldown.wav', boulder_down),
    'Explosion': ('explode.wav', explosion),
    'BalloonUp': ('balloon.wav', balloon_up),
    'Pushing': ('push.wav', pushing),
    'TunnelStart': ('tunstart.wav', lambda: whoosh(0.3, 300, 2400, 105, 2.0)),
    'TunnelItem': ('tunitem.wav', lambda: whoosh(0.12, 900, 1500, 106, 3.0)),
    'TunnelEnd': ('tunend.wav', lambda: whoosh(0.28, 2400, 500, 107, 2.0, (660, 0.18))),
    'ExitOpen': ('exitopen.wav', exit_open),
}

# Order of the effects in the [*Waves] list.
WAVE_ORDER = ['EatSand', 'BoulderDown', 'DiamondDown', 'DiamondPickup', 'Explosion',
              'TunnelStart', 'TunnelEnd', 'TunnelItem', 'BalloonUp', 'Pushing', 'ExitOpen']


def build(outdir, write):
    files = []
    for name in WAVE_ORDER:
        fname, fn = EFFECTS[name]
        files.append(write(outdir, fname, wav_mono16(fn(), RATE)))
    return files
