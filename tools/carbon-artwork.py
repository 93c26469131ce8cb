#!/usr/bin/python3
"""Draws the artwork of the carbon theme ("Metallic") and its contact sheet:

  tools/carbon-artwork.py            writes themes/carbon/art/ and docs/carbon-theme.png
  tools/carbon-artwork.py --check    draws everything into a temporary folder and
                                     compares it byte for byte with the committed files

Skins are worked out pixel by pixel from the theme's own colours (a muted,
brushed-metal marine look, one set per light variant), the icons are drawn with
Pillow, and the glyph atlases are rasterised by FreeType (through Pillow) from
DejaVu Sans of Debian's fonts-dejavu-core, whose licence is copied beside them.
Nothing depends on time or chance: the same packages give the same bytes.

Pictures are written as bitmap files, 24 bits a pixel, or 8 bits with a gray
palette for the 8-bit pictures of the big digit font. The theme module builds
them in without their 14-byte file header, as packed bitmaps. A mask is a gray
picture whose red channel becomes the alpha of the pictures that use it. Font
descriptions are XML texts: one "char" element per glyph with its code, its
rectangle in the atlas (left, top, right, bottom), its advance ("w") and the
space before ("_o") and after ("o_") it.

How the display uses the pictures decides their layout:
- button skins: six states side by side (normal, pressed, disabled pressed,
  disabled, focused, default), cut nine-slice with borders of 9;
- tab skins: the unselected tab in the left half, the selected one in the
  right; tabs hang below the frame they belong to, so only their lower
  corners are rounded;
- group boxes and tooltips: nine-slice frames whose centre is one flat colour;
- check boxes: eight 15 x 16 cells, unchecked then checked, each normal, hot,
  pressed and disabled;
- panel backgrounds: tiles that repeat without a seam;
- icon sheets: 6 x 6 cells of 50 x 50, tinted by the button's state colour,
  so the pictograms are light shapes with a dark rim and their detail is cut
  out of the shape;
- glyph atlases: every cell of a font has the same height and the glyph's
  origin at its left edge (the text layout centres a quad on the baseline and
  counts the space before a glyph twice); the colour picture is white
  throughout, the masks carry the glyphs and, for the "_conture" masks, the
  glyphs grown by their outline; the font reader makes the space half the
  widest advance, so no advance passes twice the font's word space (the rest
  of a wide glyph's travel is its space after).
"""
import argparse
import filecmp
import math
import os
import re
import struct
import sys
import tempfile

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join("themes", "carbon", "art")
SHEET = os.path.join("docs", "carbon-theme.png")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SANS = os.path.join(FONT_DIR, "DejaVuSans.ttf")
SANS_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"

VARIANTS = ("day", "dusk", "night", "nightinv")

# The theme's colours per variant: button face, 3-D highlight, shadow and dark
# shadow, window background, tooltip background and the plain text colour.
FACE = ((158, 154, 148), (63, 62, 59), (53, 51, 49), (10, 19, 17))
LIGHT = ((204, 199, 192), (82, 80, 77), (68, 66, 64), (45, 44, 42))
SHADOW = ((119, 114, 106), (48, 46, 42), (40, 38, 35), (0, 0, 0))
DARK = ((60, 57, 53), (24, 23, 21), (20, 19, 17), (0, 0, 0))
WINDOW = ((160, 160, 130), (64, 64, 52), (53, 53, 43), (10, 15, 10))
INFOBK = ((255, 255, 255), (128, 128, 108), (0, 96, 0), (0, 85, 0))
# The panels' text colour: dark on the light day skins, light on the darker
# ones, so that it stands out from every skin it is drawn on.
TEXT = ((0, 0, 0), (190, 186, 178), (160, 153, 141), (0, 150, 0))
PRESSED_TEXT = ((0, 255, 0), (0, 99, 0), (0, 55, 0), (0, 93, 0))
DISABLED_TEXT = FACE
# Our own accents: the sea, a steel blue that dims with the light and turns
# green in night inverse like its texts; and the check mark.
SEA = ((51, 97, 143), (32, 52, 70), (26, 42, 56), (0, 70, 40))
MARK = ((28, 58, 92), (140, 160, 180), (110, 128, 146), (0, 128, 0))


# ---------------------------------------------------------------- small helpers


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def byte(v):
    return max(0, min(255, int(math.floor(v + 0.5))))


def rgb_tuple(c):
    return tuple(byte(v) for v in c)


def rgb_bytes(c):
    return bytes(byte(v) for v in c)


def clamp01(v):
    return max(0.0, min(1.0, v))


def box_distance(px, py, x0, y0, x1, y1, r):
    """Signed distance from (px, py) to a rectangle with corners rounded by r
    (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    qx = abs(px - cx) - ((x1 - x0) / 2 - r)
    qy = abs(py - cy) - ((y1 - y0) / 2 - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def hash01(n):
    """A fixed integer hash of n, as a fraction in [0, 1)."""
    n &= 0xFFFFFFFF
    n = ((n >> 16) ^ n) * 0x45D9F3B & 0xFFFFFFFF
    n = ((n >> 16) ^ n) * 0x45D9F3B & 0xFFFFFFFF
    n = (n >> 16) ^ n
    return n / 4294967296.0


class Picture:
    """A colour picture and its mask, filled pixel by pixel."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rgb = bytearray(width * height * 3)
        self.alpha = bytearray(width * height)

    def put(self, x, y, colour, alpha=1.0):
        i = y * self.width + x
        self.rgb[i * 3:i * 3 + 3] = rgb_bytes(colour)
        self.alpha[i] = byte(alpha * 255)

    def colour_image(self):
        return Image.frombytes("RGB", (self.width, self.height), bytes(self.rgb))

    def mask_image(self):
        return Image.frombytes("L", (self.width, self.height), bytes(self.alpha))


