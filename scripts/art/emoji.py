"""Animated emoji sent between seats: one folder of frames per `Emoji` kind, 128x128 each.

The game shows the frames in order, one every 0.02 s, three times over; each set is a loop
(the last frame leads back into the first)."""
import math
import os

import svglib as L

FRAMES = 12
LINE = "#5A3A0A"
FOLDERS = ["like_emoji", "kiss_emoji", "angry_emoji", "claping_emoji", "cry_emoji", "music_emoji",
           "smile_emoji", "oops_emoji", "smoking_emoji", "tea_emoji"]


def wave(t, k=1.0):
    return math.sin(2 * math.pi * t * k)


def face(s, cx=64, cy=66, r=50, top="#FFE36E", bottom="#FFB300"):
    L.soft_shadow(s, cx, cy + r + 4, r * 0.8, 7, 0.35)
    s.circle(cx, cy, r, fill=s.radial([(0, "#FFF7C9"), (0.35, top), (1, bottom)], fx="38%", fy="30%"), stroke=LINE,
             stroke_width=3)
    s.ellipse(cx - r * 0.32, cy - r * 0.55, r * 0.3, r * 0.14, fill="#FFFFFF", opacity=0.55,
              transform="rotate(-20 %s %s)" % (L.num(cx - r * 0.32), L.num(cy - r * 0.55)))


def heart(s, cx, cy, size, color="#FF3B6B", opacity=None):
    k = size / 20.0
    d = ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % tuple(L.num(v) for v in (
        cx, cy + 8 * k, cx - 16 * k, cy - 2 * k, cx - 8 * k, cy - 14 * k, cx, cy - 6 * k,
        cx + 8 * k, cy - 14 * k, cx + 16 * k, cy - 2 * k, cx, cy + 8 * k)))
    s.path(d, fill=color, stroke="#9E1038", stroke_width=1.5, opacity=opacity)


def like(t):
    s = L.Svg(128, 128)
    k = 1 + 0.08 * wave(t)
    s.circle(64, 64, 56, fill=s.radial([(0, "#7FD3FF"), (1, "#1877D6")], fx="40%", fy="30%"), stroke="#0B3F80",
             stroke_width=3)
    s.group(transform="translate(64 66) scale(%s) rotate(%s) translate(-64 -66)" % (L.num(k), L.num(-8 * wave(t))))
    s.path(L.rrect_path(34, 58, 18, 38, 5), fill="#FFFFFF", stroke="#0B3F80", stroke_width=3)
    hand = ("M52 60 L64 40 C66 32 76 32 76 42 L74 56 L92 56 C100 56 102 64 98 68 C102 72 100 78 96 80 "
            "C99 84 96 90 92 91 C94 95 90 98 86 98 L52 98 Z")
    s.path(hand, fill=s.linear([(0, "#FFE2B8"), (1, "#F2B77A")]), stroke="#7A4A16", stroke_width=3,
           stroke_linejoin="round")
    s.path("M80 68 H97 M80 80 H95 M80 91 H90", stroke="#7A4A16", stroke_width=2.5, stroke_linecap="round")
    s.end()
    for i in range(3):
        a = math.radians(-150 + i * 60 + 360 * t * 0.1)
        rr = 54 + 4 * wave(t + i / 3.0)
        s.poly(L.star_points(64 + rr * math.cos(a), 64 + rr * math.sin(a), 7, 3, 4), fill="#FFFFFF",
               opacity=0.5 + 0.5 * abs(wave(t + i / 3.0)))
    return s


def kiss(t):
    s = L.Svg(128, 128)
    face(s)
    s.path("M38 58 Q46 52 54 58 M74 54 Q82 48 90 54", fill="none", stroke=LINE, stroke_width=4, stroke_linecap="round")
    s.path("M90 58 Q96 56 98 62", fill="none", stroke=LINE, stroke_width=3, stroke_linecap="round")
    s.circle(40, 76, 8, fill="#FF7A7A", opacity=0.5)
    s.circle(90, 76, 8, fill="#FF7A7A", opacity=0.5)
    s.path("M58 80 C62 76 68 78 66 84 C70 86 68 94 60 92", fill="none", stroke=LINE, stroke_width=4,
           stroke_linecap="round", stroke_linejoin="round")
    # Heart flying up from the lips.
    y = 80 - 60 * t
    heart(s, 86 + 10 * t, y, 12 + 10 * t, opacity=max(0.0, 1 - t * 0.9))
    heart(s, 100, 40 + 10 * wave(t), 9, color="#FF6E8F")
    return s


