"""Player pictures: default user avatars, the search panel's scrolling avatars, computer
avatars and the blank "user-profile" picture. Flat characters on round coloured backs, 160x160."""
import json
import os

import svglib as L

SKIN = ["#F9D3B4", "#E8B48F", "#C98E62", "#9C6640", "#6E4428", "#FFE0C7"]
HAIR = ["#2B1B12", "#5A3420", "#A0522D", "#E2B04A", "#1C1C1C", "#8A8A8A", "#C2452D", "#3B2A6B"]
BACKS = ["#FF7A59", "#4FC3F7", "#81C784", "#BA68C8", "#FFD54F", "#F06292", "#4DB6AC", "#7986CB",
         "#FFB74D", "#A1887F", "#90A4AE", "#AED581"]
SHIRTS = ["#3949AB", "#E53935", "#00897B", "#FB8C00", "#8E24AA", "#43A047", "#1E88E5", "#6D4C41",
          "#D81B60", "#546E7A", "#F4511E", "#00ACC1"]


def _back(s, color):
    s.circle(80, 80, 78, fill=s.radial([(0, L.lighten(color, 0.35)), (1, L.darken(color, 0.1))], fx="40%", fy="30%"))


def _clip_ring(s):
    # Outer rim, so the round picture reads cleanly even without a frame.
    s.circle(80, 80, 77, fill="none", stroke="#FFFFFF", stroke_width=3, opacity=0.6)


