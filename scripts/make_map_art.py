#!/usr/bin/env python3
"""Writes the home screen's and the level map's SVG art into assets/art.

The map's eight backgrounds share one layout (a winding candy road through the nine level
places of a background) and differ in palette and scenery; the level buttons come in a muted
and a bright look per game mode, plus a three-star medal. Run from the source tree:

    python3 scripts/make_map_art.py
"""
import math
import os
import random

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "art")

# One map background is 9.6 x 16 world units, drawn at 60 pixels a unit.
BG_W, BG_H, PPU = 576, 960, 60


def spot(j):
    """Where level place j (0 to 8, and beyond to reach the neighbours) sits, in pixels."""
    phase = 2 * math.pi * (j + 0.5) / 9
    x = 2.45 * math.sin(phase)
    y = -7.1 + 1.775 * j
    return BG_W / 2 + x * PPU, BG_H / 2 - y * PPU


def road_path():
    pts = [spot(j / 4) for j in range(-8, 9 * 4 + 9)]
    d = "M%.1f %.1f" % pts[0]
    for p in pts[1:]:
        d += " L%.1f %.1f" % p
    return d


def write(name, body, w, h, top=0):
    """`top` is the picture's first row: a backdrop drawn beyond its 9:16 screen starts above 0."""
    with open(os.path.join(ART, name + ".svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 %d %d %d">\n' % (w, h, top, w, h))
        f.write(body)
        f.write("</svg>\n")


# --- scenery pieces -----------------------------------------------------------------------

def lollipop_tree(x, y, s, c1, c2):
    return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#f4e3c8"/>'
            '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#d9b98f" '
            'opacity="0.6"/>'
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
            '<path d="M%.1f %.1f a%.1f %.1f 0 0 1 %.1f 0" stroke="%s" stroke-width="%.1f" '
            'fill="none" stroke-linecap="round"/>'
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffffff" opacity="0.45"/>\n'
            % (x - 3 * s, y, 6 * s, 34 * s, 3 * s, x + 0.5 * s, y, 2.5 * s, 34 * s, 1.2 * s,
               x, y - 4 * s, 20 * s, c1,
               x - 12 * s, y - 4 * s, 12 * s, 12 * s, 24 * s, c2, 5 * s,
               x - 7 * s, y - 13 * s, 5 * s))


def bush(x, y, s, c1, c2):
    out = ""
    for dx, dy, r in ((-14, 2, 14), (0, -6, 17), (15, 2, 13)):
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (x + dx * s, y + dy * s,
                                                                     r * s, c1)
    out += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" opacity="0.55"/>' % (
        x - 3 * s, y - 12 * s, 9 * s, 5 * s, c2)
    for dx, dy in ((-10, -2), (6, -10), (14, 4)):
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ff5a7a"/>' % (x + dx * s, y + dy * s,
                                                                          2.6 * s)
    return out + "\n"


def candy_cane(x, y, s):
    return ('<path d="M%.1f %.1f L%.1f %.1f a%.1f %.1f 0 0 1 %.1f 0" stroke="#ffffff" '
            'stroke-width="%.1f" fill="none" stroke-linecap="round"/>'
            '<path d="M%.1f %.1f L%.1f %.1f a%.1f %.1f 0 0 1 %.1f 0" stroke="#ff4d6d" '
            'stroke-width="%.1f" fill="none" stroke-linecap="butt" stroke-dasharray="%.1f %.1f"/>\n'
            % (x, y, x, y - 40 * s, 10 * s, 10 * s, 20 * s, 8 * s,
               x, y, x, y - 40 * s, 10 * s, 10 * s, 20 * s, 8 * s, 6 * s, 6 * s))


def cloud(x, y, s, opacity=0.85):
    out = '<g opacity="%.2f">' % opacity
    for dx, dy, r in ((-24, 4, 16), (-6, -8, 22), (16, -2, 18), (32, 6, 12)):
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffffff"/>' % (x + dx * s, y + dy * s,
                                                                          r * s)
    out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#ffffff"/>' % (
        x - 34 * s, y + 2 * s, 74 * s, 16 * s, 8 * s)
    return out + "</g>\n"


