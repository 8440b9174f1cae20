"""Pawns, the armed-pawn ring and glow, dice faces and rolling frames, pointing hands."""
import math
import os

import svglib as L


# ---------------------------------------------------------------- pawns

def pawn(color):
    """Classic pin: round head on a flared body with a wide base. 72x96; the base centre
    (the point that stands on a square's centre) is at (36, 84)."""
    s = L.Svg(72, 96)
    dark, light = L.darken(color, 0.45), L.lighten(color, 0.45)
    L.soft_shadow(s, 36, 86, 30, 9, 0.45)
    # Base disc.
    s.ellipse(36, 80, 27, 10, fill=L.darken(color, 0.3), stroke=dark, stroke_width=2.5)
    body = ("M12 79 C12 70 20 64 25 52 C28 45 27 42 25 39 L47 39 C45 42 44 45 47 52 "
            "C52 64 60 70 60 79 C60 86 12 86 12 79 Z")
    s.path(body, fill=s.linear([(0, L.darken(color, 0.15)), (0.3, light), (0.55, color), (1, L.darken(color, 0.35))],
                               x1="0%", y1="0%", x2="100%", y2="0%"),
           stroke=dark, stroke_width=2.5, stroke_linejoin="round")
    s.path("M20 74 C22 66 27 60 30 50", fill="none", stroke="#FFFFFF", stroke_width=3.5, stroke_linecap="round",
           opacity=0.45)
    # Collar.
    s.ellipse(36, 40, 14, 5, fill=L.darken(color, 0.2), stroke=dark, stroke_width=2)
    # Head.
    s.circle(36, 24, 19, fill=s.radial([(0, "#FFFFFF"), (0.25, light), (0.7, color), (1, L.darken(color, 0.3))],
                                       fx="35%", fy="30%"),
             stroke=dark, stroke_width=2.5)
    s.ellipse(29, 16, 7, 4.5, fill="#FFFFFF", opacity=0.8, transform="rotate(-30 29 16)")
    return s


def active_ring():
    """Ring shown around an armed pawn; the game spins it by 45 degrees per fixed step, so the
    pattern is a single bright sweep with a fading tail (not rotation-symmetric). 112x112."""
    s = L.Svg(112, 112)
    c, r = 56, 44
    s.circle(c, c, r, fill="none", stroke=L.INK, stroke_width=10, opacity=0.3)
    s.circle(c, c, r, fill="none", stroke="#FFE27A", stroke_width=4, opacity=0.45)
    n = 18
    for i in range(n):
        a0 = -90 + i * 15
        t = (i + 1) / n
        s.path(L.arc_path(c, c, r, a0, a0 + 16), fill="none", stroke=L.INK, stroke_width=8 + 6 * t,
               opacity=0.35 * t)
        s.path(L.arc_path(c, c, r, a0, a0 + 16), fill="none", stroke=L.mix("#FF9F1A", "#FFF6C8", t),
               stroke_width=5 + 5 * t, opacity=0.35 + 0.65 * t)
    hx, hy = c + r * math.cos(math.radians(-90 + n * 15)), c + r * math.sin(math.radians(-90 + n * 15))
    s.circle(hx, hy, 11, fill=s.radial([(0, "#FFFFFF"), (0.55, "#FFF3B0"), (1, "#FFD23F", 0)]))
    return s


def pawn_glow():
    """Soft white halo drawn under a selectable pawn. 120x120."""
    s = L.Svg(120, 120)
    s.circle(60, 60, 58, fill=s.radial([(0, "#FFFFFF", 0.95), (0.45, "#FFF6C8", 0.7), (0.75, "#FFE066", 0.3),
                                        (1, "#FFE066", 0)]))
    return s


def yard_spot():
    """White yard spot; the game tints it with the quadrant's colour. 80x80."""
    s = L.Svg(80, 80)
    s.circle(40, 43, 37, fill="#000000", opacity=0.15)
    s.circle(40, 40, 36, fill=s.radial([(0, "#FFFFFF"), (0.75, "#F2F2F2"), (1, "#C8C8C8")], fx="35%", fy="30%"),
             stroke="#9A9A9A", stroke_width=3)
    s.circle(40, 40, 24, fill="#B0B0B0", opacity=0.45)
    return s


