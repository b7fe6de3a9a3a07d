#!/usr/bin/env python3
"""Writes the art that must read at phone size on a busy board into assets/art: the paint of
painted cells, the small popsicles frozen under ice (1x1, 1x2, 2x1) and the order-bubble icons of
candy and honey. Run from the source tree:

    python3 scripts/make_small_art.py
"""
import math
import os

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "art")

def paint():
    colours = {
        'red': ('#f2283f', '#ff9aa0', '#7e0c20'),
        'green': ('#58d22c', '#d2ff9a', '#226b12'),
        'blue': ('#2894ff', '#a8e6ff', '#0d4596'),
        'orange': ('#ff8c16', '#ffd98a', '#8f4300'),
        'yellow': ('#ffd51c', '#fff7b0', '#8a6a00'),
        'purple': ('#a740f0', '#ecc0ff', '#4e1780'),
    }
    for name, (main, light, dark) in colours.items():
        svg = f'''<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
<!-- Paint on a cell ({name}). Drawn at 0.8 of a cell under the piece, so what reads is the part
     the piece leaves free: a bold puddle reaching the picture's edges, blobs at the corners, a dark
     rim against the cell and a light inner rim, bright enough to tell from across the board. -->
<defs>
<radialGradient id="puddle" cx="50%" cy="42%" r="62%"><stop offset="0" stop-color="{light}"/><stop offset="0.55" stop-color="{main}"/><stop offset="1" stop-color="{main}"/></radialGradient>
</defs>
<g stroke="{dark}" stroke-width="5" stroke-linejoin="round">
<rect x="6" y="6" width="116" height="116" rx="30" fill="url(#puddle)"/>
<circle cx="17" cy="19" r="13" fill="{main}"/>
<circle cx="111" cy="17" r="11" fill="{main}"/>
<circle cx="110" cy="110" r="14" fill="{main}"/>
<circle cx="19" cy="109" r="12" fill="{main}"/>
</g>
<rect x="6" y="6" width="116" height="116" rx="30" fill="url(#puddle)"/>
<circle cx="17" cy="19" r="10.5" fill="{main}"/>
<circle cx="111" cy="17" r="8.5" fill="{main}"/>
<circle cx="110" cy="110" r="11.5" fill="{main}"/>
<circle cx="19" cy="109" r="9.5" fill="{main}"/>
<rect x="15" y="15" width="98" height="98" rx="24" fill="none" stroke="{light}" stroke-width="4" opacity="0.9"/>
<path d="M16 46Q18 20 46 15" stroke="#ffffff" stroke-width="6" stroke-linecap="round" fill="none" opacity="0.75"/>
<circle cx="13" cy="15" r="3.5" fill="#ffffff" opacity="0.8"/>
<circle cx="106" cy="105" r="4" fill="#ffffff" opacity="0.55"/>
<circle cx="114" cy="60" r="3" fill="#ffffff" opacity="0.6"/>
</svg>
'''
        open(f'{ART}/paint_{name}.svg', 'w').write(svg)


def head_path(w, top, bottom, r_top, r_bottom, round_top):
    h = w / 2
    if round_top:  # a full round cap of radius w/2 whose centre is at top + w/2
        start = f'M{-h} {top + h:.1f}A{h} {h} 0 0 1 {h} {top + h:.1f}'
    else:
        start = (f'M{-h} {top + r_top:.1f}Q{-h} {top:.1f} {-h + r_top:.1f} {top:.1f}'
                 f'H{h - r_top:.1f}Q{h} {top:.1f} {h} {top + r_top:.1f}')
    return (start + f'V{bottom - r_bottom:.1f}Q{h} {bottom:.1f} {h - r_bottom:.1f} {bottom:.1f}'
            f'H{-h + r_bottom:.1f}Q{-h} {bottom:.1f} {-h} {bottom - r_bottom:.1f}Z')