def person(skin, hair, back, shirt, hair_style, extra=None, mouth="smile", eyes="dot"):
    s = L.Svg(160, 160)
    _back(s, back)
    dark = L.darken(skin, 0.35)
    # Long hair behind the head.
    if hair_style in ("long", "bun_long"):
        s.path("M40 74 C36 40 124 40 120 74 L124 128 C112 136 48 136 36 128 Z", fill=hair)
    # Shoulders and shirt.
    s.path("M25 135 C36 118 56 112 80 112 C104 112 124 118 135 135 A78 78 0 0 1 25 135 Z", fill=shirt)
    s.path("M64 112 L80 130 L96 112 Z", fill=L.lighten(shirt, 0.3))
    # Neck.
    s.path("M68 96 H92 V116 C88 122 72 122 68 116 Z", fill=L.darken(skin, 0.12))
    # Ears and head.
    s.circle(46, 76, 8, fill=skin, stroke=dark, stroke_width=1.5)
    s.circle(114, 76, 8, fill=skin, stroke=dark, stroke_width=1.5)
    s.ellipse(80, 72, 33, 37, fill=skin, stroke=dark, stroke_width=1.5)
    # Hair on top.
    if hair_style == "short":
        s.path("M46 70 C44 40 64 30 82 32 C104 32 118 46 114 70 C108 56 96 48 80 52 C66 50 54 56 46 70 Z", fill=hair)
    elif hair_style == "spiky":
        s.path("M46 68 L44 44 L56 50 L60 30 L72 44 L80 26 L90 44 L102 30 L104 50 L116 44 L114 68 "
               "C104 54 56 54 46 68 Z", fill=hair)
    elif hair_style == "long":
        s.path("M46 74 C42 40 66 30 82 32 C104 32 122 46 114 76 C110 58 98 50 86 50 C72 56 58 58 46 74 Z",
               fill=hair)
    elif hair_style in ("bun", "bun_long"):
        s.circle(80, 30, 14, fill=hair)
        s.path("M46 70 C44 42 64 34 80 34 C98 34 118 44 114 70 C104 52 58 52 46 70 Z", fill=hair)
    elif hair_style == "curly":
        for (x, y, r) in ((50, 56, 12), (60, 42, 13), (76, 36, 14), (94, 38, 13), (108, 50, 12), (112, 64, 9),
                          (48, 68, 8)):
            s.circle(x, y, r, fill=hair)
    elif hair_style == "bald":
        s.path("M48 74 C46 64 50 60 52 66 M112 74 C114 64 110 60 108 66", stroke=hair, stroke_width=6,
               stroke_linecap="round", fill="none")
    elif hair_style == "side":
        s.path("M46 72 C40 38 90 22 112 44 C118 52 116 62 114 70 C100 52 76 46 58 56 C52 60 48 66 46 72 Z",
               fill=hair)
    # Eyes, brows, mouth.
    if eyes == "dot":
        s.circle(67, 74, 4.5, fill="#2A1E1A")
        s.circle(93, 74, 4.5, fill="#2A1E1A")
        s.circle(68.5, 72.5, 1.5, fill="#FFFFFF")
        s.circle(94.5, 72.5, 1.5, fill="#FFFFFF")
    elif eyes == "happy":
        s.path("M61 75 Q67 68 73 75 M87 75 Q93 68 99 75", fill="none", stroke="#2A1E1A", stroke_width=3.5,
               stroke_linecap="round")
    elif eyes == "wink":
        s.circle(67, 74, 4.5, fill="#2A1E1A")
        s.path("M87 75 Q93 69 99 75", fill="none", stroke="#2A1E1A", stroke_width=3.5, stroke_linecap="round")
    s.path("M60 64 Q67 60 74 63 M86 63 Q93 60 100 64", fill="none", stroke=L.darken(hair, 0.1), stroke_width=3,
           stroke_linecap="round")
    s.circle(60, 86, 6, fill="#FF7A7A", opacity=0.3)
    s.circle(100, 86, 6, fill="#FF7A7A", opacity=0.3)
    if mouth == "smile":
        s.path("M70 90 Q80 99 90 90", fill="none", stroke="#8A2E2E", stroke_width=3.2, stroke_linecap="round")
    elif mouth == "grin":
        s.path("M68 88 Q80 104 92 88 Z", fill="#8A2E2E")
        s.path("M71 89 H89 L87 92 H73 Z", fill="#FFFFFF")
    elif mouth == "o":
        s.ellipse(80, 93, 5, 6, fill="#8A2E2E")
    # Accessories.
    extra = extra or []
    if "glasses" in extra:
        s.circle(67, 74, 10, fill="#FFFFFF", opacity=0.15, stroke="#222222", stroke_width=3)
        s.circle(93, 74, 10, fill="#FFFFFF", opacity=0.15, stroke="#222222", stroke_width=3)
        s.path("M77 74 H83", stroke="#222222", stroke_width=3)
    if "shades" in extra:
        s.path("M54 68 H106 V74 C106 84 94 86 88 80 L84 74 H76 L72 80 C66 86 54 84 54 74 Z", fill="#151530")
        s.path("M60 71 L66 71", stroke="#FFFFFF", stroke_width=2, opacity=0.6)
    if "beard" in extra:
        s.path("M48 80 C50 112 110 112 112 80 C106 96 98 100 80 100 C62 100 54 96 48 80 Z", fill=hair)
        s.path("M70 90 Q80 97 90 90", fill="none", stroke="#F5E6E0", stroke_width=3, stroke_linecap="round")
    if "moustache" in extra:
        s.path("M66 88 C72 82 78 84 80 87 C82 84 88 82 94 88 C88 90 84 89 80 88 C76 89 72 90 66 88 Z", fill=hair)
    if "cap" in extra:
        col = extra[extra.index("cap") + 1]
        s.path("M44 60 C44 30 116 30 116 60 Z", fill=col)
        s.path("M100 58 C118 56 132 60 134 64 C120 66 108 64 96 62 Z", fill=L.darken(col, 0.25))
        s.circle(80, 33, 4, fill=L.darken(col, 0.25))
    if "turban" in extra:
        col = extra[extra.index("turban") + 1]
        s.path("M42 64 C38 26 122 26 118 64 C108 50 52 50 42 64 Z", fill=col)
        s.path("M48 52 C70 40 96 42 114 56 M46 44 C66 34 98 34 116 46", fill="none",
               stroke=L.darken(col, 0.2), stroke_width=3)
        s.circle(80, 44, 5, fill=L.GOLD)
    if "earrings" in extra:
        s.circle(46, 88, 3.5, fill=L.GOLD)
        s.circle(114, 88, 3.5, fill=L.GOLD)
    if "bindi" in extra:
        s.circle(80, 62, 2.8, fill="#D81B60")
    if "headband" in extra:
        col = extra[extra.index("headband") + 1]
        s.path("M47 58 C60 46 100 46 113 58", fill="none", stroke=col, stroke_width=7, stroke_linecap="round")
    _clip_ring(s)
    return s


# (skin, hair, back, shirt, hair style, extras, mouth, eyes) for each character.
DEFAULT_USERS = [
    (0, 0, 0, 0, "short", None, "smile", "dot"),
    (1, 3, 1, 1, "long", ["earrings"], "smile", "dot"),
    (2, 1, 2, 2, "spiky", None, "grin", "dot"),
    (3, 4, 3, 3, "bun", ["bindi", "earrings"], "smile", "happy"),
    (4, 0, 4, 4, "curly", ["glasses"], "smile", "dot"),
    (5, 6, 5, 5, "side", None, "grin", "wink"),
    (2, 4, 6, 6, "short", ["beard"], "smile", "dot"),
    (1, 7, 7, 7, "long", ["headband", "#FF5252"], "smile", "happy"),
]
SEARCH_AVATARS = [
    (0, 4, 8, 8, "short", ["cap", "#E53935"], "grin", "dot"),
    (3, 0, 9, 9, "bald", ["moustache"], "smile", "dot"),
    (1, 2, 10, 10, "bun_long", ["earrings"], "smile", "wink"),
    (4, 4, 11, 11, "short", ["turban", "#FF9800", "beard"], "smile", "dot"),
    (5, 3, 0, 1, "spiky", ["shades"], "grin", "dot"),
    (2, 6, 1, 2, "curly", None, "o", "dot"),
    (0, 5, 2, 3, "bald", ["glasses", "moustache"], "smile", "happy"),
    (1, 1, 3, 4, "long", ["bindi"], "smile", "dot"),
    (3, 4, 4, 5, "side", ["cap", "#1E88E5"], "smile", "dot"),
    (2, 7, 5, 6, "bun", ["glasses"], "grin", "dot"),
    (4, 0, 6, 7, "short", ["shades", "beard"], "smile", "dot"),
    (5, 1, 7, 8, "long", ["headband", "#43A047", "earrings"], "o", "happy"),
]