def mushroom(x, y, s, cap):
    return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#fff3de"/>'
            '<path d="M%.1f %.1f a%.1f %.1f 0 0 1 %.1f 0 Z" fill="%s"/>'
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffffff"/>'
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffffff"/>\n'
            % (x - 6 * s, y - 14 * s, 12 * s, 16 * s, 5 * s,
               x - 18 * s, y - 12 * s, 18 * s, 15 * s, 36 * s, cap,
               x - 7 * s, y - 20 * s, 3.5 * s, x + 6 * s, y - 17 * s, 2.8 * s))


def flower(x, y, s, c):
    out = ""
    for k in range(5):
        a = 2 * math.pi * k / 5
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (
            x + 6 * s * math.cos(a), y + 6 * s * math.sin(a), 4.5 * s, c)
    return out + '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffe066"/>\n' % (x, y, 3.5 * s)


def fruit(x, y, s, kind):
    if kind == "strawberry":
        return ('<path d="M%.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f C%.1f %.1f %.1f %.1f %.1f '
                '%.1f Z" fill="#ff3d5a"/>'
                '<path d="M%.1f %.1f l%.1f %.1f l%.1f %.1f l%.1f %.1f l%.1f %.1f Z" '
                'fill="#3fbf4a"/>\n'
                % (x, y + 16 * s, x - 22 * s, y, x - 14 * s, y - 16 * s, x, y - 12 * s,
                   x + 14 * s, y - 16 * s, x + 22 * s, y, x, y + 16 * s,
                   x - 10 * s, y - 13 * s, 10 * s, -8 * s, 10 * s, 8 * s, -4 * s, 3 * s,
                   -12 * s, 0))
    if kind == "orange":
        return ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ff9d1c"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffd27a" opacity="0.7"/>'
                '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#46b83a"/>\n'
                % (x, y, 15 * s, x - 5 * s, y - 5 * s, 4 * s, x + 6 * s, y - 15 * s, 7 * s,
                   3.5 * s))
    if kind == "grape":
        out = ""
        for dx, dy in ((-8, -8), (8, -8), (0, -8), (-4, 2), (4, 2), (0, 11)):
            out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#9a4dff"/>' % (x + dx * s,
                                                                             y + dy * s, 6 * s)
        return out + '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffffff" opacity="0.4"/>\n' % (
            x - 10 * s, y - 11 * s, 2 * s)
    if kind == "lemon":
        return ('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#ffe03a"/>'
                '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#fff4a8" opacity="0.8"/>\n'
                % (x, y, 18 * s, 12 * s, x - 5 * s, y - 4 * s, 6 * s, 3 * s))
    return ""


def gloss_circle(cx, cy, r):
    return ('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="url(#gloss)"/>\n'
            % (cx, cy - r * 0.45, r * 0.72, r * 0.42))


# --- map backgrounds ----------------------------------------------------------------------

SEAM = "#fff4dc"

THEMES = {
    # name: sky top, sky bottom, ground, ground dark, road, road edge, scenery
    "map_bg_bottom": ("#c8f2a6", "#6fcf5a", "#7fd35f", "#4ea845", "#fff1cf", "#e8b27a",
                      "meadow"),
    "map_bg_1": ("#ffd6e6", "#ff9fc4", "#ffb3cf", "#e77aa5", "#fff6e8", "#ef9ab8",
                 "strawberry"),
    "map_bg_2": ("#ffe7b8", "#ffc46b", "#ffcf7a", "#eba347", "#fffaf0", "#e6a25a", "orange"),
    "map_bg_3": ("#cdeeff", "#7fcaf5", "#8fd6ff", "#55a9e0", "#f4fbff", "#8cc2ea", "lake"),
    "map_bg_4": ("#fff7c4", "#ffe57a", "#ffe98f", "#e9c24c", "#fffdf2", "#e2c06a", "lemon"),
    "map_bg_5": ("#ead9ff", "#c39cf5", "#caa8f7", "#9a70d9", "#fbf6ff", "#b394e0", "grape"),
    "map_bg_6": ("#f6dcc4", "#d9a274", "#dfae84", "#b57a4e", "#fff2df", "#c08a5c", "caramel"),
    "map_bg_7": ("#d8fff4", "#8ee8cf", "#9eefd8", "#5cc4a6", "#f3fffb", "#7fd6bd", "mint"),
}


