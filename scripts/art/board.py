"""The board picture: 1080x1080 design units, 15x15 grid of 72-unit cells.

Unturned orientation (the game turns the whole board by the user's colour: red 90, green 180,
yellow -90, blue 0 degrees, which brings the user's yard to the bottom left):
red yard top left, green top right, yellow bottom right, blue bottom left; pawns travel
clockwise. Grid cells are (row, col) with row 0 at the top; the board centre is cell (7, 7).
"""
import math
import os

import svglib as L

CELL = 72
N = 15
COLORS = {"red": L.RED, "green": L.GREEN, "yellow": L.YELLOW, "blue": L.BLUE}
ORDER = ["red", "green", "yellow", "blue"]

# The 52 ring squares in travel order, starting at red's start square (6, 1).
def ring():
    cells = []
    cells += [(6, c) for c in range(1, 6)]          # left arm, top row, going right
    cells += [(r, 6) for r in range(5, -1, -1)]     # top arm, left column, going up
    cells += [(0, 7), (0, 8)]
    cells += [(r, 8) for r in range(1, 6)]          # top arm, right column, going down
    cells += [(6, c) for c in range(9, 15)]         # right arm, top row, going right
    cells += [(7, 14), (8, 14)]
    cells += [(8, c) for c in range(13, 8, -1)]     # right arm, bottom row, going left
    cells += [(r, 8) for r in range(9, 15)]         # bottom arm, right column, going down
    cells += [(14, 7), (14, 6)]
    cells += [(r, 6) for r in range(13, 8, -1)]     # bottom arm, left column, going up
    cells += [(8, c) for c in range(5, -1, -1)]     # left arm, bottom row, going left
    cells += [(7, 0), (6, 0)]
    assert len(cells) == 52
    return cells


RING = ring()
START_INDEX = {"red": 0, "green": 13, "yellow": 26, "blue": 39}
HOME_COLUMN = {
    "red": [(7, c) for c in range(1, 6)],
    "green": [(r, 7) for r in range(1, 6)],
    "yellow": [(7, c) for c in range(13, 8, -1)],
    "blue": [(r, 7) for r in range(13, 8, -1)],
}
# Square in front of each home column (path index 50), drawn with the entry arrow.
ENTRY = {"red": ((7, 0), 0), "green": ((0, 7), 90), "yellow": ((7, 14), 180), "blue": ((14, 7), 270)}
YARD_ORIGIN = {"red": (0, 0), "green": (0, 9), "yellow": (9, 9), "blue": (9, 0)}


def path_of(color):
    """57 squares of one colour: ring from its start (51 squares), home column, centre."""
    s = START_INDEX[color]
    ring_part = [RING[(s + i) % 52] for i in range(51)]
    return ring_part + HOME_COLUMN[color] + [(7, 7)]


def safe_cells():
    cells = {}
    for color in ORDER:
        p = path_of(color)
        cells[p[0]] = ("start", color)
        cells[p[8]] = ("star", color)
    return cells


def yard_spots(color):
    """Centres (design units) of the four yard spots of a colour's yard."""
    r0, c0 = YARD_ORIGIN[color]
    x0, y0 = c0 * CELL, r0 * CELL
    return [(x0 + 2 * CELL, y0 + 2 * CELL), (x0 + 4 * CELL, y0 + 2 * CELL),
            (x0 + 2 * CELL, y0 + 4 * CELL), (x0 + 4 * CELL, y0 + 4 * CELL)]


def cell_xy(rc):
    r, c = rc
    return c * CELL, r * CELL


def centre_units(rc):
    """Cell centre with the origin at the board centre, y up (the sign tells the side)."""
    x, y = cell_xy(rc)
    return (x + CELL / 2 - 540, 540 - (y + CELL / 2))


def draw_star(s, cx, cy, r, fill, stroke=None, sw=0):
    s.poly(L.star_points(cx, cy, r, r * 0.45), fill=fill, stroke=stroke,
           stroke_width=sw if stroke else None, stroke_linejoin="round" if stroke else None)


def draw_arrow(s, cx, cy, angle, color, size=26):
    """A chunky arrow pointing at `angle` degrees (0 = right, 90 = down)."""
    pts = [(-size, -size * 0.3), (size * 0.1, -size * 0.3), (size * 0.1, -size * 0.75), (size, 0),
           (size * 0.1, size * 0.75), (size * 0.1, size * 0.3), (-size, size * 0.3)]
    a = math.radians(angle)
    rot = [(cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)) for x, y in pts]
    s.poly([(x + 2, y + 3) for x, y in rot], fill="#000000", opacity=0.2)
    s.poly(rot, fill=color, stroke=L.darken(color, 0.35), stroke_width=3, stroke_linejoin="round")