def popsicle(name, box, translate, rotate, flavour, colours, w, top, bottom, r_top, round_top,
             stick_w, stick_top, stick_bottom, note):
    light, main, deep, outline = colours
    hp = head_path(w, top, bottom, r_top, 10, round_top)
    h = w / 2
    band_y = top + (bottom - top) * 0.52
    svg = f'''<svg xmlns="http://www.w3.org/2000/svg" width="{box[0]}" height="{box[1]}" viewBox="0 0 {box[0]} {box[1]}">
<!-- Popsicle frozen under {name} cells ({flavour} flavour). Pieces stand over it and hide its middle, so
     it is drawn as large as its shape allows ({note}), bright, with a dark rim that shows through the ice. -->
<defs>
<linearGradient id="stick" x1="0%" y1="0%" x2="100%" y2="0%"><stop offset="0" stop-color="#fff0cc"/><stop offset="1" stop-color="#d8a060"/></linearGradient>
<linearGradient id="ice" x1="0%" y1="0%" x2="100%" y2="0%"><stop offset="0" stop-color="{light}"/><stop offset="0.45" stop-color="{main}"/><stop offset="1" stop-color="{deep}"/></linearGradient>
</defs>
<g transform="translate({translate[0]} {translate[1]}) rotate({rotate})">
<rect x="{-stick_w / 2:.1f}" y="{stick_top}" width="{stick_w}" height="{stick_bottom - stick_top}" rx="{stick_w / 2:.1f}" fill="url(#stick)" stroke="#7a4418" stroke-width="4.5" stroke-linejoin="round"/>
<rect x="{-stick_w * 0.22:.1f}" y="{stick_top + 10}" width="{stick_w * 0.2:.1f}" height="{(stick_bottom - stick_top) * 0.6:.1f}" rx="{stick_w * 0.1:.1f}" fill="#ffffff" opacity="0.6"/>
<path d="{hp}" fill="url(#ice)" stroke="{outline}" stroke-width="6.5" stroke-linejoin="round"/>
<path d="M{-h + 3} {band_y:.1f}Q0 {band_y - 10:.1f} {h - 3} {band_y:.1f}V{band_y + 10:.1f}Q0 {band_y:.1f} {-h + 3} {band_y + 10:.1f}Z" fill="#ffffff" opacity="0.35"/>
<rect x="{-h + w * 0.16:.1f}" y="{top + (h if round_top else r_top) * 0.7:.1f}" width="{w * 0.13:.1f}" height="{(bottom - top) * 0.55:.1f}" rx="{w * 0.065:.1f}" fill="#ffffff" opacity="0.75"/>
<circle cx="{-h + w * 0.225:.1f}" cy="{top + (h if round_top else r_top) * 0.7 - w * 0.12:.1f}" r="{w * 0.06:.1f}" fill="#ffffff"/>
<rect x="{h - w * 0.2:.1f}" y="{top + (bottom - top) * 0.25:.1f}" width="{w * 0.07:.1f}" height="{(bottom - top) * 0.4:.1f}" rx="{w * 0.035:.1f}" fill="#ffffff" opacity="0.35"/>
</g>
</svg>
'''
    open(f'{ART}/popsicle_{name}.svg', 'w').write(svg)


def popsicles():
    strawberry = ('#ffc0cc', '#ff2a48', '#b00c2e', '#5c0414')
    orange = ('#fff6c4', '#ffb41e', '#f27c00', '#7a3600')
    lime = ('#e0ffb8', '#5ad62c', '#2a9a14', '#104a10')
    # 1x1: turned across the cell, its round cap tucked into one corner and its stick reaching the
    # opposite one.
    popsicle('1x1', (128, 128), (64, 64), 45, 'strawberry', strawberry, 54, -79, 16, 0, True,
             17, 8, 80, 'corner to corner')
    # 1x2 and 2x1: the full width of the cell, its square-cornered top at the far end.
    popsicle('1x2', (128, 256), (64, 128), 0, 'orange', orange, 110, -122, 52, 30, False,
             28, 44, 122, 'edge to edge')
    popsicle('2x1', (256, 128), (128, 64), -90, 'lime', lime, 110, -122, 52, 30, False,
             28, 44, 122, 'edge to edge')


# The candy colours: light, main, deep shade and outline.
candy = {
    'red': ('#ff9aa0', '#f2283f', '#b00c2a', '#5c0414'),
    'green': ('#d2ff9a', '#58d22c', '#2a9a14', '#104a10'),
    'blue': ('#a8e6ff', '#2894ff', '#0d5ad0', '#0a2a6a'),
    'orange': ('#ffd98a', '#ff8c16', '#d85a00', '#6a2a00'),
    'yellow': ('#fff7b0', '#ffd51c', '#e0a000', '#6a4a00'),
    'purple': ('#ecc0ff', '#a740f0', '#6a18b0', '#34085a'),
}

def spiral(cx, cy, r0, r1, turns, steps=60):
    pts = []
    for i in range(steps + 1):
        t = i / steps
        a = -math.pi / 2 + t * turns * 2 * math.pi
        r = r0 + (r1 - r0) * t
        pts.append(f'{cx + r * math.cos(a):.1f} {cy + r * math.sin(a):.1f}')
    return 'M' + ' L'.join(pts)

CX, CY, R = 58, 54, 40
STICK = '''<path d="M84 84L108 116" stroke="{o}" stroke-width="18" stroke-linecap="round"/>
<path d="M84 84L108 116" stroke="#fff6e8" stroke-width="10" stroke-linecap="round"/>
<path d="M88 92L96 86M95 102L103 96" stroke="#ff5a8a" stroke-width="4" stroke-linecap="round"/>'''