def map_background(name, theme):
    sky1, sky2, ground, ground2, road, edge, scenery = theme
    rnd = random.Random(name)
    out = ['<defs>\n'
           '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="%d" gradientUnits="userSpaceOnUse">'
           '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
           '</linearGradient>\n'
           '<radialGradient id="spot" cx="50%%" cy="50%%" r="50%%">'
           '<stop offset="0" stop-color="#ffffff" stop-opacity="0.5"/>'
           '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>\n'
           # Every background fades into the same cream at its top and bottom, so any two
           # of them meet without a seam.
           '<linearGradient id="seamTop" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s" '
           'stop-opacity="0"/></linearGradient>\n'
           '<linearGradient id="seamBottom" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="%s" stop-opacity="0"/><stop offset="1" '
           'stop-color="%s"/></linearGradient>\n'
           '</defs>\n' % (BG_H, sky1, sky2, SEAM, SEAM, SEAM, SEAM),
           '<rect width="%d" height="%d" fill="url(#sky)"/>\n' % (BG_W, BG_H)]
    # Rolling hills in two shades, tiling top to bottom.
    for band in range(4):
        y0 = band * BG_H / 4 + 40
        c = ground if band % 2 == 0 else ground2
        left = band % 2 == 0
        if left:
            d = "M0 %.0f C120 %.0f 200 %.0f 260 %.0f C200 %.0f 90 %.0f 0 %.0f Z" % (
                y0, y0 - 30, y0 + 40, y0 + 110, y0 + 190, y0 + 230, y0 + 210)
        else:
            d = "M%d %.0f C%d %.0f %d %.0f %d %.0f C%d %.0f %d %.0f %d %.0f Z" % (
                BG_W, y0, BG_W - 120, y0 - 30, BG_W - 200, y0 + 40, BG_W - 260, y0 + 110,
                BG_W - 200, y0 + 190, BG_W - 90, y0 + 230, BG_W, y0 + 210)
        out.append('<path d="%s" fill="%s" opacity="0.55"/>\n' % (d, c))
    # Soft light spots.
    for _ in range(5):
        x, y, r = rnd.uniform(40, BG_W - 40), rnd.uniform(40, BG_H - 40), rnd.uniform(40, 90)
        out.append('<circle cx="%.0f" cy="%.0f" r="%.0f" fill="url(#spot)"/>\n' % (x, y, r))
    # Specks of sugar.
    for _ in range(36):
        x, y = rnd.uniform(0, BG_W), rnd.uniform(0, BG_H)
        out.append('<circle cx="%.0f" cy="%.0f" r="%.1f" fill="#ffffff" opacity="%.2f"/>' % (
            x, y, rnd.uniform(1.5, 3.5), rnd.uniform(0.25, 0.6)))
    out.append("\n")
    if scenery == "lake":
        out.append('<path d="M-10 560 C120 520 220 600 330 560 C420 530 520 560 590 540 L590 700 '
                   'C480 720 400 680 300 710 C190 740 90 700 -10 720 Z" fill="#5fb6f0" '
                   'opacity="0.8"/>\n<path d="M40 600 C90 590 130 596 170 590" stroke="#ffffff" '
                   'stroke-width="5" stroke-linecap="round" fill="none" opacity="0.6"/>\n'
                   '<path d="M360 650 C400 640 440 646 480 640" stroke="#ffffff" stroke-width="5" '
                   'stroke-linecap="round" fill="none" opacity="0.6"/>\n')
    if scenery == "caramel":
        out.append('<path d="M-10 300 C100 280 180 330 290 300 C400 270 480 320 590 300 L590 330 '
                   'C480 350 400 310 290 335 C180 360 100 310 -10 330 Z" fill="#9a5a2e" '
                   'opacity="0.55"/>\n')
    out.append('<rect x="0" y="0" width="%d" height="90" fill="url(#seamTop)"/>\n' % BG_W)
    if name != "map_bg_bottom":  # nothing lies below the bottom one
        out.append('<rect x="0" y="%d" width="%d" height="90" fill="url(#seamBottom)"/>\n'
                   % (BG_H - 90, BG_W))
    # The road: an edge, the road, and a dashed line of sprinkles down its middle.
    path = road_path()
    out.append('<path d="%s" stroke="%s" stroke-width="62" fill="none" stroke-linecap="round" '
               'stroke-linejoin="round" opacity="0.9"/>\n' % (path, edge))
    out.append('<path d="%s" stroke="%s" stroke-width="50" fill="none" stroke-linecap="round" '
               'stroke-linejoin="round"/>\n' % (path, road))
    out.append('<path d="%s" stroke="%s" stroke-width="5" fill="none" stroke-linecap="round" '
               'stroke-dasharray="2 16" opacity="0.8"/>\n' % (path, edge))

    # Scenery beside the road, away from the level places.
    places = [spot(j) for j in range(-1, 10)]

    def clear_of_road(x, y, margin):
        for j in range(-4, 40):
            px, py = spot(j / 4)
            if (px - x) ** 2 + (py - y) ** 2 < margin ** 2:
                return False
        return True

    picks = []
    for _ in range(200):
        x, y = rnd.uniform(30, BG_W - 30), rnd.uniform(40, BG_H - 20)
        if clear_of_road(x, y, 78) and all((x - a) ** 2 + (y - b) ** 2 > 70 ** 2
                                           for a, b in picks):
            picks.append((x, y))
        if len(picks) >= 14:
            break
    picks.sort(key=lambda p: p[1])
    palette = {
        "meadow": (("tree", "#ff6f91", "#ffffff"), ("bush", "#4cb84a", "#a6f08a"),
                   ("flower", "#ffffff"), ("mushroom", "#ff4d5a")),
        "strawberry": (("fruit", "strawberry"), ("tree", "#ff4d6d", "#ffd0dc"),
                       ("flower", "#ffffff"), ("cane",)),
        "orange": (("fruit", "orange"), ("tree", "#ff9d1c", "#fff0c0"),
                   ("bush", "#59b84a", "#b6f09a"), ("flower", "#ff6f3c")),
        "lake": (("cloud",), ("bush", "#3a9ad9", "#b8e6ff"), ("flower", "#ffffff"),
                 ("tree", "#5fc8ff", "#ffffff")),
        "lemon": (("fruit", "lemon"), ("tree", "#ffd21f", "#ffffff"), ("cane",),
                  ("flower", "#ff9fc4")),
        "grape": (("fruit", "grape"), ("tree", "#b06cff", "#f0e0ff"),
                  ("mushroom", "#9a4dff"), ("flower", "#ffffff")),
        "caramel": (("mushroom", "#c0622e"), ("tree", "#8a4a24", "#ffd9a8"), ("cane",),
                    ("bush", "#a06a3c", "#f0c89a")),
        "mint": (("tree", "#34c9a0", "#ffffff"), ("cloud",), ("flower", "#ffffff"),
                 ("bush", "#3fbf9a", "#c8fff0")),
    }[scenery]
    for i, (x, y) in enumerate(picks):
        kind = palette[i % len(palette)]
        s = rnd.uniform(0.9, 1.3)
        if kind[0] == "tree":
            out.append(lollipop_tree(x, y, s, kind[1], kind[2]))
        elif kind[0] == "bush":
            out.append(bush(x, y, s, kind[1], kind[2]))
        elif kind[0] == "flower":
            out.append(flower(x, y, s * 1.2, kind[1]))
        elif kind[0] == "mushroom":
            out.append(mushroom(x, y, s, kind[1]))
        elif kind[0] == "cane":
            out.append(candy_cane(x, y, s))
        elif kind[0] == "fruit":
            out.append(fruit(x, y, s * 1.2, kind[1]))
        elif kind[0] == "cloud":
            out.append(cloud(x, y, s * 0.8))
    # A soft round pad under every level place, so the buttons sit on the road.
    for x, y in places:
        out.append('<ellipse cx="%.1f" cy="%.1f" rx="52" ry="20" fill="#000000" opacity="0.10"/>'
                   % (x, y + 40))
    out.append("\n")
    write(name, "".join(out), BG_W, BG_H)