def build_person(look):
    skin, hair, back, shirt, style, extra, mouth, eyes = look
    return person(SKIN[skin], HAIR[hair], BACKS[back], SHIRTS[shirt], style, extra, mouth, eyes)


def robot(body, eye, variant):
    """A friendly robot for a computer seat."""
    s = L.Svg(160, 160)
    _back(s, ["#90A4AE", "#7E57C2", "#26A69A"][variant])
    line = "#2A2F45"
    s.path("M25 135 C36 122 56 116 80 116 C104 116 124 122 135 135 A78 78 0 0 1 25 135 Z", fill=L.darken(body, 0.2),
           stroke=line, stroke_width=3)
    s.rect(70, 100, 20, 18, fill="#6B7390", stroke=line, stroke_width=3)
    # Antenna.
    s.path("M80 36 V20", stroke=line, stroke_width=4, stroke_linecap="round")
    s.circle(80, 18, 7, fill=eye, stroke=line, stroke_width=3)
    # Head.
    head_shapes = [L.rrect_path(38, 36, 84, 68, 22), L.rrect_path(42, 34, 76, 72, 36), L.rrect_path(36, 38, 88, 64, 12)]
    s.path(head_shapes[variant], fill=s.linear([(0, L.lighten(body, 0.35)), (1, L.darken(body, 0.15))]),
           stroke=line, stroke_width=3.5)
    s.rect(30, 58, 10, 24, rx=4, fill="#6B7390", stroke=line, stroke_width=3)
    s.rect(120, 58, 10, 24, rx=4, fill="#6B7390", stroke=line, stroke_width=3)
    # Visor with eyes.
    s.path(L.rrect_path(48, 50, 64, 30, 14), fill="#1C2033")
    if variant == 1:
        s.path("M56 66 Q64 58 72 66 M88 66 Q96 58 104 66", fill="none", stroke=eye, stroke_width=5,
               stroke_linecap="round")
    else:
        s.circle(64, 65, 7, fill=eye)
        s.circle(96, 65, 7, fill=eye)
        s.circle(66, 63, 2.2, fill="#FFFFFF")
        s.circle(98, 63, 2.2, fill="#FFFFFF")
    # Mouth grille.
    if variant == 2:
        s.path("M64 90 Q80 98 96 90", fill="none", stroke=line, stroke_width=3.5, stroke_linecap="round")
    else:
        s.path(L.rrect_path(62, 86, 36, 10, 4), fill="#D0D6E6", stroke=line, stroke_width=2.5)
        s.path("M71 86 V96 M80 86 V96 M89 86 V96", stroke=line, stroke_width=2)
    s.circle(80, 134, 6, fill=eye, stroke=line, stroke_width=2)
    _clip_ring(s)
    return s


def blank_profile():
    """"user-profile": the picture of a seat or profile without a picture of its own."""
    s = L.Svg(160, 160)
    s.circle(80, 80, 78, fill=s.linear([(0, "#D9DCEB"), (1, "#A9AEC9")]))
    s.circle(80, 64, 27, fill="#FFFFFF", opacity=0.92)
    s.path("M28 140 C32 104 128 104 132 140 C116 158 44 158 28 140 Z", fill="#FFFFFF", opacity=0.92)
    _clip_ring(s)
    return s


def main(out):
    base = os.path.join(out, "default", "User")
    for i, look in enumerate(DEFAULT_USERS):
        build_person(look).save(os.path.join(base, "%d.svg" % (i + 1)))
    for i, look in enumerate(SEARCH_AVATARS):
        build_person(look).save(os.path.join(base, "default_Images", "avatar_%02d.svg" % i))
    for i, (body, eye) in enumerate((("#B0BEC5", "#35E0FF"), ("#FFB74D", "#7CFF6B"), ("#F48FB1", "#FFE14D"))):
        robot(body, eye, i).save(os.path.join(base, "comp_%d.svg" % (i + 1)))
    blank_profile().save(os.path.join(out, "user-profile.svg"))
    # The default-picture grid of the profile editor lists these (assets/data/default_pic.json).
    data = os.path.join(os.path.dirname(out), "data")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "default_pic.json"), "w") as f:
        json.dump([{"Id": str(i + 1), "Name": "Avatar %d" % (i + 1), "IsSelected": False}
                   for i in range(len(DEFAULT_USERS))], f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
