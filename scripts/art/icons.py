"""Round icon buttons: a glossy coloured disc with a white symbol. 112x112 each; the symbol is
drawn in a 64x64 box centred at (56, 52) (the disc's face sits above its darker lip)."""
import math
import os

import svglib as L

W = "#FFFFFF"


def stroke(s, d, w=8, color=W, **kw):
    s.path(d, fill="none", stroke=color, stroke_width=w, stroke_linecap="round", stroke_linejoin="round", **kw)


def sym_close(s):
    stroke(s, "M38 34 L74 70 M74 34 L38 70", 11)


def sym_back(s):
    stroke(s, "M74 52 H40 M54 36 L38 52 L54 68", 10)


def sym_menu(s):
    stroke(s, "M36 36 H76 M36 52 H76 M36 68 H76", 9)


def sym_chat(s):
    s.path("M30 36 C30 28 36 24 44 24 H68 C76 24 82 28 82 36 V56 C82 64 76 68 68 68 H52 L38 80 L40 68 "
           "C34 68 30 64 30 56 Z", fill=W)
    for x in (44, 56, 68):
        s.circle(x, 46, 4, fill="#2E9E4A")


def _speaker(s):
    s.path("M30 44 H40 L54 32 V72 L40 60 H30 Z", fill=W, stroke=W, stroke_width=3, stroke_linejoin="round")


def sym_sound_on(s):
    _speaker(s)
    stroke(s, "M62 42 C66 46 66 58 62 62", 6)
    stroke(s, "M70 34 C78 42 78 62 70 70", 6)


def sym_sound_off(s):
    _speaker(s)
    stroke(s, "M62 42 L78 62 M78 42 L62 62", 7)


def sym_music_on(s):
    s.ellipse(42, 70, 9, 7, fill=W, transform="rotate(-20 42 70)")
    s.ellipse(70, 64, 9, 7, fill=W, transform="rotate(-20 70 64)")
    stroke(s, "M50 68 V32 L78 26 V62", 6)
    stroke(s, "M50 40 L78 34", 7)


def sym_music_off(s):
    sym_music_on(s)
    stroke(s, "M30 28 L84 78", 7, color="#E23A3A")
    stroke(s, "M30 28 L84 78", 3)


def sym_settings(s):
    pts = []
    for i in range(16):
        a = math.radians(i * 22.5)
        r = 28 if i % 2 == 0 else 21
        pts.append((56 + r * math.cos(a), 52 + r * math.sin(a)))
    s.poly(pts, fill=W, stroke=W, stroke_width=4, stroke_linejoin="round")
    s.circle(56, 52, 10, fill="#6A5AE0")


def sym_share(s):
    stroke(s, "M40 52 L70 36 M40 52 L70 68", 6)
    for (x, y) in ((40, 52), (70, 36), (70, 68)):
        s.circle(x, y, 9, fill=W)


def sym_info(s):
    s.circle(56, 34, 6, fill=W)
    stroke(s, "M50 48 H57 V72 M49 72 H65", 8)


def sym_rules(s):
    s.path("M30 32 C38 28 48 28 55 34 V74 C48 68 38 68 30 72 Z", fill=W)
    s.path("M82 32 C74 28 64 28 57 34 V74 C64 68 74 68 82 72 Z", fill=W, opacity=0.85)


def sym_send(s):
    s.path("M28 52 L84 28 L70 80 L56 60 Z", fill=W, stroke=W, stroke_width=3, stroke_linejoin="round")
    stroke(s, "M56 60 L84 28", 3, color="#1E78C8")


def sym_add(s):
    stroke(s, "M56 32 V72 M36 52 H76", 11)


def sym_notice(s):
    s.path("M56 26 C42 26 38 38 38 48 V60 L32 68 H80 L74 60 V48 C74 38 70 26 56 26 Z", fill=W)
    s.circle(56, 74, 6, fill=W)


def sym_leaderboard(s):
    s.path("M40 28 H72 V44 C72 54 64 60 56 60 C48 60 40 54 40 44 Z", fill=W)
    stroke(s, "M40 34 H32 C32 44 36 48 42 48 M72 34 H80 C80 44 76 48 70 48", 5)
    s.rect(52, 58, 8, 10, fill=W)
    s.path(L.rrect_path(42, 68, 28, 10, 3), fill=W)


def sym_wallet(s):
    s.path(L.rrect_path(28, 32, 56, 42, 8), fill=W)
    s.path(L.rrect_path(56, 44, 30, 18, 6), fill="#C98A12")
    s.circle(66, 53, 4, fill=W)


