"""Seat panel art: rank badges, crown, timer ring, skip marks, chat bubbles, frames, turn marks,
ready/cancel, the start countdown and the turn banner."""
import math
import os

import svglib as L

MEDALS = {1: ("#FFE07A", "#F2A900", "#8A5A00"), 2: ("#F4F6FA", "#AEB6C6", "#5C6476"),
          3: ("#FFC69A", "#C8733A", "#6E3510"), 4: ("#9FE0FF", "#3A8FD8", "#1C4A86")}


def rank_badge(n):
    """Medal with ribbon tails and the rank digit. 96x112."""
    s = L.Svg(96, 112)
    hi, mid, lo = MEDALS[n]
    # Ribbon tails.
    for side, col in ((-1, L.RED), (1, L.BLUE)):
        x = 48 + side * 14
        pts = [(x - 11, 62), (x + 11, 62), (x + 11 + side * 4, 108), (x + side * 2, 98), (x - 11 + side * 4, 108)]
        s.poly(pts, fill=s.linear([(0, L.lighten(col, 0.2)), (1, L.darken(col, 0.25))]), stroke=L.INK,
               stroke_width=2.5, stroke_linejoin="round")
    L.soft_shadow(s, 48, 88, 30, 6, 0.3)
    s.circle(48, 48, 40, fill=lo, stroke=L.INK, stroke_width=3)
    s.circle(48, 46, 36, fill=s.linear([(0, hi), (0.55, mid), (1, lo)]))
    s.circle(48, 46, 28, fill=s.radial([(0, L.lighten(mid, 0.3)), (1, mid)], fx="40%", fy="30%"),
             stroke=lo, stroke_width=2.5)
    s.ellipse(38, 28, 14, 6, fill="#FFFFFF", opacity=0.55, transform="rotate(-25 38 28)")
    s.text(str(n), 48, 47, 30, "#FFFFFF", outline=L.darken(lo, 0.3), weight=1.5, shadow=True)
    return s


def crown():
    """Gold crown with three jewels. 128x96."""
    s = L.Svg(128, 96)
    L.soft_shadow(s, 64, 88, 54, 8, 0.35)
    body = "M14 78 L8 26 L38 50 L64 12 L90 50 L120 26 L114 78 Z"
    s.path(body, fill=s.linear([(0, "#FFF2A8"), (0.45, L.GOLD), (1, L.GOLD_DARK)]), stroke=L.INK,
           stroke_width=3.5, stroke_linejoin="round")
    s.path("M20 66 L108 66", stroke="#FFFFFF", stroke_width=3, opacity=0.35)
    s.path(L.rrect_path(12, 70, 104, 16, 6), fill=s.linear([(0, "#FFD95C"), (1, "#B86E00")]), stroke=L.INK,
           stroke_width=3)
    for (x, y, c) in ((8, 24, L.RED), (64, 10, L.BLUE), (120, 24, L.GREEN)):
        s.circle(x, y, 8, fill=s.radial([(0, "#FFFFFF"), (0.4, L.lighten(c, 0.3)), (1, c)], fx="35%", fy="30%"),
                 stroke=L.INK, stroke_width=2.5)
    for (x, c) in ((40, L.RED), (64, L.GREEN), (88, L.BLUE)):
        s.poly([(x, 72), (x + 6, 78), (x, 84), (x - 6, 78)], fill=c, stroke=L.INK, stroke_width=1.5)
    s.path("M24 60 L16 34", stroke="#FFFFFF", stroke_width=3, stroke_linecap="round", opacity=0.6)
    return s


def winner_panel():
    """Glowing plate behind the rank badge on a finished player's yard. 240x240."""
    s = L.Svg(240, 240)
    s.circle(120, 120, 118, fill=s.radial([(0, "#FFF6C8", 0.95), (0.5, "#FFD54A", 0.55), (1, "#FFB300", 0)]))
    for i in range(12):
        a = i * 30
        s.poly([(120, 120), (120 + 118 * math.cos(math.radians(a - 6)), 120 + 118 * math.sin(math.radians(a - 6))),
                (120 + 118 * math.cos(math.radians(a + 6)), 120 + 118 * math.sin(math.radians(a + 6)))],
               fill="#FFFFFF", opacity=0.18)
    return s


