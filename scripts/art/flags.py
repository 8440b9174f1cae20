"""Country flags ("Flags/<code>", 96x64) and the country list the profile's country dialog reads
(assets/data/country.json: Id, Name, ShortName, FlagName). The flags are simplified stripe
designs in each country's colours, drawn in the same rounded frame as "Flags/default_country"."""
import json
import os

import svglib as L

# (Id, Name, ShortName, layout, colours[, emblem colour]): layout "h" = horizontal stripes,
# "v" = vertical stripes, "hc"/"vc" = the same with a disc in the middle.
COUNTRIES = [
    ("1", "India", "IN", "hc", ["#FF9933", "#FFFFFF", "#138808"], "#000080"),
    ("2", "Afghanistan", "AF", "v", ["#000000", "#D32011", "#007A36"]),
    ("3", "Argentina", "AR", "hc", ["#74ACDF", "#FFFFFF", "#74ACDF"], "#F6B40E"),
    ("4", "Australia", "AU", "h", ["#012169", "#012169"]),
    ("5", "Austria", "AT", "h", ["#ED2939", "#FFFFFF", "#ED2939"]),
    ("6", "Bangladesh", "BD", "hc", ["#006A4E"], "#F42A41"),
    ("7", "Belgium", "BE", "v", ["#000000", "#FDDA24", "#EF3340"]),
    ("8", "Bhutan", "BT", "h", ["#FFD520", "#FF4E12"]),
    ("9", "Brazil", "BR", "hc", ["#009C3B"], "#FFDF00"),
    ("10", "Canada", "CA", "vc", ["#FF0000", "#FFFFFF", "#FF0000"], "#FF0000"),
    ("11", "China", "CN", "h", ["#DE2910"]),
    ("12", "Colombia", "CO", "h", ["#FCD116", "#FCD116", "#003893", "#CE1126"]),
    ("13", "Egypt", "EG", "h", ["#CE1126", "#FFFFFF", "#000000"]),
    ("14", "France", "FR", "v", ["#0055A4", "#FFFFFF", "#EF4135"]),
    ("15", "Germany", "DE", "h", ["#000000", "#DD0000", "#FFCE00"]),
    ("16", "Ghana", "GH", "h", ["#CE1126", "#FCD116", "#006B3F"]),
    ("17", "Indonesia", "ID", "h", ["#FF0000", "#FFFFFF"]),
    ("18", "Ireland", "IE", "v", ["#169B62", "#FFFFFF", "#FF883E"]),
    ("19", "Italy", "IT", "v", ["#009246", "#FFFFFF", "#CE2B37"]),
    ("20", "Japan", "JP", "hc", ["#FFFFFF"], "#BC002D"),
    ("21", "Kenya", "KE", "h", ["#000000", "#BB0000", "#006600"]),
    ("22", "Malaysia", "MY", "h", ["#CC0001", "#FFFFFF", "#CC0001", "#FFFFFF"]),
    ("23", "Maldives", "MV", "hc", ["#D21034"], "#007E3A"),
    ("24", "Mauritius", "MU", "h", ["#EA2839", "#1A206D", "#FFD500", "#00A551"]),
    ("25", "Mexico", "MX", "vc", ["#006847", "#FFFFFF", "#CE1126"], "#8C5A2B"),
    ("26", "Nepal", "NP", "h", ["#DC143C", "#003893"]),
    ("27", "Netherlands", "NL", "h", ["#AE1C28", "#FFFFFF", "#21468B"]),
    ("28", "Nigeria", "NG", "v", ["#008751", "#FFFFFF", "#008751"]),
    ("29", "Oman", "OM", "h", ["#FFFFFF", "#DB161B", "#008000"]),
    ("30", "Pakistan", "PK", "vc", ["#FFFFFF", "#01411C", "#01411C"], "#FFFFFF"),
    ("31", "Peru", "PE", "v", ["#D91023", "#FFFFFF", "#D91023"]),
    ("32", "Poland", "PL", "h", ["#FFFFFF", "#DC143C"]),
    ("33", "Qatar", "QA", "v", ["#FFFFFF", "#8A1538", "#8A1538"]),
    ("34", "Russia", "RU", "h", ["#FFFFFF", "#0039A6", "#D52B1E"]),
    ("35", "Saudi Arabia", "SA", "hc", ["#006C35"], "#FFFFFF"),
    ("36", "Singapore", "SG", "h", ["#EF3340", "#FFFFFF"]),
    ("37", "South Africa", "ZA", "h", ["#E03C31", "#007749", "#001489"]),
    ("38", "Spain", "ES", "h", ["#AA151B", "#F1BF00", "#F1BF00", "#AA151B"]),
    ("39", "Sri Lanka", "LK", "v", ["#FFBE29", "#8D153A", "#8D153A", "#8D153A"]),
    ("40", "Sweden", "SE", "hc", ["#006AA7"], "#FECC02"),
    ("41", "Thailand", "TH", "h", ["#A51931", "#F4F5F8", "#2D2A4A", "#2D2A4A", "#F4F5F8", "#A51931"]),
    ("42", "Turkey", "TR", "hc", ["#E30A17"], "#FFFFFF"),
    ("43", "Uganda", "UG", "h", ["#000000", "#FCDC04", "#D90000", "#000000", "#FCDC04", "#D90000"]),
    ("44", "Ukraine", "UA", "h", ["#0057B7", "#FFD700"]),
    ("45", "United Arab Emirates", "AE", "h", ["#00732F", "#FFFFFF", "#000000"]),
    ("46", "United Kingdom", "GB", "hc", ["#012169", "#C8102E", "#012169"], "#FFFFFF"),
    ("47", "United States", "US", "h", ["#B22234", "#FFFFFF", "#B22234", "#FFFFFF", "#B22234", "#FFFFFF", "#B22234"]),
    ("48", "Vietnam", "VN", "hc", ["#DA251D"], "#FFFF00"),
    ("49", "Yemen", "YE", "h", ["#CE1126", "#FFFFFF", "#000000"]),
    ("50", "Zimbabwe", "ZW", "h", ["#006400", "#FFD200", "#D40000", "#000000", "#D40000", "#FFD200", "#006400"]),
]