def build():
    s = L.Svg(1080, 1080)
    # Board base: a cream surface with a thin dark frame line.
    s.rect(0, 0, 1080, 1080, fill=s.linear([(0, "#FFFDF7"), (1, "#F1E9D8")]))

    # Track squares.
    track = set(RING)
    for color in ORDER:
        track.update(HOME_COLUMN[color])
    safe = safe_cells()
    home_of = {}
    for color in ORDER:
        for rc in HOME_COLUMN[color]:
            home_of[rc] = color
    cell_face = s.linear([(0, "#FFFFFF"), (1, "#F3EEE6")])
    for rc in sorted(track):
        x, y = cell_xy(rc)
        fill = cell_face
        if rc in home_of:
            col = COLORS[home_of[rc]]
            fill = s.linear([(0, L.lighten(col, 0.18)), (1, L.darken(col, 0.08))])
        elif rc in safe and safe[rc][0] == "start":
            col = COLORS[safe[rc][1]]
            fill = s.linear([(0, L.lighten(col, 0.18)), (1, L.darken(col, 0.08))])
        s.rect(x + 1.5, y + 1.5, CELL - 3, CELL - 3, rx=7, fill=fill, stroke="#B9AE9C", stroke_width=1.5)
        s.rect(x + 6, y + 4, CELL - 12, 10, rx=5, fill="#FFFFFF", opacity=0.35)

    # Stars on the safe squares: a white star on the coloured start squares, a tinted star on
    # the eight-steps-on squares (the colour of the yard whose pawns reach it first).
    for rc, (kind, color) in safe.items():
        x, y = cell_xy(rc)
        cx, cy = x + CELL / 2, y + CELL / 2
        col = COLORS[color]
        if kind == "start":
            draw_star(s, cx + 1.5, cy + 2.5, 25, "#000000")
            s.body[-1] = s.body[-1].replace("/>", ' opacity="0.18"/>')
            draw_star(s, cx, cy, 25, "#FFFFFF", L.darken(col, 0.3), 2.5)
        else:
            draw_star(s, cx + 1.5, cy + 2.5, 25, "#000000")
            s.body[-1] = s.body[-1].replace("/>", ' opacity="0.15"/>')
            draw_star(s, cx, cy, 25, s.linear([(0, "#E6E0D6"), (1, "#A79E90")]), "#7A7166", 2.5)

    # Entry arrows in front of each home column.
    for color, (rc, angle) in ENTRY.items():
        x, y = cell_xy(rc)
        draw_arrow(s, x + CELL / 2, y + CELL / 2, angle, COLORS[color])

    # Yards: coloured 6x6 corners with a white inner court and four spots.
    for color in ORDER:
        r0, c0 = YARD_ORIGIN[color]
        x0, y0 = c0 * CELL, r0 * CELL
        col = COLORS[color]
        s.rect(x0 + 3, y0 + 3, 6 * CELL - 6, 6 * CELL - 6, rx=26,
               fill=s.linear([(0, L.lighten(col, 0.22)), (0.55, col), (1, L.darken(col, 0.22))],
                             x1="0%", y1="0%", x2="100%", y2="100%"),
               stroke=L.darken(col, 0.4), stroke_width=3)
        s.rect(x0 + 14, y0 + 12, 6 * CELL - 28, 26, rx=13, fill="#FFFFFF", opacity=0.18)
        # Inner court with a soft drop shadow.
        s.rect(x0 + CELL * 0.9 + 4, y0 + CELL * 0.9 + 8, CELL * 4.2, CELL * 4.2, rx=30, fill="#000000",
               opacity=0.22)
        s.rect(x0 + CELL * 0.9, y0 + CELL * 0.9, CELL * 4.2, CELL * 4.2, rx=30,
               fill=s.linear([(0, "#FFFFFF"), (1, "#EFE8DC")]), stroke=L.darken(col, 0.25), stroke_width=3)
        for (cx, cy) in yard_spots(color):
            s.circle(cx, cy + 4, 40, fill="#000000", opacity=0.15)
            s.circle(cx, cy, 40, fill=s.radial([(0, L.lighten(col, 0.3)), (0.7, col), (1, L.darken(col, 0.25))],
                                                 fx="35%", fy="30%"),
                     stroke=L.darken(col, 0.4), stroke_width=3)
            s.circle(cx, cy, 27, fill=s.radial([(0, L.darken(col, 0.3)), (1, L.darken(col, 0.12))]),
                     opacity=0.55)
            s.ellipse(cx - 10, cy - 16, 14, 7, fill="#FFFFFF", opacity=0.45)

    # Centre win box: four triangles, each beside its colour's home column.
    c0, c1, m = 6 * CELL, 9 * CELL, 7.5 * CELL
    tris = {
        "red": [(c0, c0), (m, m), (c0, c1)],
        "green": [(c0, c0), (c1, c0), (m, m)],
        "yellow": [(c1, c0), (c1, c1), (m, m)],
        "blue": [(c0, c1), (m, m), (c1, c1)],
    }
    for color, pts in tris.items():
        col = COLORS[color]
        s.poly(pts, fill=s.linear([(0, L.lighten(col, 0.2)), (1, L.darken(col, 0.15))],
                                  x1="0%", y1="0%", x2="100%", y2="100%"),
               stroke=L.darken(col, 0.35), stroke_width=2, stroke_linejoin="round")
    s.circle(m, m, 44, fill="#000000", opacity=0.15)
    s.circle(m, m - 2, 40, fill=s.radial([(0, "#FFF9D6"), (0.6, L.GOLD), (1, L.GOLD_DARK)], fx="40%", fy="35%"),
             stroke="#8A5200", stroke_width=3)
    draw_star(s, m, m - 2, 24, "#FFFFFF", "#B36B00", 2)

    # Outer frame.
    s.rect(1.5, 1.5, 1077, 1077, rx=10, fill="none", stroke="#6E6250", stroke_width=3)
    return s


def main(out_root):
    build().save(os.path.join(out_root, "GamePlay", "board.svg"))


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
