#!/usr/bin/env python3
"""Draws the installer's picture (setup.bmp, 118x226) and icon (setup.ico, 32x32 and 16x16),
both 16 colours, with the standard library only. Run from any folder; writes beside itself."""
import os
import struct

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
CLEAR = -1

BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, left, top, right, bottom, colour):
        for y in range(top, bottom):
            for x in range(left, right):
                self.put(x, y, colour)

    def round_rect(self, left, top, right, bottom, radius, colour):
        for y in range(top, bottom):
            for x in range(left, right):
                dx = max(left + radius - x - 0.5, 0, x + 0.5 - (right - radius))
                dy = max(top + radius - y - 0.5, 0, y + 0.5 - (bottom - radius))
                if dx * dx + dy * dy <= radius * radius:
                    self.put(x, y, colour)

    def disc(self, cx, cy, radius, colour):
        for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
            for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            half = width / 2
            for yy in range(int(y - half + 0.5), int(y + half + 0.5)):
                for xx in range(int(x - half + 0.5), int(x + half + 0.5)):
                    self.put(xx, yy, colour)


# Seven-segment digits: segments a b c d e f g.
SEGMENTS = {
    '0': 'abcdef', '1': 'bc', '2': 'abdeg', '3': 'abcdg', '4': 'bcfg',
    '5': 'acdfg', '6': 'acdefg', '7': 'abc', '8': 'abcdefg', '9': 'abcdfg',
}


def digit(canvas, ch, left, top, width, height, thick, colour):
    mid = top + (height - thick) // 2
    bars = {
        'a': (left + thick, top, left + width - thick, top + thick),
        'd': (left + thick, top + height - thick, left + width - thick, top + height),
        'g': (left + thick, mid, left + width - thick, mid + thick),
        'f': (left, top + thick, left + thick, mid),
        'b': (left + width - thick, top + thick, left + width, mid),
        'e': (left, mid + thick, left + thick, top + height - thick),
        'c': (left + width - thick, mid + thick, left + width, top + height - thick),
    }
    for segment in SEGMENTS[ch]:
        canvas.rect(*bars[segment], colour)


def tally(canvas, left, top, height, gap, stroke, colour, slash_colour):
    for i in range(4):
        x = left + i * gap
        canvas.line(x, top, x, top + height, colour, stroke)
    canvas.line(left - gap // 2, top + height - 1, left + 3 * gap + gap // 2, top + 1,
                slash_colour, stroke)


def draw_picture():
    width, height = 118, 226
    canvas = Canvas(width, height, BLACK)
    # Night-blue backdrop: black at the top to blue at the bottom, ordered dither.
    for y in range(height):
        level = y / (height - 1) * 2.0
        for x in range(width):
            threshold = (BAYER[y % 4][x % 4] + 0.5) / 16
            if level < 1.0:
                canvas.pixels[y][x] = NAVY if level > threshold else BLACK
            else:
                canvas.pixels[y][x] = BLUE if level - 1.0 > threshold else NAVY
    # Stars.
    for x, y in [(12, 14), (40, 9), (97, 20), (78, 38), (20, 44), (106, 60), (6, 80), (60, 24)]:
        canvas.put(x, y, WHITE)
        canvas.put(x + 1, y, SILVER)
    # The handheld.
    canvas.round_rect(22, 46, 98, 196, 10, GRAY)
    canvas.round_rect(20, 44, 96, 194, 10, SILVER)
    canvas.round_rect(22, 46, 94, 192, 9, WHITE)
    canvas.round_rect(24, 48, 92, 190, 8, SILVER)
    canvas.rect(30, 58, 86, 150, BLACK)
    canvas.rect(31, 59, 85, 149, WHITE)
    canvas.rect(31, 59, 85, 66, NAVY)
    canvas.rect(33, 61, 45, 64, WHITE)
    # Its screen: a count and its tally.
    digit(canvas, '4', 37, 74, 18, 32, 4, BLACK)
    digit(canvas, '2', 60, 74, 18, 32, 4, BLACK)
    canvas.rect(35, 113, 81, 114, SILVER)
    tally(canvas, 42, 120, 22, 9, 3, NAVY, RED)
    # Hardware buttons and the speaker.
    for cx in (36, 50, 66, 80):
        canvas.disc(cx, 172, 5, GRAY)
        canvas.disc(cx - 0.5, 171.5, 4, SILVER)
    canvas.round_rect(50, 158, 67, 163, 2, GRAY)
    return canvas


def draw_icon(size):
    canvas = Canvas(size, size, CLEAR)
    if size == 32:
        canvas.round_rect(5, 1, 28, 31, 4, BLACK)
        canvas.round_rect(6, 2, 27, 30, 3, SILVER)
        canvas.rect(8, 4, 25, 22, BLACK)
        canvas.rect(9, 5, 24, 21, WHITE)
        tally(canvas, 11, 7, 12, 3, 1, NAVY, RED)
        canvas.line(10, 18, 22, 8, RED, 2)
        for cx in (10, 16, 22):
            canvas.disc(cx + 0.5, 26, 2, GRAY)
    else:
        canvas.round_rect(2, 0, 14, 16, 2, BLACK)
        canvas.round_rect(3, 1, 13, 15, 1, SILVER)
        canvas.rect(4, 2, 12, 11, WHITE)
        for x in (5, 7, 9):
            canvas.line(x, 3, x, 9, NAVY)
        canvas.line(4, 9, 11, 3, RED)
        canvas.rect(5, 12, 7, 14, GRAY)
        canvas.rect(9, 12, 11, 14, GRAY)
    return canvas


def palette_bytes():
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)


def pixel_rows(canvas):
    """The 4-bit rows, bottom row first, each padded to 4 bytes."""
    stride = ((canvas.width * 4 + 31) // 32) * 4
    data = bytearray()
    for row in reversed(canvas.pixels):
        values = [max(v, 0) for v in row] + [0]
        packed = bytes((values[i] << 4) | (values[i + 1] if i + 1 < canvas.width else 0)
                       for i in range(0, canvas.width, 2))
        data += packed + bytes(stride - len(packed))
    return bytes(data)


def mask_rows(canvas):
    stride = ((canvas.width + 31) // 32) * 4
    data = bytearray()
    for row in reversed(canvas.pixels):
        bits = bytearray(stride)
        for x, value in enumerate(row):
            if value == CLEAR:
                bits[x // 8] |= 0x80 >> (x % 8)
        data += bits
    return bytes(data)


def info_header(width, height, image_size):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, image_size, 0, 0, 16, 16)


def write_bmp(path, canvas):
    pixels = pixel_rows(canvas)
    offset = 14 + 40 + 64
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(path, 'wb') as out:
        out.write(header + info_header(canvas.width, canvas.height, len(pixels)) +
                  palette_bytes() + pixels)


def write_ico(path, canvases):
    images = []
    for canvas in canvases:
        xor, mask = pixel_rows(canvas), mask_rows(canvas)
        images.append(info_header(canvas.width, canvas.height * 2, len(xor) + len(mask)) +
                      palette_bytes() + xor + mask)
    offset = 6 + 16 * len(images)
    directory = struct.pack('<HHH', 0, 1, len(images))
    for canvas, image in zip(canvases, images):
        directory += struct.pack('<BBBBHHII', canvas.width, canvas.height, 16, 0, 1, 4,
                                 len(image), offset)
        offset += len(image)
    with open(path, 'wb') as out:
        out.write(directory + b''.join(images))


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, 'setup.bmp'), draw_picture())
    write_ico(os.path.join(here, 'setup.ico'), [draw_icon(32), draw_icon(16)])