def flag(layout, colours, emblem=None):
    s = L.Svg(96, 64)
    clip = s._id("c")
    s.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (clip, L.rrect_path(2, 2, 92, 60, 8)))
    parts = []
    n = len(colours)
    for i, c in enumerate(colours):
        if layout.startswith("h"):
            parts.append('<rect x="2" y="%s" width="92" height="%s" fill="%s"/>'
                         % (L.num(2 + 60 * i / n), L.num(60 / n + 0.5), c))
        else:
            parts.append('<rect x="%s" y="2" width="%s" height="60" fill="%s"/>'
                         % (L.num(2 + 92 * i / n), L.num(92 / n + 0.5), c))
    if layout.endswith("c") and emblem:
        parts.append('<circle cx="48" cy="32" r="11" fill="%s"/>' % emblem)
    s.body.append('<g clip-path="url(#%s)">%s</g>' % (clip, "".join(parts)))
    s.path(L.rrect_path(2, 2, 92, 60, 8), fill="none", stroke="#2A3A7A", stroke_width=2.5)
    return s


def main(pictures):
    out = os.path.join(pictures, "Flags")
    os.makedirs(out, exist_ok=True)
    records = []
    for row in COUNTRIES:
        cid, name, short, layout, colours = row[:5]
        emblem = row[5] if len(row) > 5 else None
        code = short.lower()
        flag(layout, colours, emblem).save(os.path.join(out, code + ".svg"))
        records.append({"Id": cid, "Name": name, "ShortName": short, "FlagName": code + ".png"})
    data = os.path.join(os.path.dirname(pictures), "data")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "country.json"), "w") as f:
        json.dump(records, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main(os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "assets",
                      "pictures"))
