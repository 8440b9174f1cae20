#!/usr/bin/env python3
"""Writes the classic board as designer data, once, whenever the layout is changed on purpose.

Outputs (both committed; the game reads the JSON at run time, the server uses the C++ copy):
  assets/board/board.json        the board asset
  core/rules/ClassicBoardData.h  the same topology as constexpr tables

The layout follows the board picture (scripts/art/board.py): a 15x15 grid, unturned orientation
red yard top left, green top right, yellow bottom right, blue bottom left, pawns travelling
clockwise. Grid squares are (row, col) with row 0 at the top. Coordinates are display units with
the origin at the board centre and y up, one square 0.43 units wide, so the sign of a coordinate
tells on which side of the middle a square lies (the pawn spreading formulas rely on it).

Home panel ids equal the colour painted on their corner (PinColor: red 0, green 1, yellow 2,
blue 3); turning the board by the user's colour brings that colour's corner to the bottom left.

Each colour has its own win-box square (its triangle of the centre), so nobody else can ever
land beside a finished pawn; the win-box squares are also flagged safe.

Usage: scripts/make-board.py            (writes both files)
       scripts/make-board.py --check    (fails when the committed files differ)
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JSON_PATH = os.path.join(ROOT, "assets", "board", "board.json")
HEADER_PATH = os.path.join(ROOT, "core", "rules", "ClassicBoardData.h")

N = 15
CELL = 0.43
COLORS = ["red", "green", "yellow", "blue"]
SAFE_POSITIONS = [0, 8, 13, 21, 26, 34, 39, 47]
STAR_POSITIONS = [8, 21, 34, 47]


def ring():
    """The 52 ring squares in travel order, starting at red's start square (6, 1)."""
    cells = []
    cells += [(6, c) for c in range(1, 6)]
    cells += [(r, 6) for r in range(5, -1, -1)]
    cells += [(0, 7), (0, 8)]
    cells += [(r, 8) for r in range(1, 6)]
    cells += [(6, c) for c in range(9, 15)]
    cells += [(7, 14), (8, 14)]
    cells += [(8, c) for c in range(13, 8, -1)]
    cells += [(r, 8) for r in range(9, 15)]
    cells += [(14, 7), (14, 6)]
    cells += [(r, 6) for r in range(13, 8, -1)]
    cells += [(8, c) for c in range(5, -1, -1)]
    cells += [(7, 0), (6, 0)]
    assert len(cells) == 52 and len(set(cells)) == 52
    return cells


RING = ring()
HOME_COLUMN = [
    [(7, c) for c in range(1, 6)],
    [(r, 7) for r in range(1, 6)],
    [(7, c) for c in range(13, 8, -1)],
    [(r, 7) for r in range(13, 8, -1)],
]
WIN_CELL = [(7, 6), (6, 7), (7, 8), (8, 7)]
ENTRY_ARROW = ["Right", "Down", "Left", "Up"]  # drawn on path index 50, pointing into the column
YARD_ORIGIN = [(0, 0), (0, 9), (9, 9), (9, 0)]
# Arm that holds each colour's start square and home column: the colour the arm is drawn for.
ARM_OWNER = {"left": 0, "top": 1, "right": 2, "bottom": 3}


def cell_id(rc):
    r, c = rc
    return r * N + c


def units(v):
    return round(v * CELL, 4) + 0.0


def centre(rc):
    r, c = rc
    return units(c - 7), units(7 - r)


def arm_of(rc):
    r, c = rc
    if 6 <= r <= 8 and c <= 5:
        return "left"
    if 6 <= r <= 8 and c >= 9:
        return "right"
    if 6 <= c <= 8 and r <= 5:
        return "top"
    if 6 <= c <= 8 and r >= 9:
        return "bottom"
    return None


def path_of(k):
    s = 13 * k
    return [RING[(s + i) % 52] for i in range(51)] + HOME_COLUMN[k] + [WIN_CELL[k]]


def build_cells():
    kind = {}
    for k in range(4):
        p = path_of(k)
        kind[p[0]] = ("Door", "None")
        for i in STAR_POSITIONS:
            kind.setdefault(p[i], ("Star", "None"))
        kind[p[50]] = ("Arrow", ENTRY_ARROW[k])
        kind[p[56]] = ("WinBox", "None")
    safe = set()
    for k in range(4):
        p = path_of(k)
        safe.update(p[i] for i in SAFE_POSITIONS)
        safe.add(p[56])
    colored = set()
    owner = {}
    for k in range(4):
        p = path_of(k)
        colored.add(p[0])
        colored.update(HOME_COLUMN[k])
        colored.add(WIN_CELL[k])
        owner[WIN_CELL[k]] = k

    squares = sorted(set(RING) | {rc for col in HOME_COLUMN for rc in col} | set(WIN_CELL))
    cells = []
    for rc in squares:
        r, c = rc
        arm = arm_of(rc)
        home = owner[rc] if rc in owner else ARM_OWNER[arm]
        t, a = kind.get(rc, ("None", "None"))
        vertical = arm in ("top", "bottom")
        second = False
        if rc in (WIN_CELL[1], WIN_CELL[3]):
            # The top and bottom triangles: pawns line up along y, outwards from the centre point.
            vertical, second = True, True
        x, y = centre(rc)
        cells.append({
            "homeId": home, "id": cell_id(rc), "sortIndex": r + 1, "type": t, "arrow": a,
            "isColored": rc in colored, "isSafe": rc in safe, "IsVertical": vertical,
            "IsSecondAdjusted": second, "col": c, "row": r, "x": x, "y": y,
        })
    return cells


