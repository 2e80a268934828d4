#!/usr/bin/env python3
"""Draws the skins, counter pictures and counter sounds that ship with Tallomat.

Only the Python standard library is used: pictures are written as 24-bit BMP files and sounds as
8-bit mono WAV files. ImageMagick's `convert`, where present, turns the pictures that ship as GIF
or JPEG into those formats. Run from anywhere; the output goes to Skins/, Images/ and Sounds/
beside this script.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
SKINS = os.path.join(HERE, "Skins")
IMAGES = os.path.join(HERE, "Images")
SOUNDS = os.path.join(HERE, "Sounds")

CLIENT_W, CLIENT_H = 240, 268
KEY = (255, 0, 255)  # colour key of markers and counter pictures: their top-left pixel

# Pane rectangles as (left, top, right, bottom).
DEFAULT_LARGE = [(17, 18, 223, 73), (17, 77, 223, 132), (17, 136, 223, 191), (17, 195, 223, 250)]
DEFAULT_SMALL = [(17, 19, 118, 93), (122, 19, 223, 93), (17, 97, 118, 171),
                 (122, 97, 223, 171), (17, 175, 118, 249), (122, 175, 223, 249)]
DEFAULT_UNDO = (95, 253, 145, 268)


# ---------------------------------------------------------------------------------------------
# A small canvas of float RGB pixels with coverage-based (anti-aliased) shapes.

class Canvas:
    """RGB pixels; a keyed canvas also keeps coverage and saves what is less than half covered
    in the key colour, so that edges stay crisp against the key and smooth inside."""

    def __init__(self, width, height, colour=(0, 0, 0), keyed=False):
        self.w, self.h = width, height
        self.px = [[list(colour) for _ in range(width)] for _ in range(height)]
        self.cover = [[0.0] * width for _ in range(height)] if keyed else None

    def blend(self, x, y, colour, alpha):
        if 0 <= x < self.w and 0 <= y < self.h and alpha > 0:
            p = self.px[y][x]
            a = min(1.0, alpha)
            if self.cover is not None:
                before = self.cover[y][x]
                after = a + before * (1 - a)
                for i in range(3):
                    p[i] = (colour[i] * a + p[i] * before * (1 - a)) / after
                self.cover[y][x] = after
                return
            for i in range(3):
                p[i] = p[i] * (1 - a) + colour[i] * a

    def set(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = list(colour)
            if self.cover is not None:
                self.cover[y][x] = 1.0

    def get(self, x, y):
        return tuple(self.px[y][x])

    def vertical_gradient(self, top, bottom, y0=0, y1=None):
        y1 = self.h if y1 is None else y1
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = mix(top, bottom, t)
            for x in range(self.w):
                self.px[y][x] = list(c)

    def shape(self, inside, colour, alpha=1.0, box=None, samples=4):
        """Blends colour over the pixels, weighted by the share of sample points inside."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        offsets = [(i + 0.5) / samples for i in range(samples)]
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = sum(1 for oy in offsets for ox in offsets if inside(x + ox, y + oy))
                if hits:
                    c = colour(x, y) if callable(colour) else colour
                    self.blend(x, y, c, alpha * hits / (samples * samples))

    def crop(self, left, top, right, bottom):
        out = Canvas(right - left, bottom - top)
        for y in range(top, bottom):
            for x in range(left, right):
                out.px[y - top][x - left] = list(self.px[y][x])
        return out

    def save_bmp(self, path):
        stride = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            row = bytearray()
            for x in range(self.w):
                colour = self.px[y][x]
                if self.cover is not None and self.cover[y][x] < 0.5:
                    colour = KEY
                r, g, b = (max(0, min(255, int(round(v)))) for v in colour)
                row += bytes((b, g, r))
            row += b"\0" * (stride - len(row))
            data += row
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835,
                           0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def rounded(left, top, right, bottom, radius):
    """Point test for a rounded rectangle."""
    def inside(x, y):
        if x < left or x > right or y < top or y > bottom:
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    return inside


