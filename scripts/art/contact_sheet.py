"""Puts many of the game's SVGs side by side into one SVG, for a look at them all at once.

    python3 contact_sheet.py OUT.svg CELL COLUMNS FILE.svg...

Each picture is scaled into a CELL x CELL tile on a checker background (to show transparency).
Gradient ids are prefixed per file so they do not clash. Render OUT.svg with svgrender.
"""
import re
import sys


def load(path, prefix):
    text = open(path).read()
    m = re.search(r"<svg[^>]*>", text)
    head = m.group(0)
    vb = re.search(r'viewBox="([^"]+)"', head).group(1).split()
    inner = text[m.end():text.rindex("</svg>")]
    inner = re.sub(r'id="([^"]+)"', lambda g: 'id="%s%s"' % (prefix, g.group(1)), inner)
    inner = re.sub(r"url\(#([^)]+)\)", lambda g: "url(#%s%s)" % (prefix, g.group(1)), inner)
    return [float(v) for v in vb], inner


def main():
    out, cell, cols = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
    files = sys.argv[4:]
    rows = (len(files) + cols - 1) // cols
    w, h = int(cell * cols), int(cell * rows)
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (w, h, w, h)]
    parts.append('<rect x="0" y="0" width="%d" height="%d" fill="#7D7F8C"/>' % (w, h))
    sq = cell / 8
    for r in range(rows * 8):
        for c in range(cols * 8):
            if (r + c) % 2:
                parts.append('<rect x="%g" y="%g" width="%g" height="%g" fill="#9A9CA8"/>' % (c * sq, r * sq, sq, sq))
    for i, f in enumerate(files):
        (vx, vy, vw, vh), inner = load(f, "f%d_" % i)
        k = cell * 0.94 / max(vw, vh)
        x = (i % cols) * cell + (cell - vw * k) / 2 - vx * k
        y = (i // cols) * cell + (cell - vh * k) / 2 - vy * k
        parts.append('<g transform="translate(%g %g) scale(%g)">%s</g>' % (x, y, k, inner))
    parts.append("</svg>")
    open(out, "w").write("".join(parts))


if __name__ == "__main__":
    main()