def gray_rgb(mask):
    return Image.merge("RGB", (mask, mask, mask))


# ---------------------------------------------------------------- bitmap files


def bitmap_bytes(image):
    """A bitmap file of an RGB picture (24 bits) or an L picture (8 bits, gray
    palette), rows bottom-up, no resolution, nothing that changes between runs."""
    width, height = image.size
    if image.mode == "RGB":
        bits, palette = 24, b""
        raw = image.tobytes("raw", "BGR")
        row = width * 3
    elif image.mode == "L":
        bits, palette = 8, b"".join(bytes((i, i, i, 0)) for i in range(256))
        raw = image.tobytes()
        row = width
    else:
        raise ValueError(image.mode)
    stride = (row + 3) // 4 * 4
    pad = bytes(stride - row)
    rows = b"".join(raw[y * row:(y + 1) * row] + pad for y in range(height - 1, -1, -1))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 0, 0,
                       256 if bits == 8 else 0, 0)
    return header + info + palette + rows


# ---------------------------------------------------------------- skins


def rounded(pic, left, width, height, radius, colour_at, top=0):
    """Fills width x height pixels of the picture from column `left` with a
    rectangle whose corners are rounded by the radius (its top edge at `top`,
    above the picture for shapes open at the top): colour_at(x, y, d) gives
    each pixel's colour from its signed distance d to the edge, and the mask
    covers the inside, smoothed over one pixel."""
    for y in range(height):
        for x in range(width):
            d = box_distance(x + 0.5, y + 0.5, 0, top, width, height, radius)
            pic.put(left + x, y, colour_at(x, y, d), clamp01(0.5 - d))


def button_strip(v):
    """Six 75 x 23 button states side by side, corners rounded by 5."""
    face, light, shadow, dark, sea = FACE[v], LIGHT[v], SHADOW[v], DARK[v], SEA[v]
    w, h = 75, 23
    sheen = mix(light, (255, 255, 255), 0.25)
    strip = Picture(w * 6, h)
    for state in range(6):
        pressed = state in (1, 2)
        disabled = state in (2, 3)
        if pressed:
            top, bottom = mix(shadow, dark, 0.35), mix(face, light, 0.15)
        else:
            top, bottom = mix(light, sea, 0.10), mix(face, shadow, 0.45)
        border = shadow if disabled else dark
        border_width = 2 if state == 5 else 1
        glow = {1: mix(sea, light, 0.2), 4: mix(sea, (255, 255, 255), 0.3)}.get(state)

        def colour(x, y, d):
            depth = -d
            c = mix(top, bottom, (y + 0.5) / h)
            band = depth - border_width
            if 0 < band <= 1:
                if pressed:
                    c = mix(c, dark, 0.35) if y < h / 2 else c
                else:
                    c = mix(c, sheen, 0.6) if y < h / 2 else mix(c, shadow, 0.4)
            if glow and 0 < band <= 2:
                c = mix(c, glow, 0.8 if band <= 1 else 0.35)
            if disabled:
                c = mix(c, face, 0.6)
            return mix(c, border, clamp01(border_width + 0.5 - depth))

        rounded(strip, state * w, w, h, 5, colour)
    return strip


def frame_fill(v):
    """Inside a group box's frame, and a selected tab, which joins it."""
    return mix(mix(FACE[v], SHADOW[v], 0.18), SEA[v], 0.06)


def group_box(v):
    """A 14 x 14 sunken frame, corners rounded by 4, flat from 2 pixels in."""
    light, shadow, dark = LIGHT[v], SHADOW[v], DARK[v]
    fill = frame_fill(v)
    border = mix(shadow, dark, 0.5)

    def colour(x, y, d):
        depth = -d
        c = fill
        if 1 < depth <= 2:
            c = mix(fill, dark, 0.25) if y < 7 else mix(fill, light, 0.5)
        return mix(c, border, clamp01(1.5 - depth))

    pic = Picture(14, 14)
    rounded(pic, 0, 14, 14, 4, colour)
    return pic


def tooltip(v):
    """A 14 x 14 frame, corners rounded by 5, that the text colour stands out
    on: the tooltip colour by day, dark where the text is light."""
    fill = mix(INFOBK[v], SEA[v], 0.08) if v == 0 else mix(FACE[v], SEA[v], 0.3)
    border = mix(SEA[v], DARK[v], 0.35)
    pic = Picture(14, 14)
    rounded(pic, 0, 14, 14, 5, lambda x, y, d: mix(fill, border, clamp01(1.5 + d)))
    return pic


def tab(v):
    """Two 75 x 23 tabs, unselected then selected; open at the top. By day
    the unselected tab stays light enough for its dark caption."""
    face, shadow, dark = FACE[v], SHADOW[v], DARK[v]
    body = frame_fill(v)
    border = mix(shadow, dark, 0.5)
    pic = Picture(150, 23)
    for half in range(2):
        selected = half == 1
        if selected:
            top, bottom = body, mix(body, shadow, 0.25)
        elif v == 0:
            top, bottom = mix(face, shadow, 0.15), mix(face, shadow, 0.3)
        else:
            top, bottom = mix(face, dark, 0.35), mix(face, shadow, 0.3)

        def colour(x, y, d):
            base = mix(top, bottom, (y + 0.5) / 23)
            if not selected and y == 0:
                base = mix(base, dark, 0.5)  # the frame's shadow falls on it
            return mix(base, border, clamp01(1.5 + d))

        rounded(pic, half * 75, 75, 23, 6, colour, top=-30)
    return pic