# --- level buttons ------------------------------------------------------------------------

MODES = {
    # icon name: bright colour, light, dark
    "order": ("#ff9a2e", "#ffd9a0", "#b85a00"),
    "boss": ("#a05cff", "#e0c8ff", "#5a22b0"),
    "juice": ("#3ec46a", "#bff5c8", "#1a7a3a"),
    "popsicle": ("#3aa8ff", "#c4e8ff", "#1660b0"),
}


def emblem(mode, cx, cy, r, muted):
    """The mode's little sign in a round badge at the button's foot."""
    bright, light, dark = MODES[mode]
    ring = "#b9aec4" if muted else "#ffffff"
    fill = "#d9d0e2" if muted else bright
    ink = "#8f839c" if muted else "#ffffff"
    out = ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
           '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (cx, cy, r + 4, ring, cx, cy, r,
                                                                 fill))
    s = r / 26
    if mode == "order":  # a glass of juice with a straw
        out += ('<path d="M%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f Z" fill="%s"/>'
                '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" '
                'transform="rotate(18 %.1f %.1f)"/>'
                % (cx - 11 * s, cy - 12 * s, cx + 11 * s, cy - 12 * s, cx + 8 * s, cy + 14 * s,
                   cx - 8 * s, cy + 14 * s, ink, cx + 2 * s, cy - 24 * s, 3.5 * s, 16 * s, ink,
                   cx, cy - 12 * s))
    elif mode == "boss":  # a grumpy round face
        out += ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
                '<path d="M%.1f %.1f Q%.1f %.1f %.1f %.1f" stroke="%s" stroke-width="%.1f" '
                'fill="none" stroke-linecap="round"/>'
                '<path d="M%.1f %.1f L%.1f %.1f M%.1f %.1f L%.1f %.1f" stroke="%s" '
                'stroke-width="%.1f" stroke-linecap="round"/>'
                % (cx, cy + 2 * s, 14 * s, ink, cx - 5 * s, cy, 2.8 * s, fill, cx + 5 * s, cy,
                   2.8 * s, fill, cx - 6 * s, cy + 9 * s, cx, cy + 5 * s, cx + 6 * s,
                   cy + 9 * s, fill, 2.4 * s, cx - 9 * s, cy - 7 * s, cx - 3 * s, cy - 4 * s,
                   cx + 9 * s, cy - 7 * s, cx + 3 * s, cy - 4 * s, fill, 2.4 * s))
    elif mode == "juice":  # a cracker with holes
        out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s"/>'
                % (cx - 13 * s, cy - 13 * s, 26 * s, 26 * s, 4 * s, ink))
        for dx in (-6, 6):
            for dy in (-6, 6):
                out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (
                    cx + dx * s, cy + dy * s, 2.6 * s, fill)
    elif mode == "popsicle":  # an ice lolly on its stick
        out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s"/>'
                '<path d="M%.1f %.1f v%.1f a%.1f %.1f 0 0 1 %.1f 0 v%.1f Z" fill="%s"/>'
                % (cx - 2.5 * s, cy + 4 * s, 5 * s, 14 * s, 2.5 * s, ink,
                   cx - 10 * s, cy + 6 * s, -14 * s, 10 * s, 10 * s, 20 * s, 14 * s, ink))
    return out + "\n"