def thick_line(x1, y1, x2, y2, width):
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy or 1

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length2))
        px, py = x1 + t * dx, y1 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def undo_arrow(canvas, cx, cy, colour, alpha=1.0):
    """A curved arrow turning back to the left, the sign of the undo area."""
    arc = lambda x, y: (ring(cx + 1, cy + 2, 6, 2)(x, y) and y <= cy + 2.5 and x >= cx - 3)
    canvas.shape(arc, colour, alpha, (cx - 10, cy - 8, cx + 10, cy + 8))
    canvas.shape(polygon([(cx - 7, cy - 4), (cx - 1, cy - 8), (cx - 1, cy)]), colour, alpha,
                 (cx - 10, cy - 10, cx + 2, cy + 2))


# ---------------------------------------------------------------------------------------------
# Markers: crisp pixel art on the key colour.

def marker(width, height, draw):
    c = Canvas(width, height, KEY, keyed=True)
    draw(c)
    return c


def lock_marker(body, shackle, hole):
    def draw(c):
        c.shape(ring(5, 4.8, 3.6, 1.4), shackle, box=(0, 0, 10, 6))
        c.shape(lambda x, y: 1 <= x < 9 and 5 <= y < 11, body)
        c.shape(lambda x, y: 4 <= x < 6 and 7 <= y < 9.5, hole)
    return marker(10, 11, draw)


def arrow_marker(colour, up, edge):
    def draw(c):
        pts = [(5.5, 0.5), (10.5, 5.5), (7.5, 5.5), (7.5, 10.5), (3.5, 10.5), (3.5, 5.5),
               (0.5, 5.5)]
        inner = [(5.5, 2), (8.8, 4.7), (6.6, 4.7), (6.6, 9.6), (4.4, 9.6), (4.4, 4.7),
                 (2.2, 4.7)]
        if not up:
            pts = [(x, 11 - y) for x, y in pts]
            inner = [(x, 11 - y) for x, y in inner]
        c.shape(polygon(pts), edge)
        c.shape(polygon(inner), colour)
    return marker(11, 11, draw)


def active_marker(colour, edge, size=9):
    def draw(c):
        c.shape(polygon([(0.5, 0.5), (size - 0.5, size / 2), (0.5, size - 0.5)]), edge)
        c.shape(polygon([(1.6, 2.2), (size - 2.4, size / 2), (1.6, size - 2.2)]), colour)
    return marker(size, size, draw)


# ---------------------------------------------------------------------------------------------
# Skins.

def face_from(background, rect, paint):
    """A pane face: the background under the pane, with the pane drawn over it."""
    left, top, right, bottom = rect
    face = background.crop(left, top, right, bottom)
    paint(face)
    return face