def check_boxes(v):
    """Eight 15 x 16 check boxes on the button face, opaque."""
    face, light, shadow, dark = FACE[v], LIGHT[v], SHADOW[v], DARK[v]
    window = WINDOW[v]
    fills = (mix(window, light, 0.35), mix(window, light, 0.6), mix(window, shadow, 0.3), face)
    pic = Picture(120, 16)
    for cell in range(8):
        checked, look = cell >= 4, cell % 4
        disabled = look == 3
        border = shadow if disabled else dark
        mark = mix(MARK[v], face, 0.55) if disabled else MARK[v]
        for y in range(16):
            for x in range(15):
                px, py = x + 0.5, y + 0.5
                d = box_distance(px, py, 2, 3, 13, 14, 2)
                c = mix(face, fills[look], clamp01(0.5 - d))
                c = mix(c, border, clamp01(0.5 - abs(d + 0.5)))
                if checked:
                    m = min(segment_distance(px, py, 4.5, 8.5, 7, 11.2),
                            segment_distance(px, py, 7, 11.2, 11, 5.8))
                    c = mix(c, mark, clamp01(1.3 - m))
                pic.put(cell * 15 + x, y, c)
    return pic


def background(v):
    """A 90 x 90 tile of brushed metal that repeats without a seam: every row
    a streak of its own, waves along it whose periods divide 90."""
    base = mix(FACE[v], SEA[v], 0.05)
    amplitude = 3.0 if v == 0 else 2.0
    pic = Picture(90, 90)
    for y in range(90):
        streak = hash01(y * 7 + v * 1009) * 2 - 1
        k1 = 1 + int(hash01(y + 313) * 3)
        p1 = hash01(y + 727) * 2 * math.pi
        p2 = hash01(y + 919) * 2 * math.pi
        for x in range(90):
            wave = 0.6 * math.sin(2 * math.pi * k1 * x / 90 + p1) + 0.4 * math.sin(2 * math.pi * 5 * x / 90 + p2)
            lift = amplitude * (0.7 * streak + 0.5 * wave)
            pic.put(x, y, tuple(c + lift for c in base))
    return pic


# ---------------------------------------------------------------- icons

S = 4  # icons are drawn four times as large, then reduced


class Cell:
    """Drawing in one 50 x 50 icon cell, in cell units."""

    def __init__(self, draw, column, row):
        self.d, self.ox, self.oy = draw, (column - 1) * 50, (row - 1) * 50

    def p(self, x, y):
        return ((self.ox + x) * S, (self.oy + y) * S)

    def box(self, x0, y0, x1, y1):
        return [self.p(x0, y0), self.p(x1, y1)]

    def poly(self, points, fill=255):
        self.d.polygon([self.p(x, y) for x, y in points], fill=fill)

    def circle(self, x, y, r, fill=255):
        self.d.ellipse(self.box(x - r, y - r, x + r, y + r), fill=fill)

    def ring(self, x, y, r, width):
        self.d.ellipse(self.box(x - r, y - r, x + r, y + r), outline=255, width=int(width * S))

    def rect(self, x0, y0, x1, y1, fill=255, radius=0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * S, fill=fill)

    def frame(self, x0, y0, x1, y1, width, radius=0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * S, outline=255, width=int(width * S))

    def line(self, points, width):
        pts = [self.p(x, y) for x, y in points]
        self.d.line(pts, fill=255, width=int(width * S), joint="curve")
        for x, y in (points[0], points[-1]):
            self.circle(x, y, width / 2)

    def arc(self, x, y, r, start, end, width):
        self.d.arc(self.box(x - r, y - r, x + r, y + r), start, end, fill=255, width=int(width * S))

    def text(self, x, y, s, size):
        font = ImageFont.truetype(SANS_BOLD, size * S)
        self.d.text(self.p(x, y), s, font=font, fill=255, anchor="mm")


