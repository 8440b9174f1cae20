"""Shared UI art: 9-slice buttons and panels, toggles, loader, toast, backgrounds, lobby cards,
search-panel and result-dialog pieces, leaderboard rows and small placeholders."""
import math
import os
import random

import svglib as L
import pieces

BUTTON_COLORS = {"primary": "#2FBF4A", "secondary": "#2F8BE6", "warning": "#F59E0B", "danger": "#E0343C",
                 "purple": "#7B4DE8", "disabled": "#8A8FA8"}


def rect_button(color):
    """Pill button, 320x112; 9-slice borders 52 left/right, 40 top, 48 bottom. Caption by the game."""
    s = L.Svg(320, 112)
    L.glossy_rrect(s, 4, 4, 312, 104, 44, color)
    return s


def dialog_frame():
    """Dialog window, 600x520; 9-slice borders 80 on every side (the rim and corners)."""
    s = L.Svg(600, 520)
    s.path(L.rrect_path(10, 18, 580, 498, 48), fill="#000000", opacity=0.35)
    s.path(L.rrect_path(4, 4, 592, 506, 48), fill=s.linear([(0, "#FFE58A"), (0.5, L.GOLD), (1, L.GOLD_DARK)]),
           stroke=L.INK, stroke_width=4)
    s.path(L.rrect_path(16, 16, 568, 482, 38), fill=s.linear([(0, "#6C48D6"), (0.5, "#4A2BAF"), (1, "#2E1A78")]),
           stroke="#2A1460", stroke_width=3)
    s.path(L.rrect_path(30, 24, 540, 40, 20), fill="#FFFFFF", opacity=0.12)
    return s


def panel_bg():
    """Inner panel inside dialogs (lists, fields groups); 9-slice 320x220, borders 40."""
    s = L.Svg(320, 220)
    s.path(L.rrect_path(2, 2, 316, 216, 28), fill="#1B0E4A", opacity=0.55, stroke="#FFFFFF", stroke_width=2)
    s.path(L.rrect_path(2, 2, 316, 216, 28), fill="none", stroke="#000000", stroke_width=1, opacity=0.3)
    return s


def light_panel():
    """Light card for content on dark screens; 9-slice 320x220, borders 40."""
    s = L.Svg(320, 220)
    s.path(L.rrect_path(4, 10, 312, 208, 28), fill="#000000", opacity=0.25)
    s.path(L.rrect_path(4, 4, 312, 208, 28), fill=s.linear([(0, "#FFFFFF"), (1, "#ECE7F8")]), stroke="#B9A9E8",
           stroke_width=3)
    return s


def title_ribbon():
    """Ribbon behind a dialog title; 520x120, 9-slice borders 110 left/right, 0 top/bottom (the
    middle stretches horizontally)."""
    s = L.Svg(520, 120)
    for side in (-1, 1):
        x = 260 + side * 225
        s.poly([(x - side * 40, 38), (x + side * 30, 38), (x + side * 14, 66), (x + side * 30, 96),
                (x - side * 40, 96)], fill=L.darken("#E0343C", 0.3), stroke=L.INK, stroke_width=3,
               stroke_linejoin="round")
    s.path(L.rrect_path(40, 22, 440, 66, 18), fill="#000000", opacity=0.25, transform="translate(0 6)")
    s.path(L.rrect_path(40, 22, 440, 66, 18), fill=s.linear([(0, "#FF7A6A"), (1, "#B3141B")]), stroke=L.INK,
           stroke_width=3.5)
    s.path(L.rrect_path(54, 28, 412, 18, 9), fill="#FFFFFF", opacity=0.25)
    return s


def input_field():
    """Text field background; 9-slice 400x96, borders 40."""
    s = L.Svg(400, 96)
    s.path(L.rrect_path(4, 4, 392, 88, 24), fill="#F4F1FB", stroke="#8C79D6", stroke_width=3)
    s.path(L.rrect_path(8, 8, 384, 14, 7), fill="#000000", opacity=0.06)
    return s