def timer_ring():
    """The turn-timer ring; the game fills it radially by elapsed time. 132x132, ring between
    radius 56 and 64 around the centre."""
    s = L.Svg(132, 132)
    s.circle(66, 66, 60, fill="none", stroke=s.linear([(0, "#B8FF6A"), (0.5, "#3BDB5C"), (1, "#15A34A")]),
             stroke_width=9)
    s.circle(66, 66, 60, fill="none", stroke="#FFFFFF", stroke_width=2, opacity=0.5)
    return s


def timer_ring_warn():
    s = L.Svg(132, 132)
    s.circle(66, 66, 60, fill="none", stroke=s.linear([(0, "#FFD36A"), (0.5, "#FF7A1A"), (1, "#E0241B")]),
             stroke_width=9)
    s.circle(66, 66, 60, fill="none", stroke="#FFFFFF", stroke_width=2, opacity=0.5)
    return s


def timer_ring_track():
    s = L.Svg(132, 132)
    s.circle(66, 66, 60, fill="none", stroke="#000000", stroke_width=11, opacity=0.35)
    return s


def skip_mark(on):
    """A skipped-turn mark: empty ring, or red disc with a cross. 32x32."""
    s = L.Svg(32, 32)
    if on:
        s.circle(16, 17, 13, fill="#000000", opacity=0.25)
        s.circle(16, 16, 13, fill=s.radial([(0, "#FF6B6B"), (1, "#B3141B")], fx="35%", fy="30%"), stroke=L.INK,
                 stroke_width=2)
        s.path("M11 11 L21 21 M21 11 L11 21", stroke="#FFFFFF", stroke_width=3.2, stroke_linecap="round")
    else:
        s.circle(16, 16, 12, fill="#FFFFFF", opacity=0.25, stroke="#FFFFFF", stroke_width=2.5)
    return s


def chat_bubble(tail_left):
    """Speech bubble, 9-slice: 200x120, borders left 44, right 44, top 32, bottom 48; the tail
    sits in the bottom-left (or bottom-right) corner slice."""
    s = L.Svg(200, 120)
    s.group(transform="translate(200 0) scale(-1 1)" if not tail_left else None)
    shape = ("M28 4 H172 A24 24 0 0 1 196 28 V72 A24 24 0 0 1 172 96 H44 L14 116 L22 94 "
             "A24 24 0 0 1 4 72 V28 A24 24 0 0 1 28 4 Z")
    s.path(shape, fill="#000000", opacity=0.2, transform="translate(2 3)")
    s.path(shape, fill=s.linear([(0, "#FFFFFF"), (1, "#ECE8F7")]), stroke="#3B2C7A", stroke_width=3,
           stroke_linejoin="round")
    s.path(L.rrect_path(18, 10, 164, 14, 7), fill="#FFFFFF", opacity=0.8)
    s.end()
    return s


def profile_frame():
    """Round frame around a seat's picture (picture area: circle of radius 50 at the centre).
    120x120."""
    s = L.Svg(120, 120)
    s.circle(60, 63, 58, fill="#000000", opacity=0.28)
    s.path("M60 2 A58 58 0 1 1 59.9 2 Z M60 12 A48 48 0 1 0 60.1 12 Z",
           fill=s.linear([(0, "#FFF0A0"), (0.5, L.GOLD), (1, L.GOLD_DARK)]), stroke=L.INK, stroke_width=2.5)
    s.path(L.arc_path(60, 60, 53, 200, 320), fill="none", stroke="#FFFFFF", stroke_width=3, opacity=0.55,
           stroke_linecap="round")
    return s


def profile_score_frame():
    """Plate under a seat's picture for name and coins; 9-slice, 220x76, borders 36 on each side."""
    s = L.Svg(220, 76)
    s.path(L.rrect_path(3, 6, 214, 68, 30), fill="#000000", opacity=0.3)
    s.path(L.rrect_path(2, 2, 216, 68, 30), fill=s.linear([(0, "#5B3CC4"), (1, "#2B1870")]), stroke=L.GOLD,
           stroke_width=3)
    s.path(L.rrect_path(14, 7, 192, 18, 9), fill="#FFFFFF", opacity=0.16)
    return s


def profile_blocked():
    """Overlay over a blocked player's picture. 100x100."""
    s = L.Svg(100, 100)
    s.circle(50, 50, 48, fill="#000000", opacity=0.55)
    s.circle(50, 50, 30, fill="none", stroke="#FF4B4B", stroke_width=9)
    s.path("M29 71 L71 29", stroke="#FF4B4B", stroke_width=9, stroke_linecap="round")
    return s