def icon_shapes():
    """The pictograms of the button icons as one 300 x 300 coverage mask."""
    big = Image.new("L", (300 * S, 300 * S), 0)
    draw = ImageDraw.Draw(big)

    def cell(column, row):
        return Cell(draw, column, row)

    c = cell(1, 1)  # playback: a tape with two reels
    c.rect(7, 13, 43, 37, radius=4)
    for x in (17, 33):
        c.circle(x, 25, 6, fill=0)
        c.circle(x, 25, 2.5)
    c.rect(20, 31, 30, 37, fill=0)

    c = cell(2, 1)  # range: a depth ruler with arrows at both ends
    c.line([(30, 13), (30, 37)], 3)
    c.poly([(30, 5), (37, 15), (23, 15)])
    c.poly([(30, 45), (37, 35), (23, 35)])
    for y, length in ((13, 5), (19, 8), (25, 11), (31, 8), (37, 5)):
        c.line([(24 - length, y), (21, y)], 2.5)

    c = cell(3, 1)  # settings: a gear
    teeth = []
    for i in range(48):
        a = 2 * math.pi * i / 48
        r = 18 if (i // 3) % 2 == 0 else 13.5
        teeth.append((25 + r * math.cos(a + math.pi / 16), 25 + r * math.sin(a + math.pi / 16)))
    c.poly(teeth)
    c.circle(25, 25, 6, fill=0)

    c = cell(4, 1)  # shift: the view's window moved down
    c.frame(10, 7, 40, 22, 3, radius=2)
    c.line([(25, 27), (25, 37)], 4)
    c.poly([(25, 45), (34, 35), (16, 35)])

    c = cell(5, 1)  # magnifier
    c.ring(21, 21, 12, 4)
    c.line([(30, 30), (41, 41)], 6)

    c = cell(6, 1)  # ping: a transducer sending waves down
    c.d.pieslice(c.box(18, 1, 32, 15), 0, 180, fill=255)
    for r in (14, 22, 30):
        c.arc(25, 8, r, 50, 130, 3)

    c = cell(1, 2)  # bigger view: four corners pushed out
    for (x, y), (dx, dy) in (((8, 8), (1, 1)), ((42, 8), (-1, 1)), ((8, 42), (1, -1)), ((42, 42), (-1, -1))):
        c.line([(x + 11 * dx, y), (x, y), (x, y + 11 * dy)], 4)
        c.line([(x, y), (x + 8 * dx, y + 8 * dy)], 3)

    c = cell(2, 2)  # pulse filter: a long pulse kept, a short one cut
    c.line([(5, 36), (12, 36), (12, 14), (22, 14), (22, 36), (29, 36), (29, 27), (33, 27), (33, 36), (45, 36)], 3)

    c = cell(3, 2)  # gain: rising bars
    for i, height in enumerate((7, 13, 19, 25, 31)):
        c.rect(7 + i * 7.5, 41 - height, 12 + i * 7.5, 41, radius=1)

    c = cell(4, 2)  # view mode: a split screen
    c.frame(7, 10, 43, 40, 3, radius=3)
    c.line([(25, 11), (25, 39)], 3)
    c.line([(10, 31), (15, 27), (19, 32), (22, 29)], 2.5)

    c = cell(5, 2)  # slides: pictures stacked
    c.frame(16, 7, 43, 29, 3, radius=2)
    c.rect(7, 16, 35, 41, radius=2)
    c.poly([(10, 38), (18, 27), (24, 34), (27, 31), (32, 38)], fill=0)
    c.circle(27, 22, 3, fill=0)

    c = cell(6, 2)  # power
    c.arc(25, 27, 15, -55, 235, 4)
    c.line([(25, 7), (25, 24)], 4)

    c = cell(1, 3)  # a fish (this button does nothing)
    c.d.ellipse(c.box(6, 16, 35, 34), fill=255)
    c.poly([(32, 25), (44, 15), (41, 25), (44, 35)])
    c.circle(14, 23, 2.2, fill=0)
    c.arc(22, 25, 7, -50, 50, 1.5)

    c = cell(2, 3)  # time-varied gain: a curve over the axes
    c.line([(8, 7), (8, 42), (43, 42)], 3)
    c.line([(13, 37)] + [(13 + t * 30, 37 - 28 * (1 - math.exp(-3.2 * t))) for t in [i / 12 for i in range(1, 13)]], 3)

    c = cell(3, 3)  # colour filter: levels cut from the weak end
    for i, length in enumerate((34, 28, 22, 16)):
        c.rect(8, 9 + i * 9, 8 + length, 14 + i * 9, radius=1.5)
    c.line([(40, 8), (40, 42)], 2.5)

    c = cell(4, 3)  # A-scope: an echo trace on a screen
    c.frame(6, 9, 44, 41, 3, radius=3)
    c.line([(10, 33), (16, 33), (19, 15), (22, 33), (28, 33), (31, 25), (34, 33), (40, 33)], 2.5)

    c = cell(5, 3)  # alarm: a bell
    c.d.pieslice(c.box(14, 9, 36, 31), 180, 360, fill=255)
    c.rect(14, 19, 36, 32)
    c.poly([(14, 31), (36, 31), (41, 37), (9, 37)])
    c.circle(25, 40, 3.5)
    c.circle(25, 8, 2.5)

    c = cell(6, 3)  # recorder
    c.ring(25, 25, 17, 2.5)
    c.circle(25, 25, 11)

    c = cell(1, 4)  # profiles: a person
    c.circle(25, 16, 8)
    c.d.chord(c.box(9, 27, 41, 59), 180, 360, fill=255)
    c.rect(9, 42, 41, 50, fill=0)

    c = cell(2, 4)  # event mark: a flag
    c.line([(13, 8), (13, 43)], 3)
    c.poly([(14, 8), (40, 15), (14, 26)])

    c = cell(3, 4)  # automatic mode
    c.ring(25, 25, 17, 3)
    c.text(25, 26, "A", 20)

    c = cell(4, 4)  # screenshot: a camera
    c.rect(6, 15, 44, 40, radius=4)
    c.rect(16, 10, 30, 17, radius=2)
    c.circle(25, 27, 9, fill=0)
    c.circle(25, 27, 5.5)
    c.circle(38, 20, 1.8, fill=0)

    c = cell(5, 4)  # colour palette
    c.d.ellipse(c.box(6, 9, 44, 41), fill=255)
    for x, y in ((16, 19), (25, 15), (34, 18), (37, 27)):
        c.circle(x, y, 3, fill=0)
    c.circle(20, 31, 4.5, fill=0)

    c = cell(6, 4)  # choose: a tick
    c.line([(11, 26), (21, 36), (40, 14)], 6)

    c = cell(1, 5)  # play, and one step up
    c.poly([(15, 10), (15, 40), (40, 25)])

    c = cell(3, 5)  # one step right
    c.poly([(12, 12), (12, 38), (32, 25)])
    c.rect(33, 12, 38, 38)

    c = cell(4, 5)  # one step left
    c.rect(12, 12, 17, 38)
    c.poly([(38, 12), (38, 38), (18, 25)])

    c = cell(5, 5)  # close
    c.line([(14, 14), (36, 36)], 6)
    c.line([(36, 14), (14, 36)], 6)

    c = cell(6, 5)  # change the control layout: arrows both ways
    c.line([(9, 17), (33, 17)], 4)
    c.poly([(32, 9), (42, 17), (32, 25)])
    c.line([(17, 33), (41, 33)], 4)
    c.poly([(18, 25), (8, 33), (18, 41)])

    c = cell(1, 6)  # to the end
    c.poly([(7, 12), (7, 38), (21, 25)])
    c.poly([(21, 12), (21, 38), (35, 25)])
    c.rect(36, 12, 41, 38)

    c = cell(2, 6)  # to the start
    c.rect(9, 12, 14, 38)
    c.poly([(29, 12), (29, 38), (15, 25)])
    c.poly([(43, 12), (43, 38), (29, 25)])

    c = cell(3, 6)  # one step down
    c.poly([(35, 10), (35, 40), (10, 25)])

    return big.reduce(S)


def icon_sheets():
    """The icon mask (shape grown by a one-pixel rim) and the normal and
    disabled colour sheets: a light metal face in a dark rim."""
    shape = icon_shapes()
    alpha = shape.filter(ImageFilter.MaxFilter(3))
    # Face brightness by row within each cell: light at the top, darker below.
    def face(top, bottom):
        column = Image.new("L", (1, 300))
        column.putdata([byte(top + (bottom - top) * ((y % 50) + 0.5) / 50) for y in range(300)])
        return column.resize((300, 300))
    sheets = []
    for top, bottom, rim in ((250, 200, 50), (165, 140, 95)):
        rim_image = Image.new("L", (300, 300), rim)
        gray = Image.composite(face(top, bottom), rim_image, shape)
        sheets.append(gray_rgb(gray))
    return alpha, sheets[0], sheets[1]


# ---------------------------------------------------------------- fonts


def code_list(text):
    codes = []
    for part in text.split(","):
        first, _, last = part.strip().partition("-")
        codes += range(int(first), int(last or first) + 1)
    return codes


class FontEntry:
    def __init__(self, name, atlas, glyphs, ascent, descent, leading, codes, nominal, path, outline):
        self.name, self.atlas, self.glyphs = name, atlas, glyphs
        self.ascent, self.descent, self.leading = ascent, descent, leading
        self.codes = code_list(codes)
        self.nominal, self.path, self.outline = nominal, path, outline
        # Blank pixels around every glyph: room for its outline and for
        # linear filtering between neighbouring cells.
        self.margin = outline + 1
        assert len(self.codes) == glyphs, (name, len(self.codes))


FONTS = (
    FontEntry("sys_font", (336, 360), 315, 16, 4, 0,
              "33-127, 176, 191-197, 204-207, 209-214, 217-221, 223-246, 248-271, 273-275, 277-293, "
              "295-304, 310-311, 325-326, 336-357, 360-369, 372-383, 399, 472, 474, 508-511, 1040-1103",
              17, SANS, 0),
    FontEntry("sns_font_14", (215, 225), 159, 13, 2, 1, "33-126, 176, 1040-1103", 14, SANS_BOLD, 0),
    FontEntry("sns_font_18", (239, 252), 150, 22, 3, 1, "33-34, 36-63, 65-90, 94-122, 176, 1040-1103",
              18, SANS, 1),
    FontEntry("sns_font_36", (265, 282), 68, 34, 4, 1,
              "44-46, 48-57, 66, 68-69, 72, 76-78, 80, 83-85, 87, 90, 98, 100, 104, 107-112, 116-117, "
              "119, 122, 176, 1042-1044, 1047, 1051-1053, 1055, 1058-1059, 1061, 1069, 1074, 1076-1077, "
              "1079-1080, 1082-1085, 1087-1088, 1090-1091, 1093-1094, 1101", 36, SANS, 2),
    FontEntry("sns_font_72", (511, 100), 12, 70, 0, 3, "45, 46, 48-57", 72, SANS, 2),
)


# Code 127 (a control character) has no glyph in DejaVu Sans: its cell holds
# the font's missing-glyph box. Any other code without a glyph is an error.
NO_GLYPH = {127}


def missing_glyphs(entry, font):
    box = bytes(font.getmask("\U0010FFFD"))
    return {code for code in entry.codes if bytes(font.getmask(chr(code))) == box}


def layout_glyphs(entry, size):
    """The cells of every glyph at a pixel size, or None when they do not fit
    the atlas. Cells are placed in code order, row by row."""
    font = ImageFont.truetype(entry.path, size)
    m = entry.margin
    metrics = []
    above = below = 0
    for code in entry.codes:
        left, top, right, bottom = font.getbbox(chr(code), anchor="ls")
        above, below = max(above, -top), max(below, bottom)
        # A glyph reaching left of its margin is drawn further right in its cell.
        shift = max(0, m - left)
        width = max(1, math.ceil(shift + right + m))
        metrics.append((code, shift, width, round(font.getlength(chr(code)))))
    height = above + below + 2 * m
    atlas_w, atlas_h = entry.atlas
    cells, x, y = [], 0, 0
    for code, shift, width, advance in metrics:
        if x + width > atlas_w:
            x, y = 0, y + height
        if y + height > atlas_h or width > atlas_w:
            return None
        cells.append((code, x, y, width, height, shift, advance))
        x += width
    return font, m + above, cells


def dilate(mask, radius):
    """The mask grown by a disc of the radius."""
    grown = mask.copy()
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            if (dx or dy) and dx * dx + dy * dy <= radius * radius + radius:
                shifted = Image.new("L", mask.size, 0)
                shifted.paste(mask, (dx, dy))
                grown = ImageChops.lighter(grown, shifted)
    return grown


def font_atlas(entry):
    """The glyph mask, the outline mask (or None), the description and the
    pixel size of one font: the nominal size, or the largest below it whose
    glyphs fit the atlas."""
    for size in range(entry.nominal, 5, -1):
        laid = layout_glyphs(entry, size)
        if laid:
            break
    else:
        raise SystemExit(f"{entry.name}: the glyphs fit the atlas at no size")
    font, baseline, cells = laid
    # The font reader gives the space half the largest advance: advances are
    # capped at twice the font's own word space, and what a glyph moves the
    # pen beyond that goes into its space after, so the pen and the widths
    # stay as they are and a word gap is a word gap.
    cap = 2 * round(font.getlength(" "))
    if max(advance + 2 * shift for _, _, _, _, _, shift, advance in cells) < cap:
        raise SystemExit(f"{entry.name}: no glyph as wide as two spaces")
    if missing_glyphs(entry, font) - NO_GLYPH:
        raise SystemExit(f"{entry.name}: no glyph for {sorted(missing_glyphs(entry, font) - NO_GLYPH)}")
    mask = Image.new("L", entry.atlas, 0)
    outline = Image.new("L", entry.atlas, 0) if entry.outline else None
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             f'<font img="{entry.name}" cnt="{entry.glyphs}" ascent="{entry.ascent}" '
             f'descent="{entry.descent}" leading="{entry.leading}">']
    for code, x, y, width, height, shift, advance in cells:
        glyph = Image.new("L", (width, height), 0)
        ImageDraw.Draw(glyph).text((shift, baseline), chr(code), font=font, fill=255, anchor="ls")
        inked = glyph.getbbox()
        m = entry.margin
        if inked and (inked[0] < m or inked[1] < m or inked[2] > width - m or inked[3] > height - m):
            raise SystemExit(f"{entry.name}: glyph {code} reaches its cell's margin")
        mask.paste(glyph, (x, y))
        if outline:
            outline.paste(dilate(glyph, entry.outline), (x, y))
        # The layout puts a quad at pen + before and moves the pen by
        # 2 x before + advance + after: a glyph drawn `shift` further right in
        # its cell starts that much before the pen and moves it on by its
        # advance all the same.
        travel = advance + 2 * shift
        w = min(travel, cap)
        lines.append(f'  <char code="{code}" r="{x},{y},{x + width},{y + height}" '
                     f'w="{w}" _o="{-shift}" o_="{travel - w}"/>')
    lines.append("</font>")
    xml = ("\n".join(lines) + "\n").encode("ascii")
    return mask, outline, xml, size


