#!/usr/bin/env python3
"""Draws Tallomat's icons: tallomat.ico (the application, a tally of five) and button.ico (a
hardware button, the default picture of a button without an icon of its own).

Only the Python standard library is used. Each .ico holds 16, 32 and 48 pixel images of 32 bits
with an alpha channel and the matching AND mask. Run from anywhere; the files go beside this
script.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4  # per axis, for anti-aliased edges


class Canvas:
    """Straight-alpha RGBA pixels in [0, 1]; shapes are painted over with coverage."""

    def __init__(self, size):
        self.size = size
        self.px = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]

    def paint(self, inside, colour):
        """Paints where inside(x, y) holds, x and y in units of the icon (0..1 across it).
        colour is (r, g, b[, a]) or a function of y giving one."""
        n = self.size
        shade = colour if callable(colour) else (lambda y: colour)
        for py in range(n):
            for px in range(n):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        x = (px + (sx + 0.5) / SAMPLES) / n
                        y = (py + (sy + 0.5) / SAMPLES) / n
                        hits += inside(x, y)
                if not hits:
                    continue
                col = shade((py + 0.5) / n)
                a = (col[3] if len(col) > 3 else 1.0) * hits / (SAMPLES * SAMPLES)
                p = self.px[py][px]
                out = a + p[3] * (1 - a)
                for i in range(3):
                    p[i] = (col[i] * a + p[i] * p[3] * (1 - a)) / out
                p[3] = out


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def segment(x0, y0, x1, y1, half_width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        qx, qy = x0 + t * dx, y0 + t * dy
        return (x - qx) ** 2 + (y - qy) ** 2 <= half_width ** 2
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def vertical_gradient(top_colour, bottom_colour, top, bottom):
    """A colour function from top_colour at y = top to bottom_colour at y = bottom."""
    def shade(y):
        t = max(0.0, min(1.0, (y - top) / (bottom - top)))
        return tuple(a + (b - a) * t for a, b in zip(top_colour, bottom_colour))
    return shade


def draw_tallomat(size):
    c = Canvas(size)
    body = rounded_rect(0.04, 0.04, 0.96, 0.96, 0.2)
    c.paint(body, (0.05, 0.22, 0.42))
    inner = rounded_rect(0.08, 0.08, 0.92, 0.92, 0.16)
    c.paint(inner, vertical_gradient((0.30, 0.72, 0.92), (0.08, 0.40, 0.70), 0.08, 0.92))
    # Four strokes crossed by a fifth: a tally of five.
    stroke = 0.055 if size >= 32 else 0.07
    for x in (0.28, 0.42, 0.56, 0.70):
        c.paint(segment(x, 0.24, x, 0.76, stroke), (1.0, 1.0, 1.0))
    c.paint(segment(0.18, 0.66, 0.82, 0.32, stroke), (1.0, 0.80, 0.25))
    return c


def draw_button(size):
    c = Canvas(size)
    c.paint(circle(0.5, 0.54, 0.42), (0.15, 0.15, 0.18))
    face = circle(0.5, 0.5, 0.40)
    c.paint(face, vertical_gradient((0.86, 0.87, 0.90), (0.48, 0.50, 0.56), 0.10, 0.90))
    c.paint(circle(0.5, 0.5, 0.26), (0.62, 0.64, 0.70))
    c.paint(circle(0.5, 0.47, 0.22), (0.78, 0.80, 0.85))
    c.paint(circle(0.42, 0.36, 0.07), (1.0, 1.0, 1.0, 0.7))
    return c


def icon_image(canvas):
    """One BITMAPINFOHEADER image of an .ico: 32-bit colour rows, then the AND mask, both
    bottom-up."""
    n = canvas.size
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((n + 31) // 32) * 4
    for y in reversed(range(n)):
        row_mask = bytearray(mask_stride)
        for x in range(n):
            r, g, b, a = canvas.px[y][x]
            colour += bytes((round(b * 255), round(g * 255), round(r * 255), round(a * 255)))
            if a < 0.5:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    return header + bytes(colour) + bytes(mask)


def write_ico(path, draw, sizes=(16, 32, 48)):
    images = [icon_image(draw(size)) for size in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    write_ico(os.path.join(HERE, "tallomat.ico"), draw_tallomat)
    write_ico(os.path.join(HERE, "button.ico"), draw_button)
