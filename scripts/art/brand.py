"""The wordmark and emblem, the app icon, result banners, the VS badge and the KYC stamps.
Lettering is drawn as stroked paths (svglib.GLYPHS)."""
import math
import os

import svglib as L
import pieces


def _embed(s, other, transform, prefix):
    """Copy another picture's shapes into `s` under a transform (ids prefixed)."""
    for d in other.defs:
        s.defs.append(d.replace('id="', 'id="%s' % prefix))
    s.group(transform=transform)
    for b in other.body:
        s.add(b.replace("url(#", "url(#%s" % prefix))
    s.end()


def emblem(s, cx, cy, k, prefix="e"):
    """Dice under a crown, with four coloured pawns peeking round it; about 260x260 * k."""
    s.group(transform="translate(%s %s) scale(%s)" % (L.num(cx), L.num(cy), L.num(k)))
    s.circle(0, 8, 128, fill=s.radial([(0, "#FFFFFF", 0.55), (0.6, "#FFE27A", 0.25), (1, "#FFE27A", 0)]))
    for i, (name, col) in enumerate(L.PIN_COLORS):
        x, y = (-150, -98, 98, 150)[i], (70, 84, 84, 70)[i]
        _embed(s, pieces.pawn(col), "translate(%s %s) scale(0.95)" % (L.num(x - 34), L.num(y - 80)),
               "%sp%d_" % (prefix, i))
    _embed(s, pieces.dice_face(6), "translate(-70 -62) rotate(-8 70 70) scale(1.4)", prefix + "d_")
    # Crown on top of the dice.
    import seat
    _embed(s, seat.crown(), "translate(-64 -128) scale(1.0)", prefix + "c_")
    s.end()


def logo():
    """Splash and loader logo "Ludo Velmora": emblem above the wordmark. 800x560."""
    s = L.Svg(800, 560)
    emblem(s, 400, 190, 1.0, "lg")
    gold = s.linear([(0, "#FFFFFF"), (0.35, "#FFF0A0"), (1, "#FFB300")])
    s.text("LUDO", 400, 372, 96, gold, outline=L.INK, outline_w=4.6, weight=2.0, spacing=0.34)
    # Ribbon under VELMORA.
    s.path(L.rrect_path(150, 440, 500, 92, 30), fill="#000000", opacity=0.3, transform="translate(0 6)")
    s.path(L.rrect_path(150, 440, 500, 92, 30), fill=s.linear([(0, "#8C6BFF"), (1, "#3A1A9A")]), stroke=L.INK,
           stroke_width=4)
    s.path(L.rrect_path(166, 448, 468, 24, 12), fill="#FFFFFF", opacity=0.18)
    s.text("VELMORA", 400, 487, 54, s.linear([(0, "#FFFFFF"), (1, "#D9CCFF")]), outline=L.INK, outline_w=4.2,
           weight=1.6, spacing=0.3)
    return s


def app_icon():
    """Launcher icon: rounded square with the four colours and the emblem. 256x256 (drawn on
    a 512 grid)."""
    s = L.Svg(256, 256, (0, 0, 512, 512))
    s.path(L.rrect_path(8, 8, 496, 496, 112), fill=s.linear([(0, "#7A4BF0"), (1, "#2A0F80")]))
    # Quadrant corners in the board's colours.
    r = 112
    corners = [(L.RED, "M8 120 A112 112 0 0 1 120 8 H200 L8 200 Z"),
               (L.GREEN, "M392 8 A112 112 0 0 1 504 120 V200 L312 8 Z"),
               (L.YELLOW, "M504 392 A112 112 0 0 1 392 504 H312 L504 312 Z"),
               (L.BLUE, "M120 504 A112 112 0 0 1 8 392 V312 L200 504 Z")]
    for col, d in corners:
        s.path(d, fill=s.linear([(0, L.lighten(col, 0.2)), (1, L.darken(col, 0.15))]))
    s.circle(256, 266, 190, fill=s.radial([(0, "#FFFFFF", 0.35), (1, "#FFFFFF", 0)]))
    _embed(s, pieces.dice_face(6), "translate(136 150) rotate(-8 100 100) scale(2.4)", "ai_d_")
    import seat
    _embed(s, seat.crown(), "translate(150 40) scale(1.65)", "ai_c_")
    s.path(L.rrect_path(8, 8, 496, 496, 112), fill="none", stroke="#FFFFFF", stroke_width=6, opacity=0.35)
    return s