def local_turn_glow():
    """The local-turn highlight behind the seat's picture, white so the game tints it with the
    seat's colour. 160x160."""
    s = L.Svg(160, 160)
    s.circle(80, 80, 78, fill=s.radial([(0, "#FFFFFF", 0), (0.55, "#FFFFFF", 0.0), (0.68, "#FFFFFF", 0.9),
                                        (0.8, "#FFFFFF", 0.45), (1, "#FFFFFF", 0)]))
    return s


def quadrant_blink():
    """Background of a yard that blinks on its turn: a white glow the game tints and fades.
    432x432 (one yard)."""
    s = L.Svg(432, 432)
    s.rect(0, 0, 432, 432, rx=30, fill=s.radial([(0, "#FFFFFF", 0.2), (0.7, "#FFFFFF", 0.6), (1, "#FFFFFF", 1)],
                                                 r="72%"))
    s.rect(6, 6, 420, 420, rx=26, fill="none", stroke="#FFFFFF", stroke_width=12)
    return s


def exit_mark():
    """Shown on the yard of a player who left: a door with an arrow. 140x140."""
    s = L.Svg(140, 140)
    s.circle(70, 74, 64, fill="#000000", opacity=0.3)
    s.circle(70, 70, 64, fill=s.linear([(0, "#FF7373"), (1, "#A50E16")]), stroke=L.INK, stroke_width=4)
    s.path(L.rrect_path(36, 34, 40, 72, 6), fill="#FFFFFF", stroke=L.INK, stroke_width=3)
    s.path("M42 40 L64 46 V100 L42 100 Z", fill="#CFC8E6")
    s.circle(58, 74, 3.5, fill=L.INK)
    s.path("M76 70 H108 M96 58 L108 70 L96 82", fill="none", stroke="#FFFFFF", stroke_width=8,
           stroke_linecap="round", stroke_linejoin="round")
    return s


def empty_seat():
    """Icon of a seat without a player. 100x100."""
    s = L.Svg(100, 100)
    s.circle(50, 50, 46, fill="#000000", opacity=0.3, stroke="#FFFFFF", stroke_width=3, stroke_dasharray="8 6")
    s.circle(50, 40, 14, fill="#FFFFFF", opacity=0.6)
    s.path("M26 78 C28 60 72 60 74 78 Z", fill="#FFFFFF", opacity=0.6)
    return s


def ready_mark():
    """Tick shown on a seat that is ready (private tables). 64x64."""
    s = L.Svg(64, 64)
    s.circle(32, 34, 28, fill="#000000", opacity=0.25)
    s.circle(32, 32, 28, fill=s.linear([(0, "#7CF08A"), (1, "#12913A")]), stroke=L.INK, stroke_width=3)
    s.path("M18 33 L28 43 L47 22", fill="none", stroke="#FFFFFF", stroke_width=7, stroke_linecap="round",
           stroke_linejoin="round")
    return s


def ready_button(ready):
    """The ready button's pictures: play (ImgReady, green) and cancel (ImgCancel, red). 300x100,
    9-slice borders 44; the caption is drawn by the game."""
    s = L.Svg(300, 100)
    L.glossy_rrect(s, 4, 4, 292, 92, 40, "#2FBF4A" if ready else "#E0343C")
    return s


def dice_panel():
    """Rounded plate the dice sits on beside a seat. 140x140."""
    s = L.Svg(140, 140)
    s.path(L.rrect_path(6, 10, 128, 128, 30), fill="#000000", opacity=0.3)
    s.path(L.rrect_path(4, 4, 132, 128, 30), fill=s.linear([(0, "#6E4BD8"), (1, "#2E1A7A")]), stroke=L.GOLD,
           stroke_width=4)
    s.path(L.rrect_path(14, 10, 112, 30, 14), fill="#FFFFFF", opacity=0.14)
    return s


def dice_number_panel():
    """Strip behind the dice numbers shown beside a seat; 9-slice 200x60, borders 30."""
    s = L.Svg(200, 60)
    s.path(L.rrect_path(2, 4, 196, 54, 27), fill="#000000", opacity=0.25)
    s.path(L.rrect_path(2, 2, 196, 52, 26), fill="#1B1036", opacity=0.7, stroke="#FFFFFF", stroke_width=2)
    return s