def toast_bg():
    """Toast and in-game message background; 9-slice 600x110, borders 55."""
    s = L.Svg(600, 110)
    s.path(L.rrect_path(6, 10, 588, 96, 48), fill="#000000", opacity=0.3)
    s.path(L.rrect_path(4, 4, 592, 96, 48), fill="#1B1036", opacity=0.88, stroke=L.GOLD, stroke_width=3)
    return s


def loader_spinner():
    """Spinner of the loader and data loader: twelve dots fading round; the game turns it in
    30-degree steps (or smoothly). 128x128."""
    s = L.Svg(128, 128)
    for i in range(12):
        a = math.radians(-90 + i * 30)
        t = (i + 1) / 12.0
        s.circle(64 + 46 * math.cos(a), 64 + 46 * math.sin(a), 5 + 5 * t,
                 fill=L.mix("#7B4DE8", L.GOLD, t), opacity=0.25 + 0.75 * t, stroke="#FFFFFF", stroke_width=1.5)
    return s


def toggle(on):
    """Switch, 128x64."""
    s = L.Svg(128, 64)
    s.path(L.rrect_path(2, 6, 124, 56, 28), fill="#000000", opacity=0.25)
    s.path(L.rrect_path(2, 2, 124, 56, 28), fill=s.linear([(0, "#27A844"), (1, "#5EE07A")] if on else
                                                         [(0, "#6F7388"), (1, "#A7ABBE")]), stroke=L.INK,
           stroke_width=3)
    x = 96 if on else 32
    s.circle(x, 32, 24, fill="#000000", opacity=0.25)
    s.circle(x, 29, 23, fill=s.radial([(0, "#FFFFFF"), (1, "#DAD6E8")], fx="40%", fy="30%"), stroke=L.INK,
             stroke_width=2.5)
    return s


def checkbox(on):
    s = L.Svg(64, 64)
    s.path(L.rrect_path(4, 8, 56, 54, 14), fill="#000000", opacity=0.25)
    s.path(L.rrect_path(4, 4, 56, 54, 14), fill="#FFFFFF", stroke="#6A4BD0", stroke_width=4)
    if on:
        s.path("M16 32 L28 44 L50 18", fill="none", stroke="#27A844", stroke_width=8, stroke_linecap="round",
               stroke_linejoin="round")
    return s


def radio(on):
    """"radio_button" (on) and "radio_button_bg" (off), 56x56."""
    s = L.Svg(56, 56)
    s.circle(28, 30, 24, fill="#000000", opacity=0.2)
    s.circle(28, 28, 24, fill="#FFFFFF", stroke="#6A4BD0", stroke_width=4)
    if on:
        s.circle(28, 28, 13, fill=s.radial([(0, "#8CF59E"), (1, "#1E9E3A")], fx="40%", fy="30%"))
    return s


def coin(size=64):
    s = L.Svg(size, size, (0, 0, 64, 64))
    s.circle(32, 35, 28, fill="#000000", opacity=0.25)
    s.circle(32, 32, 28, fill="#B86E00", stroke="#6E3F00", stroke_width=2.5)
    s.circle(32, 30, 26, fill=s.linear([(0, "#FFF1A0"), (0.5, L.GOLD), (1, "#E0930A")]))
    s.circle(32, 30, 18, fill="none", stroke="#C77A0A", stroke_width=3)
    s.poly(L.star_points(32, 30, 11, 5), fill="#FFF6C8", stroke="#C77A0A", stroke_width=1.5)
    s.ellipse(22, 18, 8, 4, fill="#FFFFFF", opacity=0.6, transform="rotate(-30 22 18)")
    return s


def coin_bar():
    """Balance pill with room for a coin icon at the left; 9-slice 300x80, borders 40."""
    s = L.Svg(300, 80)
    s.path(L.rrect_path(2, 6, 296, 72, 36), fill="#000000", opacity=0.3)
    s.path(L.rrect_path(2, 2, 296, 72, 36), fill="#1B1036", opacity=0.75, stroke=L.GOLD, stroke_width=3)
    return s