def level_button(name, mode, look):
    """look: 'icon' (muted, not yet won), 'played' (bright) or 'medal' (gold, three stars)."""
    bright, light, dark = MODES[mode]
    if look == "icon":
        top, mid, bottom, rim = "#f4eef8", "#d8cfe2", "#b3a6c2", "#8c7f9c"
    else:
        top, mid, bottom, rim = light, bright, dark, dark
    defs = ('<defs>'
            '<radialGradient id="body" cx="40%%" cy="32%%" r="75%%">'
            '<stop offset="0" stop-color="%s"/><stop offset="0.55" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></radialGradient>'
            '<linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.85"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient>'
            '<linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#fff6b0"/><stop offset="0.5" stop-color="#ffc81f"/>'
            '<stop offset="1" stop-color="#d98a00"/></linearGradient>'
            '</defs>\n' % (top, mid, bottom))
    cx, cy, r = 80, 76, 58
    out = [defs, '<ellipse cx="80" cy="146" rx="52" ry="9" fill="#000000" opacity="0.18"/>\n']
    if look == "medal":
        # Ribbon tails behind a gold rim.
        out.append('<path d="M48 112 L34 156 L52 148 L60 162 L72 120 Z" fill="%s"/>'
                   '<path d="M112 112 L126 156 L108 148 L100 162 L88 120 Z" fill="%s"/>\n'
                   % (bright, bright))
        out.append('<circle cx="%d" cy="%d" r="%d" fill="#9a5a00"/>' % (cx, cy, r + 12))
        out.append('<circle cx="%d" cy="%d" r="%d" fill="url(#gold)"/>' % (cx, cy, r + 9))
        for k in range(16):
            a = 2 * math.pi * k / 16
            out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="#fff3a0" opacity="0.9"/>' % (
                cx + (r + 4) * math.cos(a), cy + (r + 4) * math.sin(a)))
        out.append("\n")
    out.append('<circle cx="%d" cy="%d" r="%d" fill="%s"/>' % (cx, cy, r + 3, rim))
    out.append('<circle cx="%d" cy="%d" r="%d" fill="url(#body)"/>\n' % (cx, cy, r))
    out.append(gloss_circle(cx, cy, r))
    out.append('<circle cx="%d" cy="%d" r="5" fill="#ffffff" opacity="0.9"/>\n' % (cx - 30,
                                                                                    cy - 30))
    out.append(emblem(mode, 124, 120, 20, look == "icon"))
    write(name, "".join(out), 160, 160)