def sym_history(s):
    s.circle(56, 52, 24, fill="none", stroke=W, stroke_width=7)
    stroke(s, "M56 38 V52 L66 60", 6)
    s.poly([(26, 36), (40, 38), (30, 48)], fill=W)


def sym_shop(s):
    stroke(s, "M26 30 H36 L44 62 H76 L82 40 H40", 7)
    s.circle(48, 72, 6, fill=W)
    s.circle(72, 72, 6, fill=W)


def sym_like(s):
    s.path(L.rrect_path(28, 48, 12, 28, 3), fill=W)
    s.path("M44 50 L54 30 C56 24 64 24 64 32 L62 44 H78 C84 44 86 50 82 54 C86 58 84 64 80 64 "
           "C83 68 80 74 76 74 H44 Z", fill=W, stroke=W, stroke_width=2, stroke_linejoin="round")


def sym_profile(s):
    s.circle(56, 40, 13, fill=W)
    s.path("M32 76 C32 58 80 58 80 76 Z", fill=W)


def sym_vibration(s):
    s.path(L.rrect_path(44, 26, 24, 52, 6), fill=W)
    s.rect(48, 32, 16, 36, fill="#7A5AF0")
    stroke(s, "M34 40 L30 46 L36 52 L32 58 M78 40 L82 46 L76 52 L80 58", 4)


def sym_phone_bubble(s):
    s.path("M56 24 A28 28 0 1 1 36 72 L28 80 L32 68 A28 28 0 0 1 56 24 Z", fill="none", stroke=W, stroke_width=6,
           stroke_linejoin="round")
    s.path("M46 40 L52 38 L56 46 L52 50 C54 56 58 60 62 62 L66 58 L74 62 L72 68 C60 70 44 56 46 40 Z", fill=W)


def sym_play(s):
    s.path(L.rrect_path(26, 32, 60, 42, 12), fill=W)
    s.poly([(50, 42), (66, 53), (50, 64)], fill="#D8302B")


def sym_plane(s):
    s.path("M26 50 L84 28 L74 78 L56 66 L48 76 L48 62 Z", fill=W, stroke=W, stroke_width=2, stroke_linejoin="round")
    stroke(s, "M48 62 L80 32", 3, color="#2A8FD6")


def sym_messenger(s):
    s.path("M56 24 C38 24 26 36 26 50 C26 58 30 64 36 68 V80 L46 74 C50 75 52 76 56 76 C74 76 86 64 86 50 "
           "C86 36 74 24 56 24 Z", fill=W)
    stroke(s, "M38 58 L50 44 L58 52 L72 42 L60 56 L52 48 Z", 4, color="#8A4BFF")


def sym_camera(s):
    s.path(L.rrect_path(28, 28, 56, 50, 14), fill="none", stroke=W, stroke_width=6)
    s.circle(56, 53, 12, fill="none", stroke=W, stroke_width=6)
    s.circle(73, 38, 4, fill=W)


def sym_edit(s):
    s.path("M34 70 L38 56 L66 28 L78 40 L50 68 Z", fill=W, stroke=W, stroke_width=3, stroke_linejoin="round")
    stroke(s, "M32 78 H80", 5)


def sym_upload(s):
    stroke(s, "M56 66 V30 M42 42 L56 28 L70 42", 8)
    stroke(s, "M32 60 V76 H80 V60", 6)


def sym_remove_player(s):
    s.circle(48, 40, 12, fill=W)
    s.path("M26 76 C26 58 70 58 70 76 Z", fill=W)
    stroke(s, "M70 40 H86", 7)


def sym_emoji(s):
    s.circle(56, 52, 26, fill=W)
    s.circle(47, 46, 4, fill="#E08A00")
    s.circle(65, 46, 4, fill="#E08A00")
    stroke(s, "M44 58 Q56 68 68 58", 5, color="#E08A00")


def sym_exit(s):
    stroke(s, "M50 30 H34 V74 H50", 7)
    stroke(s, "M46 52 H80 M68 40 L80 52 L68 64", 7)


def sym_refresh(s):
    s.path(L.arc_path(56, 52, 22, -60, 240), fill="none", stroke=W, stroke_width=7, stroke_linecap="round")
    s.poly([(68, 22), (80, 36), (62, 38)], fill=W)


def sym_lock(s):
    stroke(s, "M42 46 V38 C42 24 70 24 70 38 V46", 7)
    s.path(L.rrect_path(34, 46, 44, 32, 7), fill=W)
    s.circle(56, 60, 4, fill="#333355")