def badge_dot():
    """Red notice counter dot. 40x40."""
    s = L.Svg(40, 40)
    s.circle(20, 21, 17, fill="#000000", opacity=0.25)
    s.circle(20, 20, 17, fill=s.radial([(0, "#FF7070"), (1, "#C4121A")], fx="40%", fy="30%"), stroke="#FFFFFF",
             stroke_width=3)
    return s


def background(w, h, top, bottom, seed, rays=True, pattern=True):
    """Screen background: radial glow, soft light rays and a faint pattern of pawns and dice."""
    s = L.Svg(w, h)
    s.rect(0, 0, w, h, fill=s.linear([(0, top), (1, bottom)]))
    cx, cy = w / 2, h * 0.38
    if rays:
        for i in range(16):
            a0 = math.radians(i * 22.5)
            a1 = math.radians(i * 22.5 + 9)
            r = max(w, h) * 1.2
            s.poly([(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)), (cx + r * math.cos(a1), cy + r * math.sin(a1))],
                   fill="#FFFFFF", opacity=0.035)
    s.circle(cx, cy, w * 0.7, fill=s.radial([(0, "#FFFFFF", 0.22), (0.5, "#FFFFFF", 0.06), (1, "#FFFFFF", 0)]))
    if pattern:
        rnd = random.Random(seed)
        for i in range(26):
            x, y = rnd.uniform(0, w), rnd.uniform(0, h)
            k = rnd.uniform(0.6, 1.3)
            rot = rnd.uniform(-30, 30)
            s.group(transform="translate(%s %s) rotate(%s) scale(%s)" % (L.num(x), L.num(y), L.num(rot), L.num(k)),
                    opacity=0.07)
            if i % 2:
                s.path(L.rrect_path(-30, -30, 60, 60, 14), fill="none", stroke="#FFFFFF", stroke_width=5)
                for (px, py) in pieces.PIPS[rnd.randint(1, 6)]:
                    s.circle(px * 14, py * 14, 5, fill="#FFFFFF")
            else:
                s.circle(0, -22, 12, fill="#FFFFFF")
                s.path("M-16 20 C-16 8 -6 2 -5 -10 H5 C6 2 16 8 16 20 Z", fill="#FFFFFF")
            s.end()
    # Vignette.
    s.rect(0, 0, w, h, fill=s.radial([(0, "#000000", 0), (0.7, "#000000", 0.05), (1, "#000000", 0.45)], r="75%"))
    return s