def splash_dot():
    """Dot flashed on a square when a pawn steps on it; white so the game can tint it. 72x72."""
    s = L.Svg(72, 72)
    s.circle(36, 36, 34, fill=s.radial([(0, "#FFFFFF", 0.9), (0.55, "#FFFFFF", 0.55), (1, "#FFFFFF", 0)]))
    s.circle(36, 36, 14, fill="#FFFFFF", opacity=0.9)
    return s


def capture_burst():
    """Burst shown on the square of a capture; white so the game can tint it. 96x96."""
    s = L.Svg(96, 96)
    s.circle(48, 48, 46, fill=s.radial([(0, "#FFFFFF", 0.95), (0.45, "#FFFFFF", 0.6), (1, "#FFFFFF", 0)]))
    s.poly(L.star_points(48, 48, 46, 18, 10), fill="#FFFFFF", opacity=0.85)
    return s


def cell_star():
    s = L.Svg(72, 72)
    s.poly(L.star_points(37.5, 38.5, 27, 12), fill="#000000", opacity=0.18)
    s.poly(L.star_points(36, 36, 27, 12), fill=s.linear([(0, "#E6E0D6"), (1, "#A79E90")]), stroke="#7A7166",
           stroke_width=2.5, stroke_linejoin="round")
    return s


def cell_arrow():
    """Arrow icon of an arrow square, pointing right; the game turns it per `Arrow`. White to tint."""
    s = L.Svg(72, 72)
    pts = [(10, 29), (38, 29), (38, 16), (62, 36), (38, 56), (38, 43), (10, 43)]
    s.poly([(x + 2, y + 3) for x, y in pts], fill="#000000", opacity=0.2)
    s.poly(pts, fill="#FFFFFF", stroke="#8A8A8A", stroke_width=3, stroke_linejoin="round")
    return s


def winbox_sparkle():
    """Particle of the win-box celebration: a four-point sparkle. 48x48."""
    s = L.Svg(48, 48)
    s.circle(24, 24, 22, fill=s.radial([(0, "#FFFFFF", 0.9), (1, "#FFE066", 0)]))
    d = "M24 2 Q27 21 46 24 Q27 27 24 46 Q21 27 2 24 Q21 21 24 2 Z"
    s.path(d, fill=s.radial([(0, "#FFFFFF"), (0.6, "#FFF1A8"), (1, L.GOLD)]), stroke=L.GOLD_DARK, stroke_width=1)
    return s


def confetti(color):
    s = L.Svg(24, 32)
    s.rect(4, 3, 16, 26, rx=4, fill=s.linear([(0, L.lighten(color, 0.3)), (1, L.darken(color, 0.2))],
                                             x2="100%", y2="0%"),
           transform="rotate(18 12 16)")
    return s


# ---------------------------------------------------------------- dice

PIPS = {
    1: [(0, 0)],
    2: [(-1, -1), (1, 1)],
    3: [(-1, -1), (0, 0), (1, 1)],
    4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
    5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
    6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)],
}
PIP = "#1E1A3A"
PIP_ONE = "#D3202A"


