"""Small SVG writer for the game's art, kept to what SDL_image's nanosvg draws.

Rules the helpers follow (nanosvg limits): gradients use percentages in objectBoundingBox
units or explicit userSpaceOnUse coordinates (bare fractions such as "1" are misread),
no <use>, no <text>, no filters or clip paths. Soft shadows are translucent shapes.
"""
import math
import os

# Display colours of the four pawn colours, in PinColor order.
RED, GREEN, YELLOW, BLUE = "#BC1419", "#039543", "#F4D000", "#0F95E4"
PIN_COLORS = [("red", RED), ("green", GREEN), ("yellow", YELLOW), ("blue", BLUE)]

# Shared UI palette.
INK = "#1B1036"          # outlines and dark text-like strokes
NIGHT = "#2A1260"        # deep violet of backgrounds
VIOLET = "#5B2BB5"
ROYAL = "#3D2A9E"
GOLD = "#FFC83D"
GOLD_DARK = "#C77A0A"
CREAM = "#FFF6DF"
WHITE = "#FFFFFF"


def _hex(c):
    c = c.lstrip("#")
    if len(c) == 3:
        c = "".join(ch * 2 for ch in c)
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def _fmt(rgb):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in rgb)


def mix(a, b, t):
    """Colour between a (t=0) and b (t=1)."""
    ra, rb = _hex(a), _hex(b)
    return _fmt([ra[i] + (rb[i] - ra[i]) * t for i in range(3)])


def lighten(c, t):
    return mix(c, "#FFFFFF", t)


def darken(c, t):
    return mix(c, "#000000", t)


def num(v):
    """Compact number text."""
    if isinstance(v, int):
        return str(v)
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = num(v)
        out.append('%s="%s"' % (k, v))
    return " ".join(out)


class Svg:
    """One picture: intrinsic size (what IMG_Load rasterises at) and a view box."""

    def __init__(self, width, height, vb=None):
        self.width, self.height = width, height
        self.vb = vb or (0, 0, width, height)
        self.defs = []
        self.body = []
        self._n = 0

    def _id(self, prefix):
        self._n += 1
        return "%s%d" % (prefix, self._n)

    def linear(self, stops, x1="0%", y1="0%", x2="0%", y2="100%", user=False):
        """Linear gradient; stops are (offset 0..1, colour[, opacity]). Returns url()."""
        gid = self._id("l")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        if user:
            x1, y1, x2, y2 = (num(float(v)) for v in (x1, y1, x2, y2))
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>'
                         % (gid, x1, y1, x2, y2, units, _stops(stops)))
        return "url(#%s)" % gid

    def radial(self, stops, cx="50%", cy="50%", r="50%", fx=None, fy=None, user=False):
        gid = self._id("r")
        fx = fx if fx is not None else cx
        fy = fy if fy is not None else cy
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        if user:
            cx, cy, r, fx, fy = (num(float(v)) for v in (cx, cy, r, fx, fy))
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s" fx="%s" fy="%s"%s>%s</radialGradient>'
                         % (gid, cx, cy, r, fx, fy, units, _stops(stops)))
        return "url(#%s)" % gid

    def add(self, text):
        self.body.append(text)
        return self

    def el(self, tag, **kw):
        return self.add("<%s %s/>" % (tag, attrs(**kw)))

    def rect(self, x, y, w, h, rx=0, **kw):
        return self.el("rect", x=float(x), y=float(y), width=float(w), height=float(h),
                       rx=float(rx) if rx else None, **kw)

    def circle(self, cx, cy, r, **kw):
        return self.el("circle", cx=float(cx), cy=float(cy), r=float(r), **kw)

    def ellipse(self, cx, cy, rx, ry, **kw):
        return self.el("ellipse", cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **kw)

    def path(self, d, **kw):
        return self.el("path", d=d, **kw)

    def poly(self, pts, **kw):
        return self.el("polygon", points=" ".join("%s,%s" % (num(float(x)), num(float(y))) for x, y in pts), **kw)

    def group(self, transform=None, **kw):
        self.add("<g %s>" % attrs(transform=transform, **kw))
        return self

    def end(self):
        return self.add("</g>")

    def text(self, s, cx, cy, size, fill, outline=None, outline_w=None, shadow=True, weight=1.0,
             spacing=0.28, italic=0.0):
        """Letters as stroked paths (see stroke_text)."""
        stroke_text(self, s, cx, cy, size, fill, outline, outline_w, shadow, weight, spacing, italic)
        return self

    def to_string(self):
        vb = " ".join(num(float(v)) for v in self.vb)
        head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">'
                % (self.width, self.height, vb))
        defs = "<defs>%s</defs>" % "".join(self.defs) if self.defs else ""
        return head + defs + "".join(self.body) + "</svg>\n"

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(self.to_string())