def angry(t):
    s = L.Svg(128, 128)
    dx = 3 * wave(t, 3)
    s.group(transform="translate(%s 0)" % L.num(dx))
    face(s, top="#FF8A5B", bottom="#D9261C")
    s.path("M34 50 L56 60 M94 50 L72 60", stroke=LINE, stroke_width=5, stroke_linecap="round")
    s.circle(48, 66, 5, fill=LINE)
    s.circle(80, 66, 5, fill=LINE)
    s.path("M46 94 Q64 80 82 94", fill="none", stroke=LINE, stroke_width=5, stroke_linecap="round")
    s.end()
    # Steam puffs from both sides of the head.
    for side in (-1, 1):
        for i in range(3):
            ph = (t + i / 3.0) % 1.0
            x = 64 + side * (40 + 14 * ph)
            y = 34 - 14 * ph
            s.circle(x, y, 5 + 7 * ph, fill="#FFFFFF", opacity=0.85 * (1 - ph), stroke="#BFBFBF", stroke_width=1)
    return s


def clap(t):
    s = L.Svg(128, 128)
    # Hands meet at t = 0.5.
    gap = 14 * abs(math.cos(math.pi * t))
    s.circle(64, 64, 56, fill=s.radial([(0, "#FFE9A8"), (1, "#FF9F43")], fx="40%", fy="30%"), stroke="#8A4A10",
             stroke_width=3)
    for side in (-1, 1):
        x = 64 + side * (17 + gap)
        s.group(transform="rotate(%s %s 104)" % (L.num(side * gap * 1.3), L.num(x)))
        # Thumb on the inner side, then the palm over it.
        tx = x - side * 14
        s.path(L.rrect_path(tx - 6, 56, 12, 30, 6), fill="#F2B27A", stroke="#7A4A16", stroke_width=3,
               transform="rotate(%s %s 84)" % (L.num(-side * 28), L.num(tx)))
        s.path(L.rrect_path(x - 15, 32, 30, 66, 15), fill=s.linear([(0, "#FFE2B8"), (1, "#F0AE6C")]),
               stroke="#7A4A16", stroke_width=3)
        for k in (-6, 0, 6):
            s.path("M%s 36 V52" % L.num(x + k), stroke="#7A4A16", stroke_width=2, stroke_linecap="round",
                   opacity=0.45)
        s.path(L.rrect_path(x - 13, 94, 26, 14, 5), fill="#FFFFFF", stroke="#7A4A16", stroke_width=2.5)
        s.end()
    if gap < 6:
        for i in range(5):
            a = math.radians(-90 + (i - 2) * 28)
            s.path("M%s %s L%s %s" % (L.num(64 + 36 * math.cos(a)), L.num(52 + 36 * math.sin(a)),
                                      L.num(64 + 46 * math.cos(a)), L.num(52 + 46 * math.sin(a))),
                   stroke="#FFFFFF", stroke_width=5, stroke_linecap="round")
    return s


def cry(t):
    s = L.Svg(128, 128)
    face(s, top="#FFE98A", bottom="#F5B400")
    s.path("M36 54 Q44 48 52 50 M76 50 Q84 48 92 54", fill="none", stroke=LINE, stroke_width=4,
           stroke_linecap="round")
    s.path("M38 64 Q46 58 54 64 M74 64 Q82 58 90 64", fill="none", stroke=LINE, stroke_width=4,
           stroke_linecap="round")
    s.path("M48 96 Q64 80 80 96 Z", fill="#7A2A1A", stroke=LINE, stroke_width=3, stroke_linejoin="round")
    # Streams of tears under both eyes, drops running down.
    for x in (44, 84):
        s.path("M%d 66 V108" % x, stroke="#6FC8FF", stroke_width=8, stroke_linecap="round", opacity=0.7)
        for i in range(2):
            ph = (t + i * 0.5) % 1.0
            y = 70 + 44 * ph
            s.path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % tuple(L.num(v) for v in (
                x, y - 9, x + 7, y, x + 6, y + 7, x, y + 7, x - 6, y + 7, x - 7, y, x, y - 9)),
                fill="#38A9FF", stroke="#1B6FB8", stroke_width=1.5, opacity=1 - 0.6 * ph)
    return s