def mode_picture(mode):
    """The popup's large picture of a mode: its sign on a glossy disc."""
    defs = ('<defs><linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.8"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient></defs>\n')
    body = '<ellipse cx="80" cy="150" rx="50" ry="8" fill="#000000" opacity="0.18"/>\n'
    body += emblem(mode, 80, 78, 62, False)
    body += gloss_circle(80, 78, 62)
    write("map_mode_" + mode, defs + body, 160, 160)


def next_glow():
    write("map_next_glow",
          '<defs><radialGradient id="g" cx="50%" cy="50%" r="50%">'
          '<stop offset="0" stop-color="#fff7b0" stop-opacity="1"/>'
          '<stop offset="0.45" stop-color="#ffe066" stop-opacity="0.75"/>'
          '<stop offset="1" stop-color="#ffb31f" stop-opacity="0"/></radialGradient></defs>\n'
          '<circle cx="128" cy="128" r="128" fill="url(#g)"/>\n', 256, 256)


def next_marker():
    # A candy heart pin pointing down at the next level.
    write("map_next_marker",
          '<defs><radialGradient id="g" cx="38%" cy="30%" r="75%">'
          '<stop offset="0" stop-color="#ffd0de"/><stop offset="0.5" stop-color="#ff4d7d"/>'
          '<stop offset="1" stop-color="#c0144a"/></radialGradient>'
          '<linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">'
          '<stop offset="0" stop-color="#ffffff" stop-opacity="0.9"/>'
          '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient></defs>\n'
          '<path d="M64 134 C40 104 8 84 8 52 C8 26 28 10 48 10 C56 10 62 14 64 20 C66 14 72 10 '
          '80 10 C100 10 120 26 120 52 C120 84 88 104 64 134 Z" fill="#7a0a2e"/>\n'
          '<path d="M64 126 C42 100 14 82 14 53 C14 30 31 16 48 16 C56 16 61 20 64 27 C67 20 72 '
          '16 80 16 C97 16 114 30 114 53 C114 82 86 100 64 126 Z" fill="url(#g)"/>\n'
          '<ellipse cx="46" cy="38" rx="20" ry="12" fill="url(#gloss)" '
          'transform="rotate(-25 46 38)"/>\n', 128, 144)