def _stops(stops):
    out = []
    for s in stops:
        off, col = s[0], s[1]
        op = s[2] if len(s) > 2 else None
        o = ' stop-opacity="%s"' % num(float(op)) if op is not None else ""
        out.append('<stop offset="%s%%" stop-color="%s"%s/>' % (num(float(off) * 100), col, o))
    return "".join(out)


# ---------------------------------------------------------------- geometry helpers

def rrect_path(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return ("M%s %s H%s A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s H%s A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s Z"
            % tuple(num(float(v)) for v in (
                x + r, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h,
                x + r, r, r, x, y + h - r, y + r, r, r, x + r, y)))


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180.0 / n)
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def pts_path(pts, close=True):
    d = "M" + " L".join("%s %s" % (num(float(x)), num(float(y))) for x, y in pts)
    return d + (" Z" if close else "")


def arc_path(cx, cy, r, a0, a1):
    """Open arc from angle a0 to a1 (degrees, clockwise on screen)."""
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if (a1 - a0) % 360 > 180 else 0
    return "M%s %s A%s %s 0 %d 1 %s %s" % (num(x0), num(y0), num(float(r)), num(float(r)), large, num(x1), num(y1))


def soft_shadow(s, cx, cy, rx, ry, opacity=0.35, color="#000000"):
    """A blurred-looking elliptic shadow (radial fade)."""
    fill = s.radial([(0, color, opacity), (0.6, color, opacity * 0.6), (1, color, 0)])
    s.ellipse(cx, cy, rx, ry, fill=fill)


def glossy_rrect(s, x, y, w, h, r, base, outline=INK, lip=None, gloss=True, ow=None):
    """A raised, glossy rounded rectangle: drop shadow, darker lip, gradient face, highlight."""
    ow = ow if ow is not None else max(2.0, min(w, h) * 0.05)
    lip = lip if lip is not None else max(4.0, h * 0.09)
    s.path(rrect_path(x + 1, y + lip * 0.9, w - 2, h - lip * 0.4, r), fill="#000000", opacity=0.28)
    s.path(rrect_path(x, y, w, h - lip * 0.3, r), fill=darken(base, 0.35), stroke=outline,
           stroke_width=ow)
    face = s.linear([(0, lighten(base, 0.35)), (0.5, base), (1, darken(base, 0.12))])
    s.path(rrect_path(x + ow * 0.5, y + ow * 0.5, w - ow, h - lip - ow * 0.5, r - ow * 0.5), fill=face)
    if gloss:
        g = s.linear([(0, "#FFFFFF", 0.65), (1, "#FFFFFF", 0.05)])
        gh = (h - lip) * 0.42
        s.path(rrect_path(x + r * 0.45, y + ow + 2, w - r * 0.9, gh, min(r * 0.8, gh / 2)), fill=g)


