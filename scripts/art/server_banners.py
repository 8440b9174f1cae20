"""The back end's own banner pictures (server/content/banners/*.png, 960x400): the lobby banner
"welcome" and the two leaderboard banners "refer" and "win". The server serves them under
{BaseUrl}uploads/banners/ until the operator puts pictures of the same names in
DATA_DIR/uploads/banners/. Rendered to PNG through svgrender (make_all.py)."""
import os

import svglib as L
import brand

BANNERS = [
    ("welcome", "WELCOME BONUS", "#7A3CFF", "#3A1890"),
    ("refer", "REFER AND WIN", "#1FA35B", "#0C5E31"),
    ("win", "TOP WINNERS", "#FF8A1F", "#B3410B"),
]


def banner(title, top, bottom):
    s = L.Svg(960, 400)
    s.path(L.rrect_path(4, 4, 952, 392, 40), fill=s.linear([(0, top), (1, bottom)]), stroke=L.INK, stroke_width=6)
    for i in range(9):
        s.circle(80 + i * 100, 60 + (i % 3) * 130, 18 + (i % 4) * 6, fill="#FFFFFF", opacity=0.08)
    brand.emblem(s, 180, 210, 0.9, "bn" + title[:2].lower())
    size = min(64.0, 520 / L.text_width(title, 1.0, weight=1.8))
    s.text(title, 620, 215, size, s.linear([(0, "#FFFFFF"), (1, "#FFE9A0")]), outline=L.INK, outline_w=5, weight=1.8)
    return s


def main(out):
    """Writes the SVGs to `out`; returns (svg, png) pairs to render."""
    os.makedirs(out, exist_ok=True)
    pairs = []
    for name, title, top, bottom in BANNERS:
        svg = os.path.join(out, name + ".svg")
        banner(title, top, bottom).save(svg)
        pairs.append((svg, os.path.join(out, name + ".png")))
    return pairs