def path_dot():
    write("map_path_dot",
          '<defs><radialGradient id="g" cx="40%" cy="35%" r="70%">'
          '<stop offset="0" stop-color="#ffffff"/><stop offset="0.6" stop-color="#ffe3ef"/>'
          '<stop offset="1" stop-color="#f0a8c6"/></radialGradient></defs>\n'
          '<ellipse cx="32" cy="34" rx="28" ry="22" fill="#c56a92" opacity="0.5"/>\n'
          '<ellipse cx="32" cy="30" rx="27" ry="21" fill="url(#g)"/>\n', 64, 56)


def goal_sign():
    write("map_goal",
          '<defs><linearGradient id="wood" x1="0" y1="0" x2="0" y2="1">'
          '<stop offset="0" stop-color="#ffe0b0"/><stop offset="1" stop-color="#e6a866"/>'
          '</linearGradient></defs>\n'
          '<rect x="136" y="120" width="18" height="76" rx="6" fill="#a8642e"/>\n'
          '<rect x="146" y="120" width="18" height="76" rx="6" fill="#8a4a1e"/>\n'
          '<rect x="14" y="18" width="272" height="116" rx="26" fill="#8a4a1e"/>\n'
          '<rect x="22" y="24" width="256" height="102" rx="22" fill="url(#wood)"/>\n'
          '<rect x="36" y="32" width="228" height="18" rx="9" fill="#ffffff" opacity="0.35"/>\n'
          '<circle cx="40" cy="112" r="5" fill="#a8642e"/><circle cx="260" cy="112" r="5" '
          'fill="#a8642e"/>\n', 300, 200)


def play_button():
    write("button_play",
          '<defs>'
          '<linearGradient id="g1" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" '
          'stop-color="#c4f79a"/><stop offset="0.5" stop-color="#58d22c"/><stop offset="1" '
          'stop-color="#2a9a14"/></linearGradient>'
          '<linearGradient id="g2" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" '
          'stop-color="#ffffff" stop-opacity="0.85"/><stop offset="1" stop-color="#ffffff" '
          'stop-opacity="0"/></linearGradient>'
          '<linearGradient id="g3" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" '
          'stop-color="#ffffff"/><stop offset="1" stop-color="#c4f79a"/></linearGradient>'
          '</defs>\n'
          '<rect x="10" y="16" width="300" height="104" rx="50" fill="#4a1a40" opacity="0.3"/>\n'
          '<rect x="4" y="4" width="312" height="110" rx="54" fill="#145a14"/>\n'
          '<rect x="10" y="9" width="300" height="100" rx="48" fill="url(#g1)"/>\n'
          '<rect x="20" y="72" width="280" height="26" rx="13" fill="#2a9a14" opacity="0.35"/>\n'
          '<rect x="34" y="14" width="252" height="34" rx="17" fill="url(#g2)"/>\n'
          '<circle cx="40" cy="34" r="5" fill="#ffffff" opacity="0.9"/>\n'
          '<polygon points="56 36 56 84 96 60" fill="#145a14" stroke="#145a14" stroke-width="10" '
          'stroke-linejoin="round"/>\n'
          '<polygon points="56 36 56 84 96 60" fill="url(#g3)"/>\n', 320, 124)