def point(x, y):
    return {"x": units(x), "y": units(y)}


def build_panels():
    panels = []
    for k in range(4):
        r0, c0 = YARD_ORIGIN[k]
        # Spots sit on the grid lines two and four squares into the yard: 0 and 1 on the upper row.
        spots = [point(c0 + dc - 7.5, 7.5 - (r0 + dr)) for dr in (2, 4) for dc in (2, 4)]
        panels.append({
            "id": k,
            "paintedColor": COLORS[k],
            "yard": point(c0 + 3 - 7.5, 7.5 - (r0 + 3)),
            "pawnPositions": spots,
            "homeColumn": [cell_id(rc) for rc in HOME_COLUMN[k]],
            "Path": [cell_id(rc) for rc in path_of(k)],
        })
    return panels


def build_anchors():
    """Seat corners on screen (they do not turn with the board): _0 bottom left, then clockwise."""
    anchors = []
    for index, (sx, sy) in enumerate([(-1, -1), (-1, 1), (1, 1), (1, -1)]):
        def at(x, y):
            return {"x": round(sx * x, 4) + 0.0, "y": round(sy * y, 4) + 0.0}
        anchors.append({
            "PositionIndex": "_%d" % index,
            "ProfilePosition": at(2.35, 4.05),
            "DicePanelPosition": at(1.05, 4.05),
            "DicePosition": at(1.05, 4.05),
            "SkipTurnPanelPosition": at(2.35, 4.75),
            "DiceNumberPanelPosition": at(1.05, 4.8),
            "HandIconPosition": at(0.45, 4.05),
            "HandIconAnimPosition": at(0.6, 4.05),
            "ReadyPanelPosition": at(1.935, 1.935),
            "diceNumberAlign": "LEFT" if sx < 0 else "RIGHT",
            "chatPanelPosition": "RIGHT" if sx < 0 else "LEFT",
        })
    return anchors


def board():
    return {
        "format": "ludo-board",
        "version": 1,
        "gridSize": N,
        "cellSize": CELL,
        "picture": "GamePlay/board",
        "cells": build_cells(),
        "ring": [cell_id(rc) for rc in RING],
        "homePanels": build_panels(),
        "winBox": {"x": 0.0, "y": 0.0, "size": units(3), "cells": [cell_id(rc) for rc in WIN_CELL]},
        "seatAnchors": build_anchors(),
    }


def dump(value, indent=0):
    """JSON with one line per cell, point or short list, so the asset reads and diffs well."""
    pad = "  " * indent
    flat = json.dumps(value, separators=(", ", ": "))
    if not isinstance(value, (dict, list)) or len(flat) + len(pad) <= 220:
        return flat
    if isinstance(value, list):
        if all(not isinstance(v, (dict, list)) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        inner = [pad + "  " + dump(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(inner) + "\n" + pad + "]"
    inner = [pad + "  " + json.dumps(k) + ": " + dump(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(inner) + "\n" + pad + "}"


def header(b):
    lines = [
        "#pragma once",
        "// Generated by scripts/make-board.py from the same layout as assets/board/board.json;",
        "// do not edit. A test checks that both describe the same topology.",
        "#include <array>",
        "#include <cstdint>",
        "",
        '#include "core/rules/BoardTopology.h"',
        "",
        "namespace ludo::rules::classic_board {",
        "",
        "inline constexpr std::array<std::int16_t, kRingLength> kRing = {",
        "    " + ",\n    ".join(", ".join(str(i) for i in b["ring"][j:j + 20]) for j in range(0, 52, 20)) + "};",
        "",
        "inline constexpr std::array<PathCells, kColorCount> kPaths = {{",
    ]
    for p in b["homePanels"]:
        ids = [str(i) for i in p["Path"]]
        rows = [", ".join(ids[i:i + 20]) for i in range(0, len(ids), 20)]
        lines.append("    {{" + ",\n      ".join(rows) + "}},")
    lines.append("}};")
    lines.append("")
    lines.append("inline constexpr std::array<CellRule, %d> kCells = {{" % len(b["cells"]))
    for c in b["cells"]:
        lines.append("    {%d, CellType::%s, %s}," % (c["id"], c["type"], "true" if c["isSafe"] else "false"))
    lines.append("}};")
    lines.append("")
    lines.append("}  // namespace ludo::rules::classic_board")
    return "\n".join(lines) + "\n"


def main():
    b = board()
    outputs = {JSON_PATH: dump(b) + "\n", HEADER_PATH: header(b)}
    if "--check" in sys.argv:
        stale = [p for p, text in outputs.items() if not os.path.exists(p) or open(p).read() != text]
        for p in stale:
            print("out of date:", os.path.relpath(p, ROOT))
        return 1 if stale else 0
    for p, text in outputs.items():
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