def lollipop(name, disc_fill, defs, outline, swirl_colour, note):
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
<!-- Order icon: {note}. The board's candy at a glance: a big lollipop disc with a bold white swirl
     and a dark rim, readable in the small slot of a customer's bubble. -->
<defs>{defs}</defs>
{STICK.format(o=outline)}
<circle cx="{CX}" cy="{CY}" r="{R + 4}" fill="{outline}"/>
<circle cx="{CX}" cy="{CY}" r="{R}" fill="{disc_fill}"/>
<path d="{spiral(CX, CY, 3, R - 7, 2.2)}" fill="none" stroke="{swirl_colour}" stroke-width="7.5" stroke-linecap="round" opacity="0.95"/>
<path d="M{CX - 28} {CY - 12}A30 30 0 0 1 {CX - 10} {CY - 30}" stroke="#ffffff" stroke-width="7" stroke-linecap="round" fill="none" opacity="0.8"/>
<circle cx="{CX - 30}" cy="{CY - 2}" r="3.5" fill="#ffffff" opacity="0.9"/>
</svg>
'''


def icons():
    for colour, (light, main, deep, outline) in candy.items():
        defs = (f'<radialGradient id="disc" cx="40%" cy="35%" r="70%"><stop offset="0" stop-color="{light}"/>'
                f'<stop offset="0.5" stop-color="{main}"/><stop offset="1" stop-color="{deep}"/></radialGradient>')
        open(f'{ART}/order_icon_candy_{colour}.svg', 'w').write(
            lollipop(colour, 'url(#disc)', defs, outline, '#ffffff', f'{colour} candy'))

    # Any colour: the disc in six slices of the six colours.
    slices = []
    order = ['red', 'orange', 'yellow', 'green', 'blue', 'purple']
    for i, colour in enumerate(order):
        a0 = -math.pi / 2 + i * math.pi / 3
        a1 = a0 + math.pi / 3
        x0, y0 = CX + R * math.cos(a0), CY + R * math.sin(a0)
        x1, y1 = CX + R * math.cos(a1), CY + R * math.sin(a1)
        slices.append(f'<path d="M{CX} {CY}L{x0:.1f} {y0:.1f}A{R} {R} 0 0 1 {x1:.1f} {y1:.1f}Z" fill="{candy[colour][1]}"/>')
    any_svg = lollipop('any', 'none', '', '#3a1040', '#ffffff', 'candy of any colour')
    any_svg = any_svg.replace(f'<circle cx="{CX}" cy="{CY}" r="{R}" fill="none"/>', '\n'.join(slices) +
        f'\n<circle cx="{CX}" cy="{CY}" r="{R}" fill="url(#shine)"/>')
    any_svg = any_svg.replace('<defs></defs>', '<defs><radialGradient id="shine" cx="38%" cy="30%" r="75%"><stop offset="0" stop-color="#ffffff" stop-opacity="0.55"/><stop offset="0.6" stop-color="#ffffff" stop-opacity="0"/><stop offset="1" stop-color="#000000" stop-opacity="0.18"/></radialGradient></defs>')
    open(f'{ART}/order_icon_candy_any.svg', 'w').write(any_svg)

    honey = '''<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
<!-- Order icon: honey. A glossy amber honey drop with a drip and a honeycomb cell in it, with a dark
     rim so that it reads in the small slot of a customer's bubble (and never as a yellow piece). -->
<defs>
<radialGradient id="amber" cx="38%" cy="34%" r="72%"><stop offset="0" stop-color="#ffe9a0"/><stop offset="0.45" stop-color="#ffb315"/><stop offset="1" stop-color="#d16a00"/></radialGradient>
</defs>
<path d="M64 8C64 8 22 52 22 78A42 42 0 0 0 106 78C106 52 64 8 64 8Z" fill="#5a2a00" stroke="#5a2a00" stroke-width="9" stroke-linejoin="round"/>
<path d="M64 8C64 8 22 52 22 78A42 42 0 0 0 106 78C106 52 64 8 64 8Z" fill="url(#amber)"/>
<path d="M64 62L80 71V89L64 98L48 89V71Z" fill="none" stroke="#8a4200" stroke-width="6" stroke-linejoin="round" opacity="0.75"/>
<path d="M64 62L80 71V89L64 98L48 89V71Z" fill="#ffd45a" opacity="0.55"/>
<path d="M40 66C42 52 50 40 58 30" stroke="#ffffff" stroke-width="8" stroke-linecap="round" fill="none" opacity="0.8"/>
<circle cx="38" cy="80" r="4.5" fill="#ffffff" opacity="0.85"/>
</svg>
'''
    open(f'{ART}/order_icon_honey.svg', 'w').write(honey)


def main():
    paint()
    popsicles()
    icons()


if __name__ == "__main__":
    main()