def dice_face(n):
    """Flat dice face seen from the front; 0 is the blank face. 100x100."""
    s = L.Svg(100, 100)
    s.path(L.rrect_path(6, 10, 88, 88, 20), fill="#000000", opacity=0.3)
    s.path(L.rrect_path(4, 4, 92, 90, 20), fill="#C9C4D6", stroke="#3A3355", stroke_width=3)
    s.path(L.rrect_path(7, 6, 86, 80, 17), fill=s.radial([(0, "#FFFFFF"), (0.7, "#F7F5FB"), (1, "#E1DDEA")],
                                                          fx="35%", fy="25%"))
    s.path(L.rrect_path(14, 9, 72, 16, 8), fill="#FFFFFF", opacity=0.8)
    for (px, py) in PIPS.get(n, []):
        cx, cy = 50 + px * 22, 46 + py * 22
        col = PIP_ONE if n == 1 else PIP
        r = 12 if n == 1 else 8.5
        s.circle(cx, cy + 1.2, r, fill="#FFFFFF", opacity=0.9)
        s.circle(cx, cy, r, fill=s.radial([(0, L.lighten(col, 0.25)), (1, L.darken(col, 0.2))], fx="40%", fy="35%"))
    if n == 0:
        # Not rolled yet: ghosted pips, so the die reads as a die and not as a missing picture.
        for (px, py) in PIPS[5]:
            s.circle(50 + px * 22, 46 + py * 22, 8.5, fill="#8E87A6", opacity=0.35)
    return s


def _rot(v, ax, ay, az):
    x, y, z = v
    ca, sa = math.cos(ax), math.sin(ax)
    y, z = y * ca - z * sa, y * sa + z * ca
    cb, sb = math.cos(ay), math.sin(ay)
    x, z = x * cb + z * sb, -x * sb + z * cb
    cc, sc = math.cos(az), math.sin(az)
    x, y = x * cc - y * sc, x * sc + y * cc
    return (x, y, z)


# Faces of the cube: normal, two in-plane axes, value (opposite faces add to 7).
CUBE_FACES = [
    ((0, 0, 1), (1, 0, 0), (0, 1, 0), 1),
    ((0, 0, -1), (-1, 0, 0), (0, 1, 0), 6),
    ((1, 0, 0), (0, 0, -1), (0, 1, 0), 2),
    ((-1, 0, 0), (0, 0, 1), (0, 1, 0), 5),
    ((0, -1, 0), (1, 0, 0), (0, 0, 1), 3),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1), 4),
]


def dice_rolling(frame, frames):
    """A tumbling cube seen in perspective-free projection, one frame of the roll. 100x100."""
    s = L.Svg(100, 100)
    t = frame / float(frames)
    ax = 0.5 + t * 2 * math.pi
    ay = 0.7 + t * 2 * math.pi * 0.75
    az = 0.3 * math.sin(t * 2 * math.pi)
    size = 27.0
    light = (-0.4, -0.6, 0.7)
    ln = math.sqrt(sum(c * c for c in light))
    light = tuple(c / ln for c in light)
    s.ellipse(50, 92, 30, 6, fill=s.radial([(0, "#000000", 0.35), (1, "#000000", 0)]))
    # Motion streaks.
    for i, (yy, ww) in enumerate(((30, 22), (50, 30), (70, 20))):
        s.path("M%s %s h%s" % (L.num(8 + 4 * i), yy, ww), stroke="#FFFFFF", stroke_width=3, stroke_linecap="round",
               opacity=0.5)
    faces = []
    for normal, u, v, value in CUBE_FACES:
        n = _rot(normal, ax, ay, az)
        if n[2] <= 0.02:
            continue
        uu, vv = _rot(u, ax, ay, az), _rot(v, ax, ay, az)
        corners = []
        for (a, b) in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [n[i] + a * uu[i] * 0.92 + b * vv[i] * 0.92 for i in range(3)]
            corners.append((50 + p[0] * size, 48 + p[1] * size))
        shade = max(0.0, sum(n[i] * light[i] for i in range(3)))
        faces.append((n[2], corners, shade, uu, vv, n, value))
    faces.sort(key=lambda f: f[0])
    # Rounded silhouette behind the faces.
    for depth, corners, shade, uu, vv, n, value in faces:
        s.poly(corners, fill="#3A3355", stroke="#3A3355", stroke_width=7, stroke_linejoin="round")
    for depth, corners, shade, uu, vv, n, value in faces:
        col = L.mix("#B9B3CC", "#FFFFFF", min(1.0, 0.35 + 0.7 * shade))
        s.poly(corners, fill=col, stroke=L.mix("#8E87A6", col, 0.4), stroke_width=2, stroke_linejoin="round")
        for (px, py) in PIPS[value]:
            cx = [n[i] + (px * 0.5) * uu[i] + (py * 0.5) * vv[i] for i in range(3)]
            ring = []
            r = 0.2 if value == 1 else 0.15
            for k in range(12):
                a = k * math.pi / 6
                q = [cx[i] + r * (math.cos(a) * uu[i] + math.sin(a) * vv[i]) for i in range(3)]
                ring.append((50 + q[0] * size, 48 + q[1] * size))
            s.poly(ring, fill=PIP_ONE if value == 1 else PIP, opacity=0.35 + 0.65 * min(1.0, depth * 1.3))
    return s