# ---------------------------------------------------------------- the whole set


def artwork():
    """Every output file of the theme as {file name: bytes}, and the pictures
    the contact sheet shows."""
    files, shown = {}, {}

    def bmp(name, image):
        files[name + ".bmp"] = bitmap_bytes(image)
        shown[name] = image

    icon_alpha, icon_normal, icon_disabled = icon_sheets()
    bmp("alpha_icon_big", gray_rgb(icon_alpha))
    bmp("icon_big_normal", icon_normal)
    bmp("icon_big_disabled", icon_disabled)

    masks_done = set()
    for kind, draw in (("btn_small", button_strip), ("groupbox", group_box), ("tooltip", tooltip),
                       ("tab", tab), ("chkbx_small", check_boxes), ("bkg_small", background)):
        for v, variant in enumerate(VARIANTS):
            pic = draw(v)
            bmp(f"{kind}_{variant}", pic.colour_image())
            # Masked skins share one mask; it does not change with the variant.
            if kind in ("btn_small", "groupbox", "tooltip", "tab"):
                mask = gray_rgb(pic.mask_image())
                if kind in masks_done:
                    assert shown["alpha_" + kind].tobytes() == mask.tobytes(), kind
                else:
                    masks_done.add(kind)
                    bmp("alpha_" + kind, mask)

    sizes = {}
    for entry in FONTS:
        mask, outline, xml, size = font_atlas(entry)
        sizes[entry.name] = size
        eight_bits = entry.name == "sns_font_72"
        white = Image.new("L" if eight_bits else "RGB", entry.atlas, 255 if eight_bits else (255, 255, 255))
        bmp(entry.name, white)
        bmp("alpha_" + entry.name, mask if eight_bits else gray_rgb(mask))
        if outline:
            bmp(f"alpha_{entry.name}_conture", outline if eight_bits else gray_rgb(outline))
        check_description(entry, xml)
        files[entry.name + ".xml"] = xml
        shown[entry.name + ".xml"] = xml
    with open(FONT_LICENCE, "rb") as f:
        files["DejaVu-LICENSE"] = f.read()
    return files, shown, sizes