def sym_even_odd(s):
    for x, y, pips, rot in ((40, 44, ((-1, -1), (1, 1)), -10), (72, 60, ((-1, -1), (0, 0), (1, 1)), 10)):
        s.group(transform="rotate(%d %d %d)" % (rot, x, y))
        s.path(L.rrect_path(x - 17, y - 17, 34, 34, 8), fill=W)
        for px, py in pips:
            s.circle(x + px * 9, y + py * 9, 4, fill="#1E9E8A")
        s.end()


def sym_auto_roll(s):
    s.path(L.arc_path(56, 52, 28, -40, 250), fill="none", stroke=W, stroke_width=6, stroke_linecap="round")
    s.poly([(70, 20), (82, 34), (64, 36)], fill=W)
    s.path(L.rrect_path(42, 38, 28, 28, 7), fill=W)
    s.circle(56, 52, 4, fill="#3A6FD8")


ICONS = {
    # name: (colour, symbol)
    "btn_close": ("#E5383B", sym_close),
    "btn_back": ("#2F8BE6", sym_back),
    "btn_menu": ("#7B4DE8", sym_menu),
    "btn_chat": ("#2DB24A", sym_chat),
    "btn_sound_on": ("#F08C00", sym_sound_on),
    "btn_sound_off": ("#8A8FA8", sym_sound_off),
    "btn_music_on": ("#E84D9A", sym_music_on),
    "btn_music_off": ("#8A8FA8", sym_music_off),
    "btn_settings": ("#6A5AE0", sym_settings),
    "btn_share": ("#1FB5A8", sym_share),
    "btn_info": ("#2F8BE6", sym_info),
    "btn_rules": ("#D9822B", sym_rules),
    "btn_send": ("#1E78C8", sym_send),
    "btn_add": ("#2DB24A", sym_add),
    "btn_notice": ("#F2A900", sym_notice),
    "btn_leaderboard": ("#E8A317", sym_leaderboard),
    "btn_withdraw": ("#C98A12", sym_wallet),
    "btn_history": ("#5B6BD8", sym_history),
    "btn_shop": ("#E8543A", sym_shop),
    "btn_like": ("#2F8BE6", sym_like),
    "btn_profile": ("#7B4DE8", sym_profile),
    "btn_vibration": ("#7A5AF0", sym_vibration),
    "btn_whatsapp": ("#25B15A", sym_phone_bubble),
    "btn_youtube": ("#D8302B", sym_play),
    "btn_telegram": ("#2A8FD6", sym_plane),
    "btn_messenger": ("#8A4BFF", sym_messenger),
    "btn_instagram": ("#D23F87", sym_camera),
    "btn_edit": ("#2F8BE6", sym_edit),
    "btn_upload": ("#1FB5A8", sym_upload),
    "btn_remove_player": ("#E5383B", sym_remove_player),
    "btn_emoji": ("#F2A900", sym_emoji),
    "btn_exit": ("#E5383B", sym_exit),
    "btn_refresh": ("#2DB24A", sym_refresh),
    "btn_lock": ("#5B6BD8", sym_lock),
    "btn_even_odd": ("#1E9E8A", sym_even_odd),
    "btn_auto_roll": ("#3A6FD8", sym_auto_roll),
}


def round_button(color, symbol):
    s = L.Svg(112, 112)
    s.circle(56, 60, 52, fill="#000000", opacity=0.3)
    s.circle(56, 56, 51, fill=L.darken(color, 0.35), stroke=L.INK, stroke_width=3.5)
    s.circle(56, 52, 46, fill=s.radial([(0, L.lighten(color, 0.35)), (0.75, color), (1, L.darken(color, 0.1))],
                                       fx="40%", fy="25%"))
    s.ellipse(56, 30, 30, 14, fill=s.linear([(0, "#FFFFFF", 0.6), (1, "#FFFFFF", 0.05)]))
    s.group(transform="translate(0 2)", opacity=0.25)
    # A dark copy of the symbol under it gives it depth.
    mark = len(s.body)
    symbol(s)
    for i in range(mark, len(s.body)):
        s.body[i] = s.body[i].replace('"#FFFFFF"', '"#000000"')
    s.end()
    symbol(s)
    return s


def main(out):
    for name, (color, symbol) in ICONS.items():
        round_button(color, symbol).save(os.path.join(out, "UI", "Buttons", name + ".svg"))


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