# ---------------------------------------------------------------- stroke lettering
# Glyphs on a cap height of 10 units (y down, 0 = top, 10 = baseline); each entry is
# (advance width, path). Drawn with round caps and joins so they read as a rounded display face.
GLYPHS = {
    "A": (6.6, "M0 10 L3.3 0 L6.6 10 M1.25 6.6 L5.35 6.6"),
    "B": (6, "M0 10 V0 H3.3 A2.4 2.4 0 0 1 3.3 4.8 H0 M3.3 4.8 H3.6 A2.6 2.6 0 0 1 3.6 10 H0"),
    "C": (6.4, "M6 1.46 A3.6 5 0 1 0 6 8.54"),
    "D": (6.4, "M0 0 V10 H2.4 A4 5 0 0 0 2.4 0 Z"),
    "E": (5.6, "M5.6 0 H0 V10 H5.6 M0 5 H4.4"),
    "F": (5.4, "M5.4 0 H0 V10 M0 5 H4.2"),
    "G": (6.8, "M6 1.46 A3.6 5 0 1 0 6.6 6.2 V5.4 H3.8"),
    "H": (6.2, "M0 0 V10 M6.2 0 V10 M0 5 H6.2"),
    "I": (0, "M0 0 V10"),
    "J": (5, "M5 0 V6.8 A2.5 3.2 0 0 1 0 6.8"),
    "K": (6, "M0 0 V10 M6 0 L0 6.4 M2.3 4 L6 10"),
    "L": (5.2, "M0 0 V10 H5.2"),
    "M": (8, "M0 10 V0 L4 7 L8 0 V10"),
    "N": (6.4, "M0 10 V0 L6.4 10 V0"),
    "O": (7.2, "M3.6 0 A3.6 5 0 1 1 3.6 10 A3.6 5 0 1 1 3.6 0 Z"),
    "P": (5.8, "M0 10 V0 H3 A2.7 2.7 0 0 1 3 5.4 H0"),
    "Q": (7.2, "M3.6 0 A3.6 5 0 1 1 3.6 10 A3.6 5 0 1 1 3.6 0 Z M4.4 7 L7.2 10.2"),
    "R": (6, "M0 10 V0 H3.1 A2.7 2.7 0 0 1 3.1 5.4 H0 M3 5.4 L6 10"),
    "S": (6, "M5.7 1.4 C4.6 -0.3 0.3 -0.4 0.3 2.6 C0.3 5.2 5.9 4.5 5.9 7.4 C5.9 10.6 1.2 10.4 0 8.6"),
    "T": (6.8, "M0 0 H6.8 M3.4 0 V10"),
    "U": (6.2, "M0 0 V6.6 A3.1 3.4 0 0 0 6.2 6.6 V0"),
    "V": (6.8, "M0 0 L3.4 10 L6.8 0"),
    "W": (9.6, "M0 0 L2.2 10 L4.8 2.6 L7.4 10 L9.6 0"),
    "X": (6.4, "M0 0 L6.4 10 M6.4 0 L0 10"),
    "Y": (6.8, "M0 0 L3.4 5.2 L6.8 0 M3.4 5.2 V10"),
    "Z": (6, "M0 0 H6 L0 10 H6"),
    "0": (6, "M3 0 A3 5 0 1 1 3 10 A3 5 0 1 1 3 0 Z"),
    "1": (3.6, "M0 2.4 L3 0 V10"),
    "2": (6, "M0.3 2.6 A2.9 2.7 0 0 1 6 2.9 C6 5.4 0 7.2 0 10 H6"),
    "3": (6, "M0.4 1.4 C1.4 -0.2 5.8 -0.5 5.8 2.5 C5.8 4.4 3.8 4.9 2.6 4.9 C4 4.9 6.1 5.4 6.1 7.5 C6.1 10.7 1.1 10.6 0 8.6"),
    "4": (6.4, "M4.6 10 V0 L0 7 H6.4"),
    "5": (6, "M5.8 0 H1 L0.5 4.6 C2.8 3.4 6.1 3.9 6.1 7 C6.1 10.5 1.2 10.7 0 8.6"),
    "6": (6, "M5.4 0.8 C3 -0.6 0 1 0 6 C0 10.3 6 10.6 6 7 C6 3.5 1 3.6 0.1 6.4"),
    "7": (6, "M0 0 H6 L2.4 10"),
    "8": (6, "M3 4.8 C0.4 4.8 0.5 0 3 0 C5.5 0 5.6 4.8 3 4.8 C-0.2 4.8 -0.2 10 3 10 C6.2 10 6.2 4.8 3 4.8 Z"),
    "9": (6, "M0.6 9.2 C3 10.6 6 9 6 4 C6 -0.3 0 -0.6 0 3 C0 6.5 5 6.4 5.9 3.6"),
    "!": (0, "M0 0 V6.6 M0 9.6 V9.7"),
    "+": (5.6, "M0 5 H5.6 M2.8 2.2 V7.8"),
    "-": (4, "M0 5.4 H4"),
    ".": (0, "M0 9.7 V9.8"),
    "?": (5.4, "M0.2 2.4 A2.7 2.5 0 1 1 3.8 4.7 C2.8 5.3 2.7 5.9 2.7 7 M2.7 9.7 V9.8"),
}


def text_width(s, size, spacing=0.28, weight=1.0):
    k = size / 10.0
    w = 0.0
    for i, ch in enumerate(s):
        if ch == " ":
            w += 4.0
            continue
        w += GLYPHS[ch][0]
        if i < len(s) - 1:
            w += 10 * spacing + 1.4 * weight
    return w * k


def stroke_text(s, text, cx, cy, size, fill, outline=None, outline_w=None, shadow=True, weight=1.0,
                spacing=0.28, italic=0.0):
    """Draw `text` centred on (cx, cy) with cap height `size`; fill may be a gradient url."""
    k = size / 10.0
    width = text_width(text, size, spacing, weight)
    x0 = cx - width / 2.0
    y0 = cy - size / 2.0
    sw = 1.7 * weight          # stroke width in glyph units
    ow = outline_w if outline_w is not None else sw + 1.6
    parts = []
    x = 0.0
    for i, ch in enumerate(text):
        if ch == " ":
            x += 4.0
            continue
        adv, d = GLYPHS[ch]
        parts.append((x, d))
        x += adv + (10 * spacing + 1.4 * weight if i < len(text) - 1 else 0)

    skew = " skewX(%s)" % num(-italic) if italic else ""

    def layer(dx, dy, stroke, width_u, opacity=None):
        s.add('<g transform="translate(%s %s) scale(%s)%s"%s>' % (
            num(x0 + dx), num(y0 + dy), num(k), skew, ' opacity="%s"' % num(opacity) if opacity else ""))
        for px, d in parts:
            s.add('<path transform="translate(%s 0)" d="%s" fill="none" stroke="%s" stroke-width="%s" '
                  'stroke-linecap="round" stroke-linejoin="round"/>' % (num(px), d, stroke, num(width_u)))
        s.add("</g>")

    if shadow:
        layer(size * 0.03, size * 0.09, "#000000", (ow if outline else sw) + 0.2, 0.35)
    if outline:
        layer(0, 0, outline, ow)
    layer(0, 0, fill, sw)