def countdown(n):
    """Start countdown digit (3, 2, 1). 240x240."""
    s = L.Svg(240, 240)
    s.circle(120, 126, 104, fill="#000000", opacity=0.3)
    s.circle(120, 120, 104, fill=s.radial([(0, "#8C6BFF"), (0.7, "#4A22C4"), (1, "#2A0F80")], fx="40%", fy="30%"),
             stroke=L.GOLD, stroke_width=8)
    s.circle(120, 120, 90, fill="none", stroke="#FFFFFF", stroke_width=3, opacity=0.35)
    s.text(str(n), 120, 122, 110, s.linear([(0, "#FFFFFF"), (0.5, "#FFF0A0"), (1, L.GOLD)]), outline=L.INK,
           outline_w=4.4, weight=1.8)
    return s


def word(text, w, h, fill_top, fill_bottom):
    s = L.Svg(w, h)
    size = min(h * 0.62, w * 0.86 / L.text_width(text, 1.0, weight=1.9))
    s.text(text, w / 2, h / 2, size, s.linear([(0, fill_top), (1, fill_bottom)]), outline=L.INK, outline_w=4.6,
           weight=1.9)
    return s


def your_turn():
    """The turn banner: ribbon with YOUR TURN. 420x120."""
    s = L.Svg(420, 120)
    for side in (-1, 1):
        x = 210 + side * 170
        s.poly([(x - side * 20, 34), (x + side * 40, 34), (x + side * 24, 62), (x + side * 40, 92),
                (x - side * 20, 92)], fill=L.darken(L.RED, 0.25), stroke=L.INK, stroke_width=3,
               stroke_linejoin="round")
    s.path(L.rrect_path(40, 20, 340, 66, 16), fill="#000000", opacity=0.25, transform="translate(0 6)")
    s.path(L.rrect_path(40, 20, 340, 66, 16), fill=s.linear([(0, "#FF6A5A"), (1, "#B3141B")]), stroke=L.INK,
           stroke_width=3.5)
    s.path(L.rrect_path(52, 26, 316, 18, 9), fill="#FFFFFF", opacity=0.25)
    s.text("YOUR TURN", 210, 53, 34, s.linear([(0, "#FFFFFF"), (1, "#FFE27A")]), outline=L.INK, weight=1.4)
    return s


def main(out):
    g = os.path.join(out, "GamePlay")
    for n in range(1, 5):
        rank_badge(n).save(os.path.join(g, "Rank", "%d.svg" % n))
    crown().save(os.path.join(g, "crown.svg"))
    winner_panel().save(os.path.join(g, "winner_panel.svg"))
    timer_ring().save(os.path.join(g, "timer_ring.svg"))
    timer_ring_warn().save(os.path.join(g, "timer_ring_warning.svg"))
    timer_ring_track().save(os.path.join(g, "timer_ring_track.svg"))
    skip_mark(False).save(os.path.join(g, "skip_mark_off.svg"))
    skip_mark(True).save(os.path.join(g, "skip_mark_on.svg"))
    chat_bubble(True).save(os.path.join(g, "chat_bubble_left.svg"))
    chat_bubble(False).save(os.path.join(g, "chat_bubble_right.svg"))
    profile_frame().save(os.path.join(g, "profile_frame.svg"))
    profile_score_frame().save(os.path.join(g, "profile_score_frame.svg"))
    profile_blocked().save(os.path.join(g, "profile_blocked.svg"))
    local_turn_glow().save(os.path.join(g, "local_turn_glow.svg"))
    quadrant_blink().save(os.path.join(g, "quadrant_blink.svg"))
    exit_mark().save(os.path.join(g, "exit_mark.svg"))
    empty_seat().save(os.path.join(g, "empty_seat.svg"))
    ready_mark().save(os.path.join(g, "ready_mark.svg"))
    ready_button(True).save(os.path.join(g, "btn_ready.svg"))
    ready_button(False).save(os.path.join(g, "btn_cancel.svg"))
    dice_panel().save(os.path.join(g, "dice_panel.svg"))
    dice_number_panel().save(os.path.join(g, "dice_number_panel.svg"))
    for n in (1, 2, 3):
        countdown(n).save(os.path.join(g, "Countdown", "count_%d.svg" % n))
    word("GAME", 360, 130, "#FFFFFF", L.GOLD).save(os.path.join(g, "Countdown", "word_game.svg"))
    word("START", 420, 130, "#B8FF9A", "#23B04A").save(os.path.join(g, "Countdown", "word_start.svg"))
    your_turn().save(os.path.join(g, "your_turn.svg"))


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
