"""Synthesises the game's sounds: one short effect per sound of the AUDIO list and the
background music loop. 16-bit PCM mono WAV at 22050 Hz, standard library only.

Every sound is made from a fixed random seed, so a rerun writes the same bytes."""
import math
import os
import random
import struct
import wave

RATE = 22050
TAU = 2 * math.pi


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(buf, part, at=0.0, gain=1.0):
    start = int(at * RATE)
    need = start + len(part)
    if need > len(buf):
        buf.extend([0.0] * (need - len(buf)))
    for i, v in enumerate(part):
        buf[start + i] += v * gain
    return buf


def env_ad(n, attack, decay_rate):
    """Attack in seconds, then exponential decay (per second)."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            out.append(math.exp(-decay_rate * (i - a) / RATE))
    return out


def tone(freq, seconds, attack=0.005, decay=6.0, harmonics=((1, 1.0),), vibrato=0.0, sweep_to=None):
    n = int(seconds * RATE)
    env = env_ad(n, attack, decay)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq
        if sweep_to is not None:
            f = freq * (sweep_to / freq) ** (i / n)
        if vibrato:
            f *= 1 + vibrato * math.sin(TAU * 5.5 * t)
        phase += TAU * f / RATE
        v = 0.0
        for h, amp in harmonics:
            v += amp * math.sin(phase * h)
        out[i] = v * env[i]
    # Short fade at the end avoids clicks.
    fade = min(n, int(0.004 * RATE))
    for i in range(fade):
        out[n - 1 - i] *= i / fade
    return out


def noise(seconds, seed, decay=20.0, attack=0.001, lowpass=1.0, highpass=0.0):
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    env = env_ad(n, attack, decay)
    out = []
    lp = 0.0
    hp_prev_in = hp_prev_out = 0.0
    for i in range(n):
        x = rnd.uniform(-1, 1)
        lp += lowpass * (x - lp)
        y = lp
        if highpass:
            hp = highpass * (hp_prev_out + y - hp_prev_in)
            hp_prev_in, hp_prev_out = y, hp
            y = hp
        out.append(y * env[i])
    fade = min(n, int(0.01 * RATE))
    for i in range(fade):
        out[n - 1 - i] *= i / fade
    return out


def resonator(x, freq, q):
    """Two-pole band-pass at freq with pole radius q (0.9..0.999)."""
    w = TAU * freq / RATE
    a1, a2 = -2 * q * math.cos(w), q * q
    g = (1 - q * q) * 0.5
    y1 = y2 = 0.0
    out = []
    for v in x:
        y = g * v - a1 * y1 - a2 * y2
        y2, y1 = y1, y
        out.append(y)
    return out


def echo(x, delay, feedback, mix=0.35, tail=0.0):
    d = int(delay * RATE)
    out = list(x) + [0.0] * int(tail * RATE)
    for i in range(d, len(out)):
        out[i] += out[i - d] * feedback
    return [a * (1 - mix) + b * mix for a, b in zip(list(x) + [0.0] * int(tail * RATE), out)]


def pluck(freq, seconds, seed, brightness=0.5, decay=0.996):
    """Plucked string made of decaying partials (exactly in tune, unlike a delay-line string):
    upper partials die faster; `brightness` weights them, `decay` sets the overall ring time."""
    n = int(seconds * RATE)
    ring = max(0.5, (1.0 - decay) * 1000.0)      # 0.996 -> 4 per second
    partials = []
    for h in range(1, 9):
        if freq * h >= RATE / 2:
            break
        partials.append((TAU * freq * h / RATE, (brightness ** (h - 1)) / h ** 0.6, ring * (1 + 0.6 * (h - 1))))
    out = [0.0] * n
    for w, amp, rate in partials:
        g = math.exp(-rate / RATE)
        e = amp
        for i in range(n):
            out[i] += e * math.sin(w * i)
            e *= g
    attack = int(0.003 * RATE)
    for i in range(min(attack, n)):
        out[i] *= i / attack
    click = noise(0.01, seed, decay=400, lowpass=0.5)
    for i, v in enumerate(click[:n]):
        out[i] += v * 0.3
    fade = int(0.01 * RATE)
    for i in range(min(fade, n)):
        out[n - 1 - i] *= i / fade
    return out


def note_freq(name):
    """'A4' -> 440 Hz; sharps as 'C#5'."""
    names = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2, "G#": -1, "A": 0,
             "A#": 1, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave - 4)) / 12.0)


def bell(freq, seconds, decay=5.0):
    return tone(freq, seconds, 0.004, decay, ((1, 1.0), (2.0, 0.35), (3.01, 0.18), (4.2, 0.08)))


def normalise(x, peak=0.85):
    m = max(1e-9, max(abs(v) for v in x))
    return [v * peak / m for v in x]


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = bytearray()
    for v in samples:
        data += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


# ---------------------------------------------------------------- effects

def collect_reward():
    buf = silence(0.9)
    for i, n in enumerate(("C6", "E6", "G6", "C7")):
        mix_into(buf, bell(note_freq(n), 0.5, 7.0), at=i * 0.07, gain=0.7)
    mix_into(buf, noise(0.6, 1, decay=6, lowpass=0.9, highpass=0.9), at=0.2, gain=0.08)
    return normalise(echo(buf, 0.09, 0.3, 0.25))


def button_click():
    buf = tone(1250, 0.05, 0.001, 90.0, ((1, 1.0), (2, 0.3)))
    mix_into(buf, noise(0.02, 2, decay=250, lowpass=0.6), gain=0.6)
    return normalise(buf, 0.7)


def dialog_open():
    n = noise(0.3, 3, decay=7, attack=0.12, lowpass=0.25)
    buf = resonator(n, 900, 0.97)
    buf = normalise(buf, 0.5)
    mix_into(buf, tone(520, 0.25, 0.004, 14, ((1, 1.0), (2, 0.25)), sweep_to=880), at=0.08, gain=0.45)
    return normalise(buf, 0.7)


def dice_roll():
    rnd = random.Random(4)
    buf = silence(0.6)
    t = 0.0
    while t < 0.5:
        hit = noise(0.035, rnd.randint(0, 10 ** 6), decay=140, lowpass=0.8)
        hit = resonator(hit, rnd.uniform(1800, 3600), 0.985)
        mix_into(buf, normalise(hit, 1.0), at=t, gain=rnd.uniform(0.4, 0.9) * (1.0 - t))
        t += rnd.uniform(0.025, 0.06)
    # Final settle on the board.
    knock = resonator(noise(0.08, 5, decay=60, lowpass=0.7), 420, 0.99)
    mix_into(buf, normalise(knock, 1.0), at=0.52, gain=0.8)
    return normalise(buf, 0.8)


def move_pawn():
    body = tone(760, 0.09, 0.001, 45, ((1, 1.0), (2.4, 0.25)))
    mix_into(body, resonator(noise(0.03, 6, decay=200), 2200, 0.96), gain=3.0)
    return normalise(body, 0.7)


def open_pawn():
    buf = tone(330, 0.24, 0.004, 9, ((1, 1.0), (2, 0.2)), sweep_to=990)
    mix_into(buf, bell(note_freq("G6"), 0.3, 10), at=0.1, gain=0.3)
    return normalise(buf, 0.75)


def bite_pawn():
    buf = tone(950, 0.42, 0.002, 6, ((1, 1.0), (1.5, 0.4), (3, 0.2)), sweep_to=130)
    crunch = noise(0.18, 7, decay=18, lowpass=0.5)
    mix_into(buf, crunch, gain=0.5)
    mix_into(buf, tone(90, 0.25, 0.002, 14), at=0.02, gain=0.8)
    return normalise(buf, 0.85)


def safe_place():
    buf = silence(0.6)
    mix_into(buf, bell(note_freq("G5"), 0.45, 7), gain=0.6)
    mix_into(buf, bell(note_freq("D6"), 0.45, 7), at=0.09, gain=0.6)
    return normalise(echo(buf, 0.11, 0.25, 0.2))


def pawn_at_win_box():
    buf = silence(1.1)
    for i, n in enumerate(("C5", "E5", "G5", "C6", "E6")):
        mix_into(buf, bell(note_freq(n), 0.6, 5), at=i * 0.075, gain=0.6)
    mix_into(buf, tone(note_freq("C6"), 0.7, 0.01, 3.5, ((1, 1.0), (2, 0.5), (3, 0.3)), vibrato=0.006),
             at=0.38, gain=0.35)
    mix_into(buf, noise(0.7, 8, decay=5, lowpass=0.9, highpass=0.95), at=0.38, gain=0.06)
    return normalise(echo(buf, 0.1, 0.3, 0.25))


def brass(freq, seconds, gain=1.0):
    """Bright brass-like tone: harmonic stack with a swell."""
    harm = [(h, 1.0 / h) for h in range(1, 8)]
    out = tone(freq, seconds, 0.03, 1.2, harm, vibrato=0.004)
    rel = int(0.06 * RATE)
    n = len(out)
    for i in range(min(rel, n)):
        out[n - 1 - i] *= i / rel
    return [v * gain for v in out]


def win_player():
    buf = silence(2.6)
    melody = [("G4", 0.0, 0.16), ("C5", 0.16, 0.16), ("E5", 0.32, 0.16), ("G5", 0.48, 0.34),
              ("E5", 0.84, 0.16), ("G5", 1.0, 1.2)]
    for n, at, d in melody:
        mix_into(buf, brass(note_freq(n), d + 0.05), at=at, gain=0.45)
    for n in ("C4", "E4", "G4", "C5"):
        mix_into(buf, brass(note_freq(n), 1.3, 0.18), at=1.0)
    # Drum roll into the last chord and a cymbal.
    rnd_t = 0.0
    while rnd_t < 0.9:
        mix_into(buf, noise(0.05, int(rnd_t * 1000), decay=60, lowpass=0.4), at=rnd_t, gain=0.15)
        rnd_t += 0.06
    mix_into(buf, noise(1.4, 9, decay=2.5, lowpass=0.95, highpass=0.9), at=1.0, gain=0.18)
    mix_into(buf, tone(60, 0.3, 0.002, 10, sweep_to=40), at=1.0, gain=0.8)
    return normalise(echo(buf, 0.12, 0.25, 0.2))


def warning():
    buf = silence(0.55)
    for i, f in enumerate((880, 660, 880)):
        b = tone(f, 0.12, 0.003, 4, ((1, 1.0), (3, 0.3), (5, 0.12)))
        mix_into(buf, b, at=i * 0.16, gain=0.6)
    return normalise(buf, 0.6)


def turn():
    buf = silence(0.7)
    mix_into(buf, bell(note_freq("E5"), 0.5, 6), gain=0.7)
    mix_into(buf, bell(note_freq("A5"), 0.6, 5), at=0.14, gain=0.7)
    return normalise(echo(buf, 0.1, 0.25, 0.2))


def clock_tick():
    buf = resonator(noise(0.04, 10, decay=160, lowpass=0.9), 2400, 0.97)
    return normalise(buf, 0.6)


def beep_tone(freq, seconds):
    return tone(freq, seconds, 0.004, 1.5, ((1, 1.0), (2, 0.15)))


def game_start_beep():
    buf = silence(3.4)
    for i in range(3):
        mix_into(buf, beep_tone(660, 0.16), at=i * 0.9, gain=0.6)
    mix_into(buf, beep_tone(1320, 0.55), at=2.7, gain=0.6)
    return normalise(buf, 0.6)


def lets_play():
    buf = silence(1.5)
    seq = [("C5", 0.0), ("E5", 0.1), ("G5", 0.2), ("C6", 0.3), ("G5", 0.45), ("C6", 0.55)]
    for n, at in seq:
        mix_into(buf, pluck(note_freq(n), 0.5, int(at * 100), 0.5, 0.997), at=at, gain=0.5)
        mix_into(buf, bell(note_freq(n), 0.3, 8), at=at, gain=0.2)
    for n in ("C4", "G4", "E5"):
        mix_into(buf, brass(note_freq(n), 0.7, 0.2), at=0.7)
    for at in (0.0, 0.3, 0.7):
        mix_into(buf, tone(70, 0.2, 0.002, 16, sweep_to=45), at=at, gain=0.7)
    return normalise(echo(buf, 0.1, 0.2, 0.2))


def searching_player():
    """Seamless 2.4 s loop: soft sonar blips over a quiet pulse (played on repeat)."""
    length = 2.4
    buf = silence(length)
    for i, (f, at) in enumerate(((880, 0.0), (1175, 0.6), (880, 1.2), (1319, 1.8))):
        mix_into(buf, tone(f, 0.5, 0.005, 8, ((1, 1.0), (2, 0.2))), at=at, gain=0.35)
    for k in range(8):
        mix_into(buf, tone(110, 0.25, 0.01, 10), at=k * 0.3, gain=0.25)
    # Wrap the tail around so the loop point is seamless.
    n = int(length * RATE)
    tail = buf[n:]
    buf = buf[:n]
    for i, v in enumerate(tail):
        buf[i % n] += v
    buf = echo(buf, 0.3, 0.3, 0.25)
    return normalise(buf, 0.6)


def collect_bet():
    rnd = random.Random(11)
    buf = silence(1.3)
    t = 0.0
    while t < 0.9:
        f = rnd.uniform(2400, 4200)
        mix_into(buf, tone(f, 0.18, 0.001, 28, ((1, 1.0), (2.7, 0.3))), at=t, gain=rnd.uniform(0.2, 0.4))
        t += rnd.uniform(0.03, 0.08)
    mix_into(buf, bell(note_freq("E6"), 0.4, 8), at=0.95, gain=0.5)
    mix_into(buf, bell(note_freq("B6"), 0.4, 8), at=1.02, gain=0.4)
    return normalise(buf, 0.8)


def beep():
    return normalise(beep_tone(1000, 0.15), 0.5)


# ---------------------------------------------------------------- background music

def background_music():
    """A 30 s loop at 96 beats a minute: I-vi-IV-V in C with a plucked arpeggio, a soft pad,
    bass, light percussion and a bell melody; tails wrap round so the loop is seamless."""
    bpm = 96.0
    beat = 60.0 / bpm
    bars = 12
    length = bars * 4 * beat
    n = int(length * RATE)
    buf = [0.0] * n

    def put(part, at, gain):
        start = int(at * RATE)
        for i, v in enumerate(part):
            buf[(start + i) % n] += v * gain

    chords = [("C3", ["C4", "E4", "G4"]), ("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]),
              ("G2", ["G3", "B3", "D4"])]
    arp_order = [0, 1, 2, 1, 0, 2, 1, 2]
    melody = [
        ["E5", None, "G5", "E5", "D5", None, "C5", None],
        ["C5", None, "E5", None, "A4", None, None, None],
        ["F5", None, "E5", "D5", "C5", None, "A4", None],
        ["B4", None, "D5", None, "G5", None, None, None],
        ["E5", "G5", "C6", None, "B5", "G5", "E5", None],
        ["A5", None, "G5", "E5", "C5", None, "E5", None],
        ["F5", "A5", "G5", "F5", "E5", None, "C5", None],
        ["D5", None, "B4", "D5", "G5", None, None, None],
        ["C5", None, None, "E5", "G5", None, "E5", None],
        ["A4", None, "C5", None, "E5", None, "D5", None],
        ["C5", None, "A4", None, "F4", None, "A4", None],
        ["B4", None, "D5", None, "C5", None, None, None],
    ]
    pad_cache = {}
    for bar in range(bars):
        root, chord = chords[bar % 4]
        t0 = bar * 4 * beat
        # Pad: detuned sines with a slow swell across the bar.
        key = (root, tuple(chord))
        if key not in pad_cache:
            pad = [0.0] * int(4 * beat * RATE)
            for nname in chord:
                f = note_freq(nname)
                for det in (0.997, 1.003):
                    part = tone(f * det, 4 * beat, 0.6, 0.4, ((1, 1.0), (2, 0.12)))
                    for i, v in enumerate(part):
                        pad[i] += v
            pad_cache[key] = pad
        put(pad_cache[key], t0, 0.05)
        # Bass on beats 1 and 3, with a passing note on the "and" of 4.
        fr = note_freq(root)
        for b, f in ((0, fr), (2, fr), (3.5, fr * 1.5)):
            put(tone(f, beat * 1.4, 0.01, 2.5, ((1, 1.0), (2, 0.35), (3, 0.1))), t0 + b * beat, 0.30)
        # Plucked arpeggio in eighths.
        for k, idx in enumerate(arp_order):
            nname = chord[idx]
            f = note_freq(nname) * 2
            put(pluck(f, 0.6, bar * 16 + k, 0.5, 0.994), t0 + k * beat / 2, 0.16)
        # Melody bells.
        for k, nname in enumerate(melody[bar]):
            if nname:
                put(bell(note_freq(nname), 0.9, 3.5), t0 + k * beat / 2, 0.22)
        # Percussion: soft kick on 1 and 3, shaker on every eighth, clap on 2 and 4.
        for b in (0, 2):
            put(tone(80, 0.18, 0.002, 18, sweep_to=48), t0 + b * beat, 0.5)
        for k in range(8):
            put(noise(0.05, bar * 8 + k, decay=70, lowpass=0.9, highpass=0.9), t0 + k * beat / 2,
                0.03 if k % 2 else 0.05)
        for b in (1, 3):
            put(resonator(noise(0.12, bar * 4 + b, decay=30, lowpass=0.8), 1500, 0.9), t0 + b * beat, 0.35)
    # Gentle echo, wrapped round the loop.
    d = int(beat * 0.75 * RATE)
    wet = [0.0] * n
    for rep in range(3):
        g = 0.22 * (0.5 ** rep)
        off = d * (rep + 1)
        for i in range(n):
            wet[(i + off) % n] += buf[i] * g
    out = [a + b for a, b in zip(buf, wet)]
    return normalise(out, 0.75)


EFFECTS = [
    # (AUDIO value, identifier, sound name, maker)
    (0, "COLLECT_REWARD", "CollectReward", collect_reward),
    (1, "BUTTON_CLICK", "ButtonClick", button_click),
    (2, "DIALOG_OPEN", "DialogOpen", dialog_open),
    (3, "DICE_ROLL", "DiceRoll", dice_roll),
    (4, "MOVE_PAWN", "MovePawn", move_pawn),
    (5, "OPEN_PAWN", "OpenPawn", open_pawn),
    (6, "BITE_PAWN", "BitePawn", bite_pawn),
    (7, "SAFE_PLACE", "SafePlace", safe_place),
    (8, "PAWN_AT_WIN_BOX", "PawnAtWinBox", pawn_at_win_box),
    (9, "WIN_PLAYER", "WinPlayer", win_player),
    (10, "WARNING", "Warning", warning),
    (11, "TURN", "Turn", turn),
    (12, "CLOCK_TICK", "ClockTick", clock_tick),
    (13, "GAME_START_BEEP", "GameStartBeep", game_start_beep),
    (14, "LETS_PLAY", "LetsPlay", lets_play),
    (15, "SEARCHING_PLAYER", "SearchingPlayer", searching_player),
    (16, "COLLECT_BET", "CollectBet", collect_bet),
    (17, "BEEP", "Beep", beep),
    (18, "BACKGROUND_MUSIC", "BackgroundMusic", background_music),
]


def main(out):
    for value, ident, name, make in EFFECTS:
        write(os.path.join(out, name + ".wav"), make())


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