def note(s, x, y, size, color, double=False):
    k = size / 20.0
    s.ellipse(x, y, 6 * k, 4.5 * k, fill=color, transform="rotate(-20 %s %s)" % (L.num(x), L.num(y)))
    s.path("M%s %s V%s" % (L.num(x + 5 * k), L.num(y - 1 * k), L.num(y - 22 * k)), stroke=color, stroke_width=3 * k)
    if double:
        s.ellipse(x + 14 * k, y - 4 * k, 6 * k, 4.5 * k, fill=color,
                  transform="rotate(-20 %s %s)" % (L.num(x + 14 * k), L.num(y - 4 * k)))
        s.path("M%s %s V%s" % (L.num(x + 19 * k), L.num(y - 5 * k), L.num(y - 26 * k)), stroke=color,
               stroke_width=3 * k)
        s.path("M%s %s L%s %s" % (L.num(x + 5 * k), L.num(y - 22 * k), L.num(x + 19 * k), L.num(y - 26 * k)),
               stroke=color, stroke_width=4 * k)
    else:
        s.path("M%s %s Q%s %s %s %s" % (L.num(x + 5 * k), L.num(y - 22 * k), L.num(x + 14 * k), L.num(y - 18 * k),
                                        L.num(x + 12 * k), L.num(y - 10 * k)),
               fill="none", stroke=color, stroke_width=3 * k)


def music(t):
    s = L.Svg(128, 128)
    bob = 3 * wave(t)
    s.group(transform="rotate(%s 64 70)" % L.num(6 * wave(t)))
    face(s, cy=68 + bob, r=46)
    cy = 68 + bob
    s.path("M46 %s Q52 %s 58 %s M70 %s Q76 %s 82 %s" % tuple(L.num(cy + d) for d in (-6, -12, -6, -6, -12, -6)),
           fill="none", stroke=LINE, stroke_width=4, stroke_linecap="round")
    s.path("M50 %s Q64 %s 78 %s" % (L.num(cy + 12), L.num(cy + 26), L.num(cy + 12)), fill="#7A2A1A", stroke=LINE,
           stroke_width=3)
    # Headphones.
    s.path("M20 %s C20 %s 108 %s 108 %s" % (L.num(cy), L.num(cy - 62), L.num(cy - 62), L.num(cy)), fill="none",
           stroke="#3A2A7A", stroke_width=7, stroke_linecap="round")
    for x in (20, 108):
        s.path(L.rrect_path(x - 9, cy - 12, 18, 28, 8), fill="#6A4BFF", stroke="#231A55", stroke_width=3)
    s.end()
    for i, (x0, col, dbl) in enumerate(((22, "#FF4081", False), (102, "#7C4DFF", True), (60, "#00BFA5", False))):
        ph = (t + i / 3.0) % 1.0
        note(s, x0 + 8 * wave(ph), 118 - 100 * ph, 16, col, dbl)
    return s


def smile(t):
    s = L.Svg(128, 128)
    k = 1 + 0.05 * wave(t)
    s.group(transform="translate(64 66) scale(%s) translate(-64 -66)" % L.num(k))
    face(s)
    blink = 0.45 < t < 0.6
    if blink:
        s.path("M38 60 Q46 64 54 60 M74 60 Q82 64 90 60", fill="none", stroke=LINE, stroke_width=4,
               stroke_linecap="round")
    else:
        s.ellipse(46, 56, 6, 9, fill=LINE)
        s.ellipse(82, 56, 6, 9, fill=LINE)
        s.circle(48, 52, 2.2, fill="#FFFFFF")
        s.circle(84, 52, 2.2, fill="#FFFFFF")
    s.circle(34, 76, 8, fill="#FF7A7A", opacity=0.45)
    s.circle(94, 76, 8, fill="#FF7A7A", opacity=0.45)
    s.path("M36 76 Q64 112 92 76 Z", fill="#7A2A1A", stroke=LINE, stroke_width=3, stroke_linejoin="round")
    s.path("M44 80 Q64 92 84 80 L82 78 Q64 84 46 78 Z", fill="#FFFFFF")
    s.path("M52 96 Q64 104 76 96 Q64 92 52 96 Z", fill="#FF6B7A")
    s.end()
    return s


def oops(t):
    s = L.Svg(128, 128)
    face(s)
    s.circle(46, 56, 11, fill="#FFFFFF", stroke=LINE, stroke_width=3)
    s.circle(82, 56, 11, fill="#FFFFFF", stroke=LINE, stroke_width=3)
    s.circle(46 + 2 * wave(t), 57, 5, fill=LINE)
    s.circle(82 + 2 * wave(t), 57, 5, fill=LINE)
    s.path("M34 38 Q44 32 54 38 M74 38 Q84 32 94 38", fill="none", stroke=LINE, stroke_width=3.5,
           stroke_linecap="round")
    s.ellipse(64, 90, 9, 10 + 2 * wave(t, 2), fill="#7A2A1A", stroke=LINE, stroke_width=3)
    # Sweat drop sliding down the temple.
    y = 30 + 18 * t
    s.path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % tuple(L.num(v) for v in (
        102, y - 10, 109, y, 108, y + 8, 102, y + 8, 96, y + 8, 95, y, 102, y - 10)),
        fill="#7FD0FF", stroke="#1B6FB8", stroke_width=2, opacity=1 - 0.4 * t)
    return s