# ---------------------------------------------------------------- hands

def hand(pointing_left):
    """Cartoon glove pointing sideways with the index finger. 120x90."""
    s = L.Svg(120, 90)
    s.group(transform="translate(120 0) scale(-1 1)" if not pointing_left else None)
    line = "#2B2250"
    face = s.linear([(0, "#FFFFFF"), (1, "#DAD5EE")])
    finger = "M60 24 H16 A11 11 0 0 0 16 46 H60 Z"
    fist = ("M52 26 C58 18 72 16 84 20 C94 23 98 32 98 48 C98 66 92 76 80 78 H60 C53 78 49 73 50 68 "
            "C45 67 43 61 45 57 C41 55 40 49 44 46 L52 44 Z")
    cuff = L.rrect_path(90, 22, 24, 58, 9)
    for d in (finger, fist, cuff):
        s.path(d, fill="#000000", opacity=0.2, transform="translate(3 4)")
    s.path(finger, fill=face, stroke=line, stroke_width=3.5, stroke_linejoin="round")
    s.path(fist, fill=face, stroke=line, stroke_width=3.5, stroke_linejoin="round")
    s.path("M46 57 H66 M50 68 H68", fill="none", stroke=line, stroke_width=3, stroke_linecap="round")
    # Thumb folded over the fist.
    s.path("M58 46 C64 40 80 40 84 48 C86 54 80 58 70 56", fill=face, stroke=line, stroke_width=3,
           stroke_linecap="round", stroke_linejoin="round")
    s.path("M16 29 C12 30 10 34 11 37", fill="none", stroke="#FFFFFF", stroke_width=3, stroke_linecap="round")
    s.path(cuff, fill=s.linear([(0, "#FFE27A"), (1, L.GOLD_DARK)]), stroke=line, stroke_width=3.5)
    s.path("M97 30 V72", stroke="#FFFFFF", stroke_width=3, opacity=0.5, stroke_linecap="round")
    s.end()
    return s


def main(out):
    g = os.path.join(out, "GamePlay")
    for name, col in L.PIN_COLORS:
        pawn(col).save(os.path.join(g, "pawn_%s.svg" % name))
    active_ring().save(os.path.join(g, "armed_ring.svg"))
    pawn_glow().save(os.path.join(g, "armed_glow.svg"))
    yard_spot().save(os.path.join(g, "yard_spot.svg"))
    splash_dot().save(os.path.join(g, "splash_dot.svg"))
    capture_burst().save(os.path.join(g, "capture_burst.svg"))
    cell_star().save(os.path.join(g, "cell_star.svg"))
    cell_arrow().save(os.path.join(g, "cell_arrow.svg"))
    winbox_sparkle().save(os.path.join(g, "winbox_sparkle.svg"))
    for name, col in L.PIN_COLORS + [("gold", L.GOLD), ("pink", "#FF5FA2")]:
        confetti(col).save(os.path.join(g, "Confetti", "confetti_%s.svg" % name))
    for n in range(7):
        dice_face(n).save(os.path.join(g, "Dice", "dice_%d.svg" % n))
    frames = 8
    for f in range(frames):
        dice_rolling(f, frames).save(os.path.join(g, "Dice", "rolling_%d.svg" % f))
    hand(True).save(os.path.join(g, "hand_icon_left.svg"))
    hand(False).save(os.path.join(g, "hand_icon_right.svg"))


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