# ---------------------------------------------------------------- contact sheet

PAPER = (226, 229, 231)
INK = (30, 36, 44)
NIGHT_SEA = (16, 30, 44)


def rgba(shown, name, mask_name=None):
    colour = shown[name].convert("RGB")
    if not mask_name:
        return colour.convert("RGBA")
    colour.putalpha(shown[mask_name].convert("RGB").getchannel("R"))
    return colour


def nine_slice(picture, left, top, right, bottom, width, height, source=None):
    """The picture's source rectangle drawn over width x height with its
    corners kept and its edges and centre stretched, as the display does."""
    sx, sy, sw, sh = source or (0, 0) + picture.size
    out = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    xs = ((0, left, 0, left), (left, sw - right, left, width - right), (sw - right, sw, width - right, width))
    ys = ((0, top, 0, top), (top, sh - bottom, top, height - bottom), (sh - bottom, sh, height - bottom, height))
    for x0, x1, dx0, dx1 in xs:
        for y0, y1, dy0, dy1 in ys:
            if dx1 <= dx0 or dy1 <= dy0:
                continue
            # A source piece of no width (borders meeting) repeats the column where they meet.
            piece = picture.crop((sx + x0, sy + y0, sx + max(x1, x0 + 1), sy + max(y1, y0 + 1)))
            out.alpha_composite(piece.resize((dx1 - dx0, dy1 - dy0), Image.BILINEAR), (dx0, dy0))
    return out


def tiled(tile, width, height):
    out = Image.new("RGBA", (width, height))
    for y in range(0, height, tile.height):
        for x in range(0, width, tile.width):
            out.paste(tile, (x, y))
    return out