def banner(text, top, bottom, w=640, h=220, star=True):
    """Result banner: a ribbon with the title. 640x220."""
    s = L.Svg(w, h)
    cx = w / 2
    for side in (-1, 1):
        x = cx + side * (w / 2 - 60)
        s.poly([(x - side * 40, 96), (x + side * 50, 96), (x + side * 30, 134), (x + side * 50, 172),
                (x - side * 40, 172)], fill=L.darken(bottom, 0.3), stroke=L.INK, stroke_width=4,
               stroke_linejoin="round")
    s.path("M70 80 Q%s 56 %s 80 V160 Q%s 136 70 160 Z" % (L.num(cx), L.num(w - 70), L.num(cx)), fill="#000000",
           opacity=0.3, transform="translate(0 8)")
    s.path("M70 80 Q%s 56 %s 80 V160 Q%s 136 70 160 Z" % (L.num(cx), L.num(w - 70), L.num(cx)),
           fill=s.linear([(0, top), (1, bottom)]), stroke=L.INK, stroke_width=4.5, stroke_linejoin="round")
    s.path("M84 90 Q%s 70 %s 90 V104 Q%s 84 84 104 Z" % (L.num(cx), L.num(w - 84), L.num(cx)), fill="#FFFFFF",
           opacity=0.25)
    if star:
        for i, (dx, r) in enumerate(((-70, 22), (0, 34), (70, 22))):
            s.poly(L.star_points(cx + dx, 44 - (10 if dx == 0 else 0), r, r * 0.45), fill=s.linear(
                [(0, "#FFF6C8"), (1, L.GOLD)]), stroke=L.INK, stroke_width=3, stroke_linejoin="round")
    size = min(52.0, (w - 200) / L.text_width(text, 1.0, weight=1.7))
    s.text(text, cx, 117, size, s.linear([(0, "#FFFFFF"), (1, "#FFE9A0")]), outline=L.INK, outline_w=4.4,
           weight=1.7)
    return s


def vs_badge():
    """VS between the search slots. 160x160."""
    s = L.Svg(160, 160)
    s.poly(L.star_points(80, 84, 76, 52, 10), fill="#000000", opacity=0.3)
    s.poly(L.star_points(80, 80, 76, 52, 10), fill=s.linear([(0, "#FF8A5A"), (1, "#D01B22")]), stroke=L.INK,
           stroke_width=4, stroke_linejoin="round")
    s.text("VS", 80, 82, 46, s.linear([(0, "#FFFFFF"), (1, "#FFE27A")]), outline=L.INK, outline_w=4.6, weight=1.8,
           italic=12)
    return s


def kyc_stamp(word, color):
    """KYC status stamp; shown by status word ("approved", "pending", "rejected"). 300x120."""
    s = L.Svg(300, 120)
    s.group(transform="rotate(-6 150 60)")
    s.path(L.rrect_path(10, 14, 280, 92, 18), fill="#FFFFFF", opacity=0.85, stroke=color, stroke_width=7)
    s.path(L.rrect_path(20, 24, 260, 72, 12), fill="none", stroke=color, stroke_width=2.5)
    size = min(40.0, 230 / L.text_width(word.upper(), 1.0, weight=1.5))
    s.text(word.upper(), 150, 60, size, color, shadow=False, weight=1.5)
    s.end()
    return s


def main(out):
    logo().save(os.path.join(out, "UI", "logo.svg"))
    app_icon().save(os.path.join(out, "app_icon.svg"))
    r = os.path.join(out, "UI", "Result")
    banner("YOU WIN", "#7CF08A", "#12913A").save(os.path.join(r, "banner_you_win.svg"))
    banner("YOU LOSE", "#9FB6D8", "#4A5C86", star=False).save(os.path.join(r, "banner_you_lose.svg"))
    banner("VICTORY", "#FFE27A", "#E08A00").save(os.path.join(r, "banner_victory.svg"))
    vs_badge().save(os.path.join(out, "UI", "Search", "vs_badge.svg"))
    for word, color in (("approved", "#1E9E3A"), ("pending", "#E08A00"), ("rejected", "#D01B22")):
        kyc_stamp(word, color).save(os.path.join(out, "KycStatus", word + ".svg"))


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