def lobby_card(kind):
    """Big lobby play button, 480x320: glossy card with an illustration in the upper part; the
    lower band (y 230-300) is left for the caption the game writes. 9-slice is not used."""
    colors = {"online2": "#2F8BE6", "online4": "#7B4DE8", "private": "#E8543A", "computer": "#1FB5A8",
              "local": "#F59E0B", "offline": "#2FBF4A"}
    s = L.Svg(480, 320)
    base = colors[kind]
    s.path(L.rrect_path(8, 16, 464, 300, 44), fill="#000000", opacity=0.35)
    s.path(L.rrect_path(4, 4, 472, 304, 44), fill=L.darken(base, 0.35), stroke=L.INK, stroke_width=4)
    s.path(L.rrect_path(10, 8, 460, 288, 40), fill=s.linear([(0, L.lighten(base, 0.3)), (1, L.darken(base, 0.12))]))
    s.ellipse(240, 130, 200, 120, fill=s.radial([(0, "#FFFFFF", 0.35), (1, "#FFFFFF", 0)]))
    s.path(L.rrect_path(24, 14, 432, 60, 30), fill="#FFFFFF", opacity=0.18)
    s.path(L.rrect_path(24, 228, 432, 66, 26), fill="#000000", opacity=0.22)

    def mini_pawn(x, y, col, k=1.0):
        s.group(transform="translate(%s %s) scale(%s)" % (L.num(x - 36 * k), L.num(y - 84 * k), L.num(k)))
        p = pieces.pawn(col)
        prefix = "p%d_" % len(s.body)
        for d in p.defs:
            s.defs.append(d.replace('id="', 'id="%s' % prefix))
        for b in p.body:
            s.add(b.replace("url(#", "url(#%s" % prefix))
        s.end()

    if kind in ("online2", "online4"):
        # Globe with the pawns in front.
        s.circle(240, 118, 78, fill=s.radial([(0, "#BDF0FF"), (1, "#1B74C9")], fx="40%", fy="30%"), stroke=L.INK,
                 stroke_width=4)
        s.path("M170 100 C200 90 220 110 240 96 C262 82 282 104 306 92 M176 146 C206 136 236 156 262 140 "
               "C282 130 300 140 310 136", fill="none", stroke="#5FD38A", stroke_width=10, stroke_linecap="round")
        s.ellipse(240, 118, 36, 78, fill="none", stroke="#FFFFFF", stroke_width=3, opacity=0.6)
        s.path("M162 118 H318", stroke="#FFFFFF", stroke_width=3, opacity=0.6)
        if kind == "online2":
            mini_pawn(150, 214, L.RED, 1.4)
            mini_pawn(330, 214, L.YELLOW, 1.4)
        else:
            for i, col in enumerate((L.RED, L.GREEN, L.YELLOW, L.BLUE)):
                mini_pawn(120 + i * 80, 216, col, 1.15)
    elif kind == "private":
        s.path("M200 110 V84 C200 40 280 40 280 84 V110", fill="none", stroke="#FFE58A", stroke_width=18,
               stroke_linecap="round")
        s.path("M200 110 V84 C200 40 280 40 280 84 V110", fill="none", stroke=L.INK, stroke_width=4, opacity=0.5)
        s.path(L.rrect_path(176, 104, 128, 104, 20), fill=s.linear([(0, "#FFE58A"), (1, L.GOLD_DARK)]), stroke=L.INK,
               stroke_width=4)
        s.circle(240, 146, 12, fill=L.INK)
        s.path("M234 150 L230 180 H250 L246 150 Z", fill=L.INK)
        mini_pawn(130, 214, L.GREEN, 1.2)
        mini_pawn(350, 214, L.BLUE, 1.2)
    elif kind == "computer":
        import avatars
        r = avatars.robot("#B0BEC5", "#35E0FF", 0)
        prefix = "rb_"
        for d in r.defs:
            s.defs.append(d.replace('id="', 'id="%s' % prefix))
        s.group(transform="translate(150 22) scale(1.15)")
        for b in r.body:
            s.add(b.replace("url(#", "url(#%s" % prefix))
        s.end()
    elif kind == "local":
        # A phone with pawns around it: pass and play.
        s.path(L.rrect_path(192, 30, 96, 180, 18), fill="#2A2250", stroke=L.INK, stroke_width=4)
        s.path(L.rrect_path(202, 46, 76, 142, 8), fill=s.linear([(0, "#8FE3FF"), (1, "#3D7BE0")]))
        s.circle(240, 198, 5, fill="#FFFFFF", opacity=0.6)
        for i in range(4):
            s.rect(210 + (i % 2) * 34, 60 + (i // 2) * 60, 26, 26, rx=4,
                   fill=(L.RED, L.GREEN, L.BLUE, L.YELLOW)[i])
        mini_pawn(130, 214, L.RED, 1.3)
        mini_pawn(350, 214, L.YELLOW, 1.3)
    elif kind == "offline":
        for i, (x, n, rot) in enumerate(((180, 6, -14), (300, 5, 12))):
            d = pieces.dice_face(n)
            prefix = "d%d_" % i
            for dd in d.defs:
                s.defs.append(dd.replace('id="', 'id="%s' % prefix))
            s.group(transform="translate(%s 60) rotate(%s 50 50) scale(1.2)" % (L.num(x - 60), L.num(rot)))
            for b in d.body:
                s.add(b.replace("url(#", "url(#%s" % prefix))
            s.end()
    return s


def search_slot():
    """Window of one search slot, where avatars scroll; 200x200 with the picture circle of
    radius 80 at the centre."""
    s = L.Svg(200, 200)
    s.circle(100, 106, 96, fill="#000000", opacity=0.3)
    s.circle(100, 100, 96, fill=s.linear([(0, "#FFE58A"), (0.5, L.GOLD), (1, L.GOLD_DARK)]), stroke=L.INK,
             stroke_width=4)
    s.circle(100, 100, 84, fill="#1B1036")
    s.path(L.arc_path(100, 100, 90, 200, 320), fill="none", stroke="#FFFFFF", stroke_width=4, opacity=0.6,
           stroke_linecap="round")
    return s


def search_slot_ring():
    """The ring of a search slot alone, drawn over the scrolling avatars to hide their edges."""
    s = L.Svg(200, 200)
    s.path("M100 4 A96 96 0 1 1 99.9 4 Z M100 16 A84 84 0 1 0 100.1 16 Z",
           fill=s.linear([(0, "#FFE58A"), (0.5, L.GOLD), (1, L.GOLD_DARK)]), stroke=L.INK, stroke_width=3)
    s.path(L.arc_path(100, 100, 90, 200, 320), fill="none", stroke="#FFFFFF", stroke_width=4, opacity=0.6,
           stroke_linecap="round")
    return s


def timer_watch():
    """Stopwatch beside the search countdown. 96x96."""
    s = L.Svg(96, 96)
    s.rect(40, 4, 16, 12, rx=3, fill="#B0B4C8", stroke=L.INK, stroke_width=2.5)
    s.path("M72 18 L80 10 L86 16 L78 24 Z", fill="#B0B4C8", stroke=L.INK, stroke_width=2.5)
    s.circle(48, 56, 36, fill=s.linear([(0, "#FF7A6A"), (1, "#B3141B")]), stroke=L.INK, stroke_width=3.5)
    s.circle(48, 56, 27, fill="#FFFFFF", stroke=L.INK, stroke_width=2)
    for i in range(12):
        a = math.radians(i * 30)
        s.path("M%s %s L%s %s" % (L.num(48 + 22 * math.cos(a)), L.num(56 + 22 * math.sin(a)),
                                  L.num(48 + 25 * math.cos(a)), L.num(56 + 25 * math.sin(a))),
               stroke=L.INK, stroke_width=2)
    s.path("M48 56 L48 38 M48 56 L60 62", stroke=L.INK, stroke_width=4, stroke_linecap="round")
    s.circle(48, 56, 4, fill="#E0343C")
    return s


def coin_box():
    """Treasure chest that collects the stakes. 200x170."""
    s = L.Svg(200, 170)
    L.soft_shadow(s, 100, 160, 90, 10, 0.4)
    s.path("M20 70 H180 V150 C180 156 176 160 170 160 H30 C24 160 20 156 20 150 Z",
           fill=s.linear([(0, "#B8702E"), (1, "#6E3A12")]), stroke=L.INK, stroke_width=4, stroke_linejoin="round")
    s.path("M20 70 C20 20 180 20 180 70 Z", fill=s.linear([(0, "#D48A44"), (1, "#8A4A1A")]), stroke=L.INK,
           stroke_width=4)
    # Coins heaped at the opening.
    for (x, y) in ((60, 66), (84, 60), (110, 58), (136, 64), (72, 72), (100, 70), (126, 72)):
        s.ellipse(x, y, 16, 8, fill=s.linear([(0, "#FFF1A0"), (1, "#E0930A")]), stroke="#8A5200", stroke_width=2)
    for x in (40, 160):
        s.rect(x - 8, 30, 16, 130, fill=s.linear([(0, "#FFE58A"), (1, L.GOLD_DARK)], x2="100%", y2="0%"),
               stroke=L.INK, stroke_width=2.5)
    s.path("M20 76 H180", stroke=L.INK, stroke_width=4)
    s.path(L.rrect_path(84, 84, 32, 36, 6), fill=s.linear([(0, "#FFE58A"), (1, L.GOLD_DARK)]), stroke=L.INK,
           stroke_width=3)
    s.circle(100, 100, 5, fill=L.INK)
    return s


def trophy():
    """Trophy of the result dialog. 200x220."""
    s = L.Svg(200, 220)
    L.soft_shadow(s, 100, 208, 70, 9, 0.4)
    gold = s.linear([(0, "#FFF2A8"), (0.45, L.GOLD), (1, L.GOLD_DARK)], x2="100%", y2="0%")
    s.path("M50 30 H28 C20 30 16 40 18 52 C22 78 40 92 60 96", fill="none", stroke=L.INK, stroke_width=16,
           stroke_linecap="round")
    s.path("M150 30 H172 C180 30 184 40 182 52 C178 78 160 92 140 96", fill="none", stroke=L.INK, stroke_width=16,
           stroke_linecap="round")
    s.path("M50 30 H28 C20 30 16 40 18 52 C22 78 40 92 60 96", fill="none", stroke=L.GOLD, stroke_width=9,
           stroke_linecap="round")
    s.path("M150 30 H172 C180 30 184 40 182 52 C178 78 160 92 140 96", fill="none", stroke=L.GOLD, stroke_width=9,
           stroke_linecap="round")
    s.path("M44 16 H156 V60 C156 100 130 124 100 124 C70 124 44 100 44 60 Z", fill=gold, stroke=L.INK,
           stroke_width=4)
    s.path("M60 26 V62 C60 84 72 100 86 108", fill="none", stroke="#FFFFFF", stroke_width=6, opacity=0.5,
           stroke_linecap="round")
    s.path("M88 122 H112 L116 160 H84 Z", fill=gold, stroke=L.INK, stroke_width=4, stroke_linejoin="round")
    s.path(L.rrect_path(56, 158, 88, 20, 6), fill=gold, stroke=L.INK, stroke_width=4)
    s.path(L.rrect_path(46, 176, 108, 26, 6), fill=s.linear([(0, "#6C48D6"), (1, "#2E1A78")]), stroke=L.INK,
           stroke_width=4)
    s.poly(L.star_points(100, 62, 24, 10), fill="#FFFFFF", stroke=L.GOLD_DARK, stroke_width=2)
    return s


def result_rays():
    """Turning light behind the result banner. 480x480."""
    s = L.Svg(480, 480)
    for i in range(18):
        a0, a1 = math.radians(i * 20), math.radians(i * 20 + 10)
        s.poly([(240, 240), (240 + 240 * math.cos(a0), 240 + 240 * math.sin(a0)),
                (240 + 240 * math.cos(a1), 240 + 240 * math.sin(a1))], fill="#FFF3B0", opacity=0.35)
    s.circle(240, 240, 238, fill=s.radial([(0, "#FFFFFF", 0.7), (0.4, "#FFE27A", 0.3), (1, "#FFE27A", 0)]))
    return s


def row_bg(top, bottom, edge):
    """List row background (result and leaderboard rows); 9-slice 960x140, borders 60."""
    s = L.Svg(960, 140)
    s.path(L.rrect_path(4, 10, 952, 126, 30), fill="#000000", opacity=0.28)
    s.path(L.rrect_path(4, 4, 952, 124, 30), fill=s.linear([(0, top), (1, bottom)]), stroke=edge, stroke_width=4)
    s.path(L.rrect_path(20, 10, 920, 30, 15), fill="#FFFFFF", opacity=0.2)
    return s


def rank_label():
    """Rank ribbon at the left of a leaderboard row (rank drawn by the game). 110x120."""
    s = L.Svg(110, 120)
    s.poly([(14, 4), (96, 4), (96, 112), (55, 90), (14, 112)], fill=s.linear([(0, "#FF6A5A"), (1, "#B3141B")]),
           stroke=L.INK, stroke_width=3.5, stroke_linejoin="round")
    s.path("M24 12 H86", stroke="#FFFFFF", stroke_width=4, opacity=0.35, stroke_linecap="round")
    return s


def banner_notfound():
    """Placeholder of a banner whose picture is missing. 960x400."""
    s = L.Svg(960, 400)
    s.path(L.rrect_path(4, 4, 952, 392, 36), fill=s.linear([(0, "#E8E4F4"), (1, "#C4BDE0")]), stroke="#9C90C8",
           stroke_width=4)
    s.path("M330 290 L420 180 L480 250 L540 200 L630 290 Z", fill="#A79CCF")
    s.circle(560, 140, 26, fill="#A79CCF")
    s.path(L.rrect_path(310, 100, 340, 210, 20), fill="none", stroke="#A79CCF", stroke_width=10)
    s.path("M300 330 L660 70", stroke="#E0343C", stroke_width=14, stroke_linecap="round", opacity=0.7)
    return s


def default_flag():
    """"Flags/default_country": a neutral flag with a globe, 96x64."""
    s = L.Svg(96, 64)
    s.path(L.rrect_path(2, 2, 92, 60, 8), fill=s.linear([(0, "#7FB8FF"), (1, "#3C6FD0")]), stroke="#2A3A7A",
           stroke_width=2.5)
    s.circle(48, 32, 20, fill="none", stroke="#FFFFFF", stroke_width=3)
    s.ellipse(48, 32, 9, 20, fill="none", stroke="#FFFFFF", stroke_width=2.5)
    s.path("M28 32 H68 M31 22 H65 M31 42 H65", stroke="#FFFFFF", stroke_width=2.5)
    return s


def network_icon():
    """Icon of the no-internet tip: wifi waves with a slash. 128x128."""
    s = L.Svg(128, 128)
    s.circle(64, 64, 60, fill=s.radial([(0, "#FFFFFF"), (1, "#E4DEF5")]), stroke="#6A4BD0", stroke_width=4)
    for r in (40, 28, 16):
        s.path(L.arc_path(64, 84, r, 220, 320), fill="none", stroke="#4A3A90", stroke_width=8, stroke_linecap="round")
    s.circle(64, 84, 6, fill="#4A3A90")
    s.path("M30 30 L98 98", stroke="#FFFFFF", stroke_width=14, stroke_linecap="round")
    s.path("M30 30 L98 98", stroke="#E0343C", stroke_width=8, stroke_linecap="round")
    return s


def alert_icon():
    s = L.Svg(128, 128)
    s.path("M64 10 L122 112 H6 Z", fill="#000000", opacity=0.25, transform="translate(0 4)")
    s.path("M64 10 L122 112 H6 Z", fill=s.linear([(0, "#FFE27A"), (1, "#F59E0B")]), stroke=L.INK, stroke_width=5,
           stroke_linejoin="round")
    s.path("M64 44 V80", stroke=L.INK, stroke_width=11, stroke_linecap="round")
    s.circle(64, 97, 6.5, fill=L.INK)
    return s


def splash_dot():
    """Decorative dot of the start-up screen. 48x48."""
    s = L.Svg(48, 48)
    s.circle(24, 24, 22, fill=s.radial([(0, "#FFFFFF"), (0.6, "#FFE27A"), (1, "#F59E0B")], fx="40%", fy="30%"),
             stroke="#FFFFFF", stroke_width=2)
    return s


def main(out):
    u = os.path.join(out, "UI")
    for name, col in BUTTON_COLORS.items():
        rect_button(col).save(os.path.join(u, "Buttons", "btn_rect_%s.svg" % name))
    for on in (True, False):
        toggle(on).save(os.path.join(u, "Buttons", "toggle_%s.svg" % ("on" if on else "off")))
        checkbox(on).save(os.path.join(u, "Buttons", "checkbox_%s.svg" % ("on" if on else "off")))
    radio(True).save(os.path.join(out, "radio_button.svg"))
    radio(False).save(os.path.join(out, "radio_button_bg.svg"))
    dialog_frame().save(os.path.join(u, "Dialog", "dialog_frame.svg"))
    panel_bg().save(os.path.join(u, "Dialog", "panel_bg.svg"))
    light_panel().save(os.path.join(u, "Dialog", "panel_light.svg"))
    title_ribbon().save(os.path.join(u, "Dialog", "title_ribbon.svg"))
    input_field().save(os.path.join(u, "Dialog", "input_field.svg"))
    toast_bg().save(os.path.join(u, "Dialog", "toast_bg.svg"))
    loader_spinner().save(os.path.join(u, "Dialog", "loader_spinner.svg"))
    network_icon().save(os.path.join(u, "Dialog", "network_icon.svg"))
    alert_icon().save(os.path.join(u, "Dialog", "alert_icon.svg"))
    coin().save(os.path.join(u, "coin.svg"))
    coin_bar().save(os.path.join(u, "coin_bar.svg"))
    badge_dot().save(os.path.join(u, "badge_dot.svg"))
    splash_dot().save(os.path.join(u, "splash_dot.svg"))
    background(1080, 1920, "#4A22B8", "#1A0B52", 1).save(os.path.join(u, "Backgrounds", "lobby_bg.svg"))
    background(1080, 1920, "#1F6FD0", "#0B2466", 2).save(os.path.join(u, "Backgrounds", "login_bg.svg"))
    background(1080, 1920, "#3A1A8A", "#12062E", 3, pattern=False).save(
        os.path.join(u, "Backgrounds", "game_bg.svg"))
    background(1080, 1920, "#6A2BC8", "#1A0B52", 4, pattern=False).save(
        os.path.join(u, "Backgrounds", "splash_bg.svg"))
    for kind in ("online2", "online4", "private", "computer", "local", "offline"):
        lobby_card(kind).save(os.path.join(u, "Lobby", "card_%s.svg" % kind))
    search_slot().save(os.path.join(u, "Search", "search_slot.svg"))
    search_slot_ring().save(os.path.join(u, "Search", "search_slot_ring.svg"))
    timer_watch().save(os.path.join(u, "Search", "timer_watch.svg"))
    coin_box().save(os.path.join(u, "Search", "coin_box.svg"))
    trophy().save(os.path.join(u, "Result", "trophy.svg"))
    result_rays().save(os.path.join(u, "Result", "result_rays.svg"))
    row_bg("#7A58E0", "#4A2BAF", L.GOLD).save(os.path.join(u, "Result", "winner_row.svg"))
    row_bg("#FFE58A", "#E8A317", "#8A5200").save(os.path.join(u, "Result", "winner_row_me.svg"))
    lb = os.path.join(out, "Leaderboard")
    row_bg("#FFF2A8", "#E8A317", "#8A5200").save(os.path.join(lb, "golden1.svg"))
    row_bg("#F4F6FA", "#AEB6C6", "#5C6476").save(os.path.join(lb, "golden2.svg"))
    row_bg("#FFD2AE", "#C8733A", "#6E3510").save(os.path.join(lb, "golden3.svg"))
    row_bg("#8CF59E", "#1E9E3A", "#0E5A20").save(os.path.join(lb, "green.svg"))
    row_bg("#6C48D6", "#3A2196", "#B9A9E8").save(os.path.join(lb, "row.svg"))
    rank_label().save(os.path.join(lb, "rank_label.svg"))
    banner_notfound().save(os.path.join(out, "banner_notfound.svg"))
    default_flag().save(os.path.join(out, "Flags", "default_country.svg"))


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