def tinted(picture, colour):
    r, g, b, a = picture.split()
    return Image.merge("RGBA", tuple(ch.point(lambda v, k=k: v * k // 255) for ch, k in zip((r, g, b), colour)) + (a,))


CHAR = re.compile(rb'<char code="(\d+)" r="(\d+),(\d+),(\d+),(\d+)" w="(-?\d+)" _o="(-?\d+)" o_="(-?\d+)"/>')


def glyph_records(xml):
    """{code: (left, top, right, bottom, advance, before, after)} of a description."""
    return {int(m[0]): tuple(int(v) for v in m[1:]) for m in CHAR.findall(xml)}


def check_description(entry, xml):
    """What the display needs of a description: the glyph count, every listed
    code once, every rectangle inside the atlas and none over another."""
    records = glyph_records(xml)
    head = re.search(rb'<font img="(\w+)" cnt="(\d+)" ascent="(\d+)" descent="(\d+)" leading="(\d+)">', xml)
    assert head and head[1].decode() == entry.name, entry.name
    assert tuple(int(v) for v in head.groups()[1:]) == (entry.glyphs, entry.ascent, entry.descent, entry.leading)
    assert xml.count(b"<char ") == entry.glyphs and sorted(records) == entry.codes, entry.name
    boxes = sorted(r[:4] for r in records.values())
    for l, t, r, b in boxes:
        assert 0 <= l < r <= entry.atlas[0] and 0 <= t < b <= entry.atlas[1], (entry.name, l, t, r, b)
    for i, (l, t, r, b) in enumerate(boxes):
        for l2, t2, r2, b2 in boxes[i + 1:]:
            if l2 >= r:
                break
            assert b <= t2 or b2 <= t, (entry.name, (l, t, r, b), (l2, t2, r2, b2))


def text_from_atlas(shown, entry, text, colour, outline_colour=None):
    """A line set with the font's atlas and description as the display sets
    it: each quad at pen + before, the pen moved on by 2 x before + advance
    + after, a space half the widest advance."""
    records = glyph_records(shown[entry.name + ".xml"])
    widest = max(r[4] for r in records.values())
    height = next(iter(records.values()))[3] - next(iter(records.values()))[1]
    pen, quads = 0, []
    for ch in text:
        if ch == " ":
            pen += widest / 2
            continue
        left, top, right, bottom, advance, before, after = records[ord(ch)]
        quads.append((int(pen + before), (left, top, right, bottom)))
        pen += 2 * before + advance + after
    out = Image.new("RGBA", (int(pen) + 8, height), (0, 0, 0, 0))
    outline = shown.get(f"alpha_{entry.name}_conture")
    layers = [(outline, outline_colour)] if outline and outline_colour else []
    for source, fill in layers + [(shown["alpha_" + entry.name], colour)]:
        source = source.convert("RGB").getchannel("R")
        for at, box in quads:
            piece = Image.new("RGBA", (box[2] - box[0], height), fill)
            piece.putalpha(source.crop(box))
            out.alpha_composite(piece, (max(0, at), 0))
    return out


def contact_sheet(shown, sizes):
    label_font = ImageFont.truetype(SANS_BOLD, 15)
    small_font = ImageFont.truetype(SANS, 12)
    sheet = Image.new("RGBA", (1320, 1610), PAPER + (255,))
    draw = ImageDraw.Draw(sheet)
    draw.text((20, 14), 'carbon theme "Metallic": skins, icons and glyph atlases', font=label_font, fill=INK)

    # Skins, one band per light variant on its own background.
    icons = rgba(shown, "icon_big_normal", "alpha_icon_big")
    play = icons.crop((0, 200, 50, 250))
    y = 46
    for v, variant in enumerate(VARIANTS):
        band = tiled(rgba(shown, f"bkg_small_{variant}"), 1280, 155)
        sheet.alpha_composite(band, (20, y))
        draw.text((30, y + 8), variant, font=label_font, fill=INK if v == 0 else rgb_tuple(mix(LIGHT[v], (255, 255, 255), 0.5)))
        x = 130
        strip = rgba(shown, f"btn_small_{variant}", "alpha_btn_small")
        sheet.alpha_composite(strip, (x, y + 10))
        tabs = rgba(shown, f"tab_{variant}", "alpha_tab")
        sheet.alpha_composite(tabs, (x + 470, y + 10))
        for i, name in enumerate(("groupbox", "tooltip")):
            raw = rgba(shown, f"{name}_{variant}", f"alpha_{name}")
            sheet.alpha_composite(raw.resize((42, 42), Image.NEAREST), (x + 640 + i * 52, y + 10))
        boxes = rgba(shown, f"chkbx_small_{variant}").resize((240, 32), Image.NEAREST)
        sheet.alpha_composite(boxes, (x + 750, y + 10))
        sheet.alpha_composite(rgba(shown, f"bkg_small_{variant}"), (x + 1010, y + 10))
        # The skins in use: the six button states with an icon tinted as the
        # buttons tint it, a framed panel with its tabs below, a tooltip.
        tints = (TEXT[v], PRESSED_TEXT[v], (255, 255, 255), DISABLED_TEXT[v], (255, 255, 255), (255, 255, 255))
        for state in range(6):
            button = nine_slice(strip, 9, 9, 9, 9, 48, 48, (state * 75, 0, 75, 23))
            o = 1 if state in (1, 2) else 0
            button.alpha_composite(tinted(play.resize((48, 48)), tints[state]), (o, o))
            sheet.alpha_composite(button, (x + state * 54, y + 60))
        body = nine_slice(rgba(shown, f"groupbox_{variant}", "alpha_groupbox"), 6, 6, 6, 6, 300, 70)
        sheet.alpha_composite(body, (x + 340, y + 52))
        for i, selected in enumerate((False, True)):
            half = (75 if selected else 0, 0, 75, 23)
            sheet.alpha_composite(nine_slice(tabs, 8, 0, 8, 0, 90, 22, half), (x + 350 + i * 92, y + 121))
        draw.text((x + 356, y + 60), "Depth 123.4 m", font=small_font, fill=TEXT[v])
        tip = nine_slice(rgba(shown, f"tooltip_{variant}", "alpha_tooltip"), 7, 7, 7, 7, 150, 30)
        sheet.alpha_composite(tip, (x + 680, y + 70))
        draw.text((x + 692, y + 77), "Transmit power", font=small_font, fill=TEXT[v])
        y += 165

    # Icon sheets: as drawn, and tinted as day and night inverse buttons show them.
    draw.text((20, y), "icon sheets: normal, disabled, normal tinted for day and for night inverse",
              font=label_font, fill=INK)
    y += 26
    disabled = rgba(shown, "icon_big_disabled", "alpha_icon_big")
    backs = (FACE[0], FACE[0], FACE[0], FACE[3])
    for i, picture in enumerate((icons, disabled, tinted(icons, TEXT[0]), tinted(icons, PRESSED_TEXT[3]))):
        sheet.paste(backs[i] + (255,), (20 + i * 320, y, 320 + i * 320, y + 300))
        sheet.alpha_composite(picture, (20 + i * 320, y))
    y += 320

    # Glyph atlases, white over the night sea; outlined fonts drawn outlined.
    draw.text((20, y), "glyph atlases (outlined where the font has a \"_conture\" mask) and text set from them",
              font=label_font, fill=INK)
    y += 26
    x = 20
    for entry in FONTS[:4]:
        w, h = entry.atlas
        sheet.paste(NIGHT_SEA + (255,), (x, y, x + w, y + h))
        white = Image.new("RGBA", entry.atlas, (255, 255, 255, 0))
        white.putalpha(shown["alpha_" + entry.name].convert("L"))
        if entry.outline:
            black = Image.new("RGBA", entry.atlas, (0, 0, 0, 0))
            black.putalpha(shown[f"alpha_{entry.name}_conture"].convert("L"))
            sheet.alpha_composite(black, (x, y))
        sheet.alpha_composite(white, (x, y))
        draw.text((x, y + h + 4), f"{entry.name}: DejaVu Sans{' Bold' if entry.path == SANS_BOLD else ''} "
                  f"{sizes[entry.name]} px", font=small_font, fill=INK)
        x += w + 20
    y += 390
    big = FONTS[4]
    sheet.paste(NIGHT_SEA + (255,), (20, y, 20 + 1280, y + 110))
    outline_big = Image.new("RGBA", big.atlas, (0, 0, 0, 0))
    outline_big.putalpha(shown["alpha_sns_font_72_conture"].convert("L"))
    sheet.alpha_composite(outline_big, (20, y))
    white_big = Image.new("RGBA", big.atlas, (255, 255, 255, 0))
    white_big.putalpha(shown["alpha_sns_font_72"].convert("L"))
    sheet.alpha_composite(white_big, (20, y))
    draw.text((20, y + 114), f"sns_font_72: DejaVu Sans {sizes['sns_font_72']} px", font=small_font, fill=INK)
    samples = ((FONTS[4], "-123.4", (123, 227, 0)),
               (FONTS[3], "12.5 m", (255, 255, 255)),
               (FONTS[2], "Глубина 125 m Depth", (255, 255, 255)),
               (FONTS[1], "Усиление 40 dB", (214, 194, 144)),
               (FONTS[0], "Настройки, Ǽ ǿ Ő ű ° — Metallic", (235, 217, 165)))
    sx, sy = 560, y + 8
    for entry, text, colour in samples:
        text = "".join(ch for ch in text if ch == " " or ord(ch) in entry.codes)
        line = text_from_atlas(shown, entry, text, colour + (255,), (0, 0, 0, 255))
        sheet.alpha_composite(line, (sx, sy))
        sy += line.height - 2
        if entry is FONTS[4]:
            sx, sy = 820, y + 8
    return sheet.convert("RGB")


def png_bytes(image):
    with tempfile.TemporaryFile() as f:
        image.save(f, "PNG", optimize=False, compress_level=9)
        f.seek(0)
        return f.read()


# ---------------------------------------------------------------- writing and checking


def write_all(root):
    files, shown, sizes = artwork()
    art = os.path.join(root, ART)
    os.makedirs(art, exist_ok=True)
    for name in sorted(os.listdir(art)):
        if name not in files:
            os.remove(os.path.join(art, name))
    for name, data in files.items():
        with open(os.path.join(art, name), "wb") as f:
            f.write(data)
    os.makedirs(os.path.join(root, os.path.dirname(SHEET)), exist_ok=True)
    with open(os.path.join(root, SHEET), "wb") as f:
        f.write(png_bytes(contact_sheet(shown, sizes)))
    return sorted(files) + [SHEET]


def check():
    with tempfile.TemporaryDirectory() as fresh:
        written = write_all(fresh)
        committed_art = sorted(os.listdir(os.path.join(ROOT, ART))) if os.path.isdir(os.path.join(ROOT, ART)) else []
        problems = [f"{ART}/{n}: not made by the generator" for n in committed_art
                    if n not in written]
        for name in written:
            rel = name if name == SHEET else os.path.join(ART, name)
            mine, theirs = os.path.join(fresh, rel), os.path.join(ROOT, rel)
            if not os.path.exists(theirs):
                problems.append(f"{rel}: missing")
            elif not filecmp.cmp(mine, theirs, shallow=False):
                problems.append(f"{rel}: differs from a fresh run")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print("run tools/carbon-artwork.py and commit its output", file=sys.stderr)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="compare a fresh run with the committed files")
    args = parser.parse_args()
    if args.check:
        return check()
    for name in write_all(ROOT):
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