def home_background():
    rnd = random.Random("home")
    # A 9:16 screen shows rows 0-960; the sky goes on above and the ground below, so that the
    # picture reaches the edges of screens up to 9:21 (150 more rows at each end).
    out = ['<!-- A 9:16 screen shows the middle 960 rows; the sky above and the ground below '
           'reach the edges of screens up to 9:21. -->\n'
           '<defs>\n'
           '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="960" gradientUnits="userSpaceOnUse">'
           '<stop offset="0" stop-color="#ffe9a8"/><stop offset="0.35" stop-color="#ffb3c8"/>'
           '<stop offset="0.75" stop-color="#ff7fa8"/><stop offset="1" stop-color="#e0508a"/>'
           '</linearGradient>\n'
           '<radialGradient id="glow" cx="270" cy="330" r="420" gradientUnits="userSpaceOnUse">'
           '<stop offset="0" stop-color="#fffbe6" stop-opacity="0.8"/>'
           '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>\n'
           '<linearGradient id="hill1" x1="0" y1="660" x2="0" y2="960" '
           'gradientUnits="userSpaceOnUse"><stop offset="0" '
           'stop-color="#9be37a"/><stop offset="1" stop-color="#4fb04a"/></linearGradient>\n'
           '<linearGradient id="hill2" x1="0" y1="765" x2="0" y2="960" '
           'gradientUnits="userSpaceOnUse"><stop offset="0" '
           'stop-color="#7fd35f"/><stop offset="1" stop-color="#3a9a3e"/></linearGradient>\n'
           '</defs>\n',
           '<rect y="-150" width="540" height="1260" fill="url(#sky)"/>\n',
           '<rect y="-150" width="540" height="1260" fill="url(#glow)"/>\n']
    out.append(cloud(90, 110, 1.1, 0.7))
    out.append(cloud(450, 190, 0.9, 0.6))
    out.append(cloud(380, 60, 0.7, 0.5))
    for _ in range(40):
        out.append('<circle cx="%.0f" cy="%.0f" r="%.1f" fill="#ffffff" opacity="%.2f"/>' % (
            rnd.uniform(0, 540), rnd.uniform(0, 640), rnd.uniform(1.5, 4), rnd.uniform(0.2, 0.6)))
    out.append("\n")
    out.append('<path d="M-10 700 C90 640 200 680 280 720 C360 680 460 630 550 680 L550 1110 '
               'L-10 1110 Z" fill="url(#hill1)"/>\n')
    out.append('<path d="M-10 790 C110 750 220 800 320 790 C420 780 480 760 550 770 L550 1110 '
               'L-10 1110 Z" fill="url(#hill2)"/>\n')
    out.append(lollipop_tree(60, 700, 1.5, "#ff6f91", "#ffffff"))
    out.append(lollipop_tree(480, 690, 1.4, "#ffb31f", "#fff6d0"))
    out.append(candy_cane(130, 820, 1.2))
    out.append(candy_cane(420, 830, 1.1))
    out.append(bush(250, 860, 1.4, "#4cb84a", "#a6f08a"))
    for x, y, c in ((40, 880, "#ffffff"), (190, 900, "#ffe066"), (350, 880, "#ffffff"),
                    (500, 900, "#ff9fc4")):
        out.append(flower(x, y, 1.4, c))
    write("home_bg", "".join(out), 540, 1260, top=-150)


def main():
    for name, theme in THEMES.items():
        map_background(name, theme)
    for mode in MODES:
        level_button("map_icon_" + mode, mode, "icon")
        level_button("map_played_" + mode, mode, "played")
        level_button("map_medal_" + mode, mode, "medal")
        mode_picture(mode)
    next_glow()
    next_marker()
    path_dot()
    goal_sign()
    play_button()
    home_background()


if __name__ == "__main__":
    main()