def water_background():
    c = Canvas(CLIENT_W, CLIENT_H)
    c.vertical_gradient((38, 128, 186), (8, 44, 92))
    for y in range(CLIENT_H):
        for x in range(CLIENT_W):
            wave_light = 0.5 + 0.5 * math.sin(x * 0.07 + math.sin(y * 0.05) * 2.2 + y * 0.21)
            ray = max(0.0, math.sin((x + y * 0.45) * 0.045)) ** 6
            c.blend(x, y, (150, 220, 255), 0.06 * wave_light + 0.10 * ray * (1 - y / CLIENT_H))
    rnd = random.Random(3)
    for _ in range(26):
        bx, by, br = rnd.uniform(4, 236), rnd.uniform(4, 264), rnd.uniform(1.2, 4.5)
        c.shape(ring(bx, by, br, 0.9), (210, 240, 255), 0.55, (bx - 6, by - 6, bx + 6, by + 6))
        c.shape(circle(bx - br * 0.35, by - br * 0.35, br * 0.3), (255, 255, 255), 0.6,
                (bx - 6, by - 6, bx + 6, by + 6))
    left, top, right, bottom = DEFAULT_UNDO
    c.shape(rounded(left + 6, top + 1, right - 6, bottom - 1.5, 5), (255, 255, 255), 0.14,
            (left, top, right, bottom))
    undo_arrow(c, (left + right) // 2, (top + bottom) // 2, (230, 248, 255), 0.9)
    return c


def water_pane(radius):
    def paint(face):
        w, h = face.w, face.h
        body = rounded(0.5, 0.5, w - 0.5, h - 0.5, radius)
        inner = rounded(2, 2, w - 2, h - 2, radius - 1.5)
        face.shape(rounded(1.5, 2.5, w - 0.5, h + 0.5, radius), (4, 24, 52), 0.35)
        face.shape(body, (33, 104, 152))
        face.shape(inner, lambda x, y: mix((236, 249, 255), (150, 208, 238), y / h))
        gloss = rounded(4, 3, w - 4, h * 0.46, radius - 3)
        face.shape(gloss, (255, 255, 255), 0.45)
        face.shape(lambda x, y: y > h - 9 and inner(x, y),
                   lambda x, y: (110, 180, 220), 0.25)
    return paint


def ember_background():
    c = Canvas(CLIENT_W, CLIENT_H)
    c.vertical_gradient((44, 40, 38), (18, 16, 16))
    for y in range(CLIENT_H):
        for x in range(CLIENT_W):
            d = math.hypot((x - 120) / 150, (y - 300) / 120)
            c.blend(x, y, (230, 96, 20), max(0.0, 0.55 - d * 0.5))
            if (x + y) % 6 == 0:
                c.blend(x, y, (0, 0, 0), 0.10)
    rnd = random.Random(11)
    for _ in range(40):
        sx, sy = rnd.uniform(0, 240), rnd.uniform(120, 268)
        c.shape(circle(sx, sy, rnd.uniform(0.5, 1.3)), (255, 190, 90), rnd.uniform(0.4, 0.9),
                (sx - 2, sy - 2, sx + 2, sy + 2))
    left, top, right, bottom = ember_undo()
    undo_arrow(c, (left + right) // 2, (top + bottom) // 2, (255, 170, 80), 0.95)
    return c


def ember_pane(radius):
    def paint(face):
        w, h = face.w, face.h
        face.shape(rounded(0.5, 0.5, w - 0.5, h - 0.5, radius), (232, 120, 30))
        face.shape(rounded(2.5, 2.5, w - 2.5, h - 2.5, radius - 2),
                   lambda x, y: mix((66, 58, 54), (32, 28, 27), y / h))
        face.shape(lambda x, y: 4 <= y <= 5 and radius <= x <= w - radius, (255, 200, 140), 0.25)
    return paint


def ember_large():
    return [(12, 10 + i * 60, 228, 66 + i * 60) for i in range(4)]


def ember_small():
    return [(12 + col * 111, 10 + row * 80, 117 + col * 111, 86 + row * 80)
            for row in range(3) for col in range(2)]


def ember_undo():
    return (96, 251, 144, 267)


def rect_text(rect):
    left, top, right, bottom = rect
    return "%d,%d,%d,%d" % (top, left, bottom, right)


def write_skin(name, info, pictures, view_settings, rects=None, text_rects=None):
    lines = ["; Tallomat skin. Rectangles are top,left,bottom,right; colours blue,green,red.", ""]
    lines.append("[Skin]")
    for key in ("Name", "Description", "Author", "Copyright"):
        lines.append("%s=%s" % (key, info[key]))
    if pictures:
        lines += ["", "[Bitmaps]"]
        lines += ["%s=%s" % kv for kv in pictures]
    for section, table in (("CounterRect", rects), ("TextRect", text_rects)):
        if table:
            lines += ["", "[%s]" % section]
            lines += ["%s=%s" % (key, rect_text(r)) for key, r in table]
    for section, values in view_settings:
        lines += ["", "[%s]" % section]
        lines += ["%s=%s" % kv for kv in values]
    with open(os.path.join(SKINS, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def text_inset(rect, dx, dy):
    left, top, right, bottom = rect
    return (left + dx, top + dy, right - dx, bottom - dy + 2)


def make_water():
    back = water_background()
    back.save_bmp(os.path.join(SKINS, "water_back.bmp"))
    pictures = [("Background", "water_back.bmp"), ("Lock", "water_lock.bmp"),
                ("Increment", "water_up.bmp"), ("Decrement", "water_down.bmp"),
                ("Active", "water_active.bmp")]
    for i, rect in enumerate(DEFAULT_LARGE):
        face_from(back, rect, water_pane(12)).save_bmp(
            os.path.join(SKINS, "water_large%d.bmp" % (i + 1)))
        pictures.append(("BtnLarge%d" % (i + 1), "water_large%d.bmp" % (i + 1)))
    for i, rect in enumerate(DEFAULT_SMALL):
        face_from(back, rect, water_pane(10)).save_bmp(
            os.path.join(SKINS, "water_small%d.bmp" % (i + 1)))
        pictures.append(("BtnSmall%d" % (i + 1), "water_small%d.bmp" % (i + 1)))
    lock_marker((52, 98, 140), (90, 130, 160), (220, 240, 250)).save_bmp(
        os.path.join(SKINS, "water_lock.bmp"))
    arrow_marker((40, 170, 90), True, (20, 90, 50)).save_bmp(os.path.join(SKINS, "water_up.bmp"))
    arrow_marker((220, 80, 60), False, (120, 40, 30)).save_bmp(
        os.path.join(SKINS, "water_down.bmp"))
    active_marker((255, 196, 40), (170, 110, 10)).save_bmp(
        os.path.join(SKINS, "water_active.bmp"))
    rects = [("BtnLarge%d" % (i + 1), r) for i, r in enumerate(DEFAULT_LARGE)]
    rects += [("BtnSmall%d" % (i + 1), r) for i, r in enumerate(DEFAULT_SMALL)]
    texts = [("BtnLarge%d" % (i + 1), text_inset(r, 12, 6)) for i, r in enumerate(DEFAULT_LARGE)]
    texts += [("BtnSmall%d" % (i + 1), text_inset(r, 8, 5)) for i, r in enumerate(DEFAULT_SMALL)]
    navy, blue = "102,58,11", "122,79,29"  # blue,green,red
    write_skin("water.ini", {
        "Name": "Water",
        "Description": "Clear glass panes over deep blue water. Large bold values, names "
                       "beside the pictures; tap the arrow below the panes to undo.",
        "Author": "Tallomat",
        "Copyright": "Copyright (c) Quillon Software. Free to use with Tallomat.",
    }, pictures, [
        ("LargeView", [("UndoRect", "253, 95, 268, 145"), ("StackNameIcon", "0"),
                       ("StackValueIcon", "0"), ("ValueFontName", "Tahoma"),
                       ("ValueFontSize", "20"), ("ValueFontWeight", "700"),
                       ("ValueFontColor", navy), ("NameFontName", "Tahoma"),
                       ("NameFontSize", "10"), ("NameFontWeight", "400"),
                       ("NameFontColor", blue)]),
        ("SmallView", [("UndoRect", "253, 95, 268, 145"), ("StackNameIcon", "1"),
                       ("StackValueIcon", "1"), ("ValueFontName", "Tahoma"),
                       ("ValueFontSize", "16"), ("ValueFontWeight", "700"),
                       ("ValueFontColor", navy), ("NameFontName", "Tahoma"),
                       ("NameFontSize", "8"), ("NameFontWeight", "400"),
                       ("NameFontColor", blue)]),
    ], rects, texts)


def make_ember():
    back = ember_background()
    back.save_bmp(os.path.join(SKINS, "ember_back.bmp"))
    pictures = [("Background", "ember_back.bmp"), ("Lock", "ember_lock.bmp"),
                ("Increment", "ember_up.bmp"), ("Decrement", "ember_down.bmp"),
                ("Active", "ember_active.bmp")]
    for i, rect in enumerate(ember_large()):
        face_from(back, rect, ember_pane(7)).save_bmp(
            os.path.join(SKINS, "ember_large%d.bmp" % (i + 1)))
        pictures.append(("BtnLarge%d" % (i + 1), "ember_large%d.bmp" % (i + 1)))
    for i, rect in enumerate(ember_small()):
        face_from(back, rect, ember_pane(6)).save_bmp(
            os.path.join(SKINS, "ember_small%d.bmp" % (i + 1)))
        pictures.append(("BtnSmall%d" % (i + 1), "ember_small%d.bmp" % (i + 1)))
    lock_marker((200, 110, 40), (240, 170, 90), (40, 30, 25)).save_bmp(
        os.path.join(SKINS, "ember_lock.bmp"))
    arrow_marker((255, 170, 60), True, (150, 70, 10)).save_bmp(
        os.path.join(SKINS, "ember_up.bmp"))
    arrow_marker((120, 190, 255), False, (40, 80, 140)).save_bmp(
        os.path.join(SKINS, "ember_down.bmp"))
    active_marker((255, 90, 40), (130, 30, 10), 8).save_bmp(
        os.path.join(SKINS, "ember_active.bmp"))
    rects = [("BtnLarge%d" % (i + 1), r) for i, r in enumerate(ember_large())]
    rects += [("BtnSmall%d" % (i + 1), r) for i, r in enumerate(ember_small())]
    texts = [("BtnLarge%d" % (i + 1), text_inset(r, 10, 5)) for i, r in enumerate(ember_large())]
    texts += [("BtnSmall%d" % (i + 1), text_inset(r, 7, 5)) for i, r in enumerate(ember_small())]
    amber, cream = "48,160,255", "200,226,245"  # blue,green,red
    write_skin("ember.ini", {
        "Name": "Ember",
        "Description": "Dark slate panes edged in glowing orange, for counting by night. "
                       "Pictures sit above the names; the focus mark glows at the top right.",
        "Author": "Tallomat",
        "Copyright": "Copyright (c) Quillon Software. Free to use with Tallomat.",
    }, pictures, [
        ("LargeView", [("UndoRect", rect_text(ember_undo())), ("StackNameIcon", "1"),
                       ("StackValueIcon", "1"), ("ValueFontName", "Tahoma"),
                       ("ValueFontSize", "20"), ("ValueFontWeight", "700"),
                       ("ValueFontColor", amber), ("NameFontName", "Tahoma"),
                       ("NameFontSize", "8"), ("NameFontWeight", "700"),
                       ("NameFontColor", cream)]),
        ("SmallView", [("UndoRect", rect_text(ember_undo())), ("StackNameIcon", "1"),
                       ("StackValueIcon", "1"), ("ValueFontName", "Tahoma"),
                       ("ValueFontSize", "16"), ("ValueFontWeight", "700"),
                       ("ValueFontColor", amber), ("NameFontName", "Tahoma"),
                       ("NameFontSize", "8"), ("NameFontWeight", "700"),
                       ("NameFontColor", cream)]),
    ], rects, texts)


def paper_background():
    """White paper with the undo arrow below the panes."""
    back = Canvas(240, 268, (255, 255, 255))
    left, top, right, bottom = DEFAULT_UNDO
    undo_arrow(back, (left + right) // 2, (top + bottom) // 2, (64, 64, 64))
    return back


def make_paper():
    """The program's own rounded panes on white paper, with black markers and an undo arrow."""
    paper_background().save_bmp(os.path.join(SKINS, "paper_back.bmp"))
    black, grey, white = (0, 0, 0), (96, 96, 96), (255, 255, 255)
    lock_marker(black, grey, white).save_bmp(os.path.join(SKINS, "paper_lock.bmp"))
    arrow_marker(white, True, black).save_bmp(os.path.join(SKINS, "paper_up.bmp"))
    arrow_marker(grey, False, black).save_bmp(os.path.join(SKINS, "paper_down.bmp"))
    active_marker(black, black).save_bmp(os.path.join(SKINS, "paper_active.bmp"))
    pictures = [("Background", "paper_back.bmp"), ("Lock", "paper_lock.bmp"),
                ("Increment", "paper_up.bmp"), ("Decrement", "paper_down.bmp"),
                ("Active", "paper_active.bmp")]
    rects = [("BtnLarge%d" % (i + 1), r) for i, r in enumerate(DEFAULT_LARGE)]
    rects += [("BtnSmall%d" % (i + 1), r) for i, r in enumerate(DEFAULT_SMALL)]
    # Inside the panes' frame lines, clear of their rounded corners.
    texts = [("BtnLarge%d" % (i + 1), text_inset(r, 10, 6)) for i, r in enumerate(DEFAULT_LARGE)]
    texts += [("BtnSmall%d" % (i + 1), text_inset(r, 7, 5)) for i, r in enumerate(DEFAULT_SMALL)]
    write_skin("paper.ini", {
        "Name": "Paper",
        "Description": "Plain black on white paper: panes drawn by the program itself, small "
                       "black marks, the undo arrow below the panes. Light and quick on any "
                       "handheld.",
        "Author": "Tallomat",
        "Copyright": "Copyright (c) Quillon Software. Free to use with Tallomat.",
    }, pictures, [
        ("LargeView", [("UndoRect", rect_text(DEFAULT_UNDO)), ("ValueFontName", "Tahoma"),
                       ("ValueFontSize", "18"), ("ValueFontWeight", "700"),
                       ("ValueFontColor", "0,0,0"), ("NameFontName", "Tahoma"),
                       ("NameFontSize", "10"), ("NameFontWeight", "400"),
                       ("NameFontColor", "64,64,64")]),
        ("SmallView", [("UndoRect", rect_text(DEFAULT_UNDO)), ("StackNameIcon", "1"),
                       ("StackValueIcon", "1"), ("ValueFontName", "Tahoma"),
                       ("ValueFontSize", "14"), ("ValueFontWeight", "700"),
                       ("ValueFontColor", "0,0,0"), ("NameFontName", "Tahoma"),
                       ("NameFontSize", "8"), ("NameFontWeight", "400"),
                       ("NameFontColor", "64,64,64")]),
    ], rects, texts)


# ---------------------------------------------------------------------------------------------
# Counter pictures, 32 x 32 on the key colour.

def picture(draw):
    c = Canvas(32, 32, KEY, keyed=True)
    draw(c)
    return c


def grave(c):
    stone = polygon([(7, 30), (7, 12), (9, 6), (16, 3), (23, 6), (25, 12), (25, 30)])
    c.shape(stone, (70, 72, 78))
    c.shape(polygon([(8.5, 29), (8.5, 12.5), (10.2, 7.4), (16, 4.8), (21.8, 7.4), (23.5, 12.5),
                     (23.5, 29)]), lambda x, y: mix((176, 178, 186), (128, 130, 138), y / 32))
    c.shape(lambda x, y: 15 <= x < 17 and 9 <= y < 22, (80, 82, 88))
    c.shape(lambda x, y: 12 <= x < 20 and 12 <= y < 14, (80, 82, 88))
    c.shape(lambda x, y: 2 <= x < 30 and 29 <= y < 32, (70, 130, 50))
    c.shape(lambda x, y: 3 <= x < 29 and 28 <= y < 29.5, (110, 170, 70), 0.8)


def apple(c):
    c.shape(circle(12, 19, 9), (200, 30, 30))
    c.shape(circle(20, 19, 9), (200, 30, 30))
    c.shape(circle(16, 24, 8), (180, 20, 25))
    c.shape(circle(11, 15, 3), (255, 160, 150), 0.6)
    c.shape(thick_line(16, 11, 18, 4, 2), (90, 60, 20))
    c.shape(polygon([(18, 8), (26, 3), (24, 9)]), (60, 160, 50))


def star(c):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = 14 if i % 2 == 0 else 6
        pts.append((16 + r * math.cos(a), 17 + r * math.sin(a)))
    c.shape(polygon(pts), (200, 140, 0))
    inner = [(16 + (p[0] - 16) * 0.78, 17 + (p[1] - 17) * 0.78) for p in pts]
    c.shape(polygon(inner), (255, 210, 40))


def cup(c):
    for y in range(32):
        for x in range(32):
            c.set(x, y, mix((250, 238, 214), (226, 200, 160), (x + y) / 64))
    c.shape(ring(23, 17, 5, 2), (240, 240, 240))
    c.shape(polygon([(6, 10), (24, 10), (22, 26), (8, 26)]), (245, 245, 245))
    c.shape(lambda x, y: 7 <= x <= 23 and 10 <= y <= 13, (110, 60, 30))
    c.shape(lambda x, y: 4 <= x <= 27 and 26 <= y <= 28, (200, 200, 200))
    for sx in (11, 16, 20):
        c.shape(thick_line(sx, 8, sx + 1.5, 3, 1.4), (160, 150, 140), 0.7)


def sun(c):
    for y in range(32):
        for x in range(32):
            c.set(x, y, mix((120, 190, 250), (200, 230, 255), y / 32))
    for i in range(12):
        a = i * math.pi / 6
        c.shape(thick_line(16 + 9 * math.cos(a), 16 + 9 * math.sin(a),
                           16 + 14 * math.cos(a), 16 + 14 * math.sin(a), 2), (255, 170, 0))
    c.shape(circle(16, 16, 8), (255, 200, 30))
    c.shape(circle(14, 14, 4), (255, 240, 150), 0.7)


def drop(c):
    c.shape(lambda x, y: circle(16, 20, 9)(x, y) or polygon([(16, 2), (24.5, 17), (7.5, 17)])(x, y),
            lambda x, y: mix((120, 200, 255), (20, 90, 200), y / 32))
    c.shape(circle(12.5, 20, 2.6), (255, 255, 255), 0.75)


# ---------------------------------------------------------------------------------------------
# Counter sounds, 8-bit mono at 11025 samples per second.

RATE = 11025


def write_wave(name, samples):
    data = bytes(max(0, min(255, int(128 + 110 * s))) for s in samples)
    with wave.open(os.path.join(SOUNDS, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(data)


def envelope(i, n, attack=0.01, release=0.05):
    t = i / RATE
    total = n / RATE
    return min(1.0, t / attack if attack else 1.0, (total - t) / release if release else 1.0)


def slide():
    n = int(RATE * 0.45)
    phase, out = 0.0, []
    for i in range(n):
        f = 500 + 1100 * (i / n) ** 1.4 + 12 * math.sin(i / RATE * 2 * math.pi * 7)
        phase += 2 * math.pi * f / RATE
        out.append(0.8 * envelope(i, n, 0.02, 0.08) * math.sin(phase))
    return out


def click():
    n = int(RATE * 0.035)
    rnd = random.Random(5)
    return [math.exp(-i / 40) * (0.7 * math.sin(i * 2 * math.pi * 2200 / RATE) +
                                 0.3 * rnd.uniform(-1, 1)) for i in range(n)]


def bell():
    n = int(RATE * 0.8)
    out = []
    for i in range(n):
        t = i / RATE
        s = sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t * d)
                for f, a, d in ((880, 0.55, 4), (1760, 0.25, 6), (2640, 0.12, 9), (1320, 0.1, 5)))
        out.append(s * min(1.0, t / 0.003))
    return out


def pop():
    n = int(RATE * 0.12)
    phase, out = 0.0, []
    for i in range(n):
        f = 300 + 1500 * (i / n)
        phase += 2 * math.pi * f / RATE
        out.append(0.9 * math.exp(-i / 300) * math.sin(phase))
    return out


def chime():
    out = []
    for f, length in ((660, 0.12), (990, 0.22)):
        n = int(RATE * length)
        out += [0.7 * envelope(i, n, 0.005, 0.06) * math.sin(2 * math.pi * f * i / RATE)
                for i in range(n)]
    return out


# ---------------------------------------------------------------------------------------------

def convert(source, target, *options):
    tool = shutil.which("convert")
    if tool is None:
        sys.exit("make_media: ImageMagick's convert is needed for %s" % target)
    subprocess.run([tool, source, *options, target], check=True)


def main():
    for folder in (SKINS, IMAGES, SOUNDS):
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
    make_water()
    make_ember()
    make_paper()

    picture(apple).save_bmp(os.path.join(IMAGES, "apple.bmp"))
    picture(star).save_bmp(os.path.join(IMAGES, "star.bmp"))
    picture(drop).save_bmp(os.path.join(IMAGES, "drop.bmp"))
    work = os.path.join(IMAGES, "work.bmp")
    picture(grave).save_bmp(work)
    # The GIF keeps the key colour as its transparent colour, so either way of keying works.
    convert(work, os.path.join(IMAGES, "Grave.gif"), "-transparent", "rgb(255,0,255)")
    picture(cup).save_bmp(work)
    convert(work, os.path.join(IMAGES, "cup.jpg"), "-quality", "90")
    picture(sun).save_bmp(work)
    convert(work, os.path.join(IMAGES, "sun.jpg"), "-quality", "90")
    os.remove(work)

    write_wave("slide.wav", slide())
    write_wave("click.wav", click())
    write_wave("bell.wav", bell())
    write_wave("pop.wav", pop())
    write_wave("chime.wav", chime())


if __name__ == "__main__":
    main()