def smoking(t):
    s = L.Svg(128, 128)
    face(s)
    # Cool, half-closed eyes.
    s.path("M36 56 H56 M72 56 H92", stroke=LINE, stroke_width=4, stroke_linecap="round")
    s.path("M38 56 Q46 66 54 56 Z M74 56 Q82 66 90 56 Z", fill=LINE)
    s.path("M50 88 Q62 94 74 86", fill="none", stroke=LINE, stroke_width=4, stroke_linecap="round")
    # Cigarette at the mouth corner with a glowing tip.
    s.path("M72 86 L104 78", stroke="#FFFFFF", stroke_width=7, stroke_linecap="butt")
    s.path("M72 86 L80 84", stroke="#E0A35A", stroke_width=7)
    s.circle(105, 78, 4, fill=s.radial([(0, "#FFF3A0"), (1, "#FF4A1A")]), opacity=0.7 + 0.3 * abs(wave(t)))
    # Smoke puffs drifting up and to the side.
    for i in range(3):
        ph = (t + i / 3.0) % 1.0
        s.circle(108 + 6 * wave(ph) + 4 * ph, 70 - 58 * ph, 4 + 9 * ph, fill="#E6E6EE", opacity=0.85 * (1 - ph),
                 stroke="#B8B8C8", stroke_width=1)
    return s


def tea(t):
    s = L.Svg(128, 128)
    L.soft_shadow(s, 62, 112, 44, 7, 0.35)
    s.ellipse(62, 104, 46, 10, fill=s.linear([(0, "#FFFFFF"), (1, "#C9CBE0")]), stroke="#4A4A6A", stroke_width=3)
    s.path("M98 70 C114 68 116 90 96 92", fill="none", stroke="#4A4A6A", stroke_width=9, stroke_linecap="round")
    s.path("M98 70 C114 68 116 90 96 92", fill="none", stroke="#FFFFFF", stroke_width=4, stroke_linecap="round")
    s.path("M26 60 H100 C100 86 88 102 63 102 C38 102 26 86 26 60 Z",
           fill=s.linear([(0, "#FF8AA6"), (1, "#D8336B")], x2="100%", y2="0%"), stroke="#4A4A6A",
           stroke_width=3, stroke_linejoin="round")
    s.ellipse(63, 60, 37, 8, fill="#9A5A2A", stroke="#4A4A6A", stroke_width=3)
    s.ellipse(56, 58, 16, 3, fill="#C58A55")
    s.path("M34 70 C36 84 44 92 54 96", fill="none", stroke="#FFFFFF", stroke_width=4, stroke_linecap="round",
           opacity=0.5)
    heart(s, 63, 80, 12, color="#FFFFFF", opacity=0.8)
    # Three steam wisps.
    for i, x in enumerate((46, 63, 80)):
        ph = (t + i / 3.0) % 1.0
        sway = 6 * wave(ph + i * 0.2)
        y0 = 48 - 6 * ph
        s.path("M%s %s C%s %s %s %s %s %s" % tuple(L.num(v) for v in (
            x, y0, x - 10 + sway, y0 - 12, x + 10 + sway, y0 - 22, x + sway, y0 - 34)),
            fill="none", stroke="#FFFFFF", stroke_width=5, stroke_linecap="round", opacity=0.9 - 0.6 * ph)
        s.path("M%s %s C%s %s %s %s %s %s" % tuple(L.num(v) for v in (
            x, y0, x - 10 + sway, y0 - 12, x + 10 + sway, y0 - 22, x + sway, y0 - 34)),
            fill="none", stroke="#B9B9CC", stroke_width=1.5, opacity=0.6 - 0.4 * ph)
    return s


MAKERS = [like, kiss, angry, clap, cry, music, smile, oops, smoking, tea]


def main(out):
    for folder, make in zip(FOLDERS, MAKERS):
        for f in range(FRAMES):
            make(f / float(FRAMES)).save(os.path.join(out, "Emoji", folder, "%02d.svg" % f))


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
