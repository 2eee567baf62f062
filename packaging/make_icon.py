#!/usr/bin/env python3
"""Draws the program's icon: a circular green badge with a white waveform trace inside a silver
ring, 48 x 48 in 256 colours. Writes corvane.png (indexed, with per-entry transparency),
corvane.ico (one 8-bit image with a 1-bit mask) and corvane.svg, the same shapes and gradients
as vectors for the sizes the bitmap does not serve. Standard library only, so that the committed
files can be made again anywhere: python3 packaging/make_icon.py
"""

import math
import os
import struct
import zlib

SIZE = 48
SUPER = 4  # subpixels per pixel along each axis, for smooth edges
CENTRE = SIZE / 2
RING_OUTER = 23.2
RING_INNER = 19.4
TRACE_HALF_WIDTH = 1.15


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def trace_y(x):
    """The waveform: a few cycles under a bell-shaped envelope, centred on the badge."""
    u = (x - CENTRE) / 13.0
    envelope = math.exp(-1.6 * u * u)
    return CENTRE - 9.0 * envelope * math.sin(2.0 * math.pi * (x - CENTRE) / 9.5 + 0.5)


TRACE = [(x / 20.0, trace_y(x / 20.0)) for x in range(int(9 * 20), int(39 * 20) + 1)]


def distance_to_trace(px, py):
    best = 1e9
    lo = max(0, int((px - 2.5 - 9) * 20))
    hi = min(len(TRACE) - 1, int((px + 2.5 - 9) * 20))
    for i in range(lo, hi):
        (x1, y1), (x2, y2) = TRACE[i], TRACE[i + 1]
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy)))
        d = math.hypot(px - (x1 + t * dx), py - (y1 + t * dy))
        best = min(best, d)
    return best


def shade(px, py):
    """Colour (r, g, b) and coverage 0/1 of one subpixel."""
    r = math.hypot(px - CENTRE, py - CENTRE)
    if r > RING_OUTER:
        return (0, 0, 0), 0.0
    if r > RING_INNER:
        # Brushed silver: light at the top left, darker towards the bottom right.
        t = (px + py) / (2 * SIZE)
        return lerp((236, 238, 242), (128, 132, 142), t), 1.0
    if r > RING_INNER - 0.8:
        return (20, 70, 35), 1.0  # the badge's rim, a dark line inside the ring
    if distance_to_trace(px, py) <= TRACE_HALF_WIDTH and 9 <= px <= 39:
        return (255, 255, 255), 1.0
    # Green badge, lit from the upper left.
    d = math.hypot(px - CENTRE + 6, py - CENTRE + 7) / (RING_INNER + 8)
    return lerp((90, 214, 110), (8, 104, 40), min(1.0, d)), 1.0


def render():
    pixels = []
    n = SUPER * SUPER
    for y in range(SIZE):
        for x in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            cover = 0.0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    colour, a = shade(x + (sx + 0.5) / SUPER, y + (sy + 0.5) / SUPER)
                    cover += a
                    for i in range(3):
                        acc[i] += colour[i] * a
            if cover == 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(c / cover)) for c in acc) +
                              (int(round(255 * cover / n)),))
    return pixels


def median_cut(colours, count):
    """Splits the weighted colour set into at most `count` boxes; returns their means."""
    boxes = [list(colours.items())]
    while len(boxes) < count:
        boxes.sort(key=lambda b: -sum(w for _, w in b) if len(b) > 1 else 0)
        box = boxes[0]
        if len(box) < 2:
            break
        ranges = [max(c[i] for c, _ in box) - min(c[i] for c, _ in box) for i in range(4)]
        axis = ranges.index(max(ranges))
        box.sort(key=lambda item: item[0][axis])
        total = sum(w for _, w in box)
        run, cut = 0, 1
        for i, (_, w) in enumerate(box):
            run += w
            if run * 2 >= total:
                cut = max(1, min(len(box) - 1, i + 1))
                break
        boxes[0:1] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(w for _, w in box)
        palette.append(tuple(int(round(sum(c[i] * w for c, w in box) / total)) for i in range(4)))
    return palette


def quantize(pixels):
    """Index 0 is fully transparent; up to 255 more colours from the opaque and edge pixels."""
    counts = {}
    for p in pixels:
        if p[3] > 0:
            counts[p] = counts.get(p, 0) + 1
    palette = [(0, 0, 0, 0)] + median_cut(counts, 255)
    while len(palette) < 256:
        palette.append((0, 0, 0, 255))
    cache = {}

    def nearest(p):
        if p[3] == 0:
            return 0
        if p not in cache:
            cache[p] = min(range(1, 256), key=lambda i: sum((a - b) ** 2
                                                            for a, b in zip(p, palette[i])))
        return cache[p]

    return palette, [nearest(p) for p in pixels]


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, palette, indices):
    rows = b"".join(b"\x00" + bytes(indices[y * SIZE:(y + 1) * SIZE]) for y in range(SIZE))
    data = (b"\x89PNG\r\n\x1a\n" +
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0)) +
            png_chunk(b"PLTE", b"".join(bytes(c[:3]) for c in palette)) +
            png_chunk(b"tRNS", bytes(c[3] for c in palette)) +
            png_chunk(b"IDAT", zlib.compress(rows, 9)) +
            png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def write_ico(path, palette, indices):
    # An 8-bit DIB (bottom-up, height doubled for the mask) and a 1-bit mask: set = transparent.
    xor = b"".join(bytes(indices[y * SIZE:(y + 1) * SIZE]) for y in reversed(range(SIZE)))
    mask_row_bytes = ((SIZE + 31) // 32) * 4
    mask = b""
    for y in reversed(range(SIZE)):
        bits = bytearray(mask_row_bytes)
        for x in range(SIZE):
            if palette[indices[y * SIZE + x]][3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0, len(xor) + len(mask),
                         0, 0, 256, 0)
    colours = b"".join(bytes((c[2], c[1], c[0], 0)) for c in palette)
    image = header + colours + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8,
                                                           len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + image)


def write_svg(path):
    # The bitmap's shapes, painted in the same order: badge, trace, rim, ring. The gradients
    # are the ones shade() interpolates, so both files show the same icon.
    def hex_colour(c):
        return "#%02x%02x%02x" % c

    rim_radius = RING_INNER - 0.8
    points = " ".join("%.2f,%.2f" % (x / 4.0, trace_y(x / 4.0))
                      for x in range(9 * 4, 39 * 4 + 1))
    svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">
  <defs>
    <radialGradient id="badge" gradientUnits="userSpaceOnUse" cx="{CENTRE - 6:g}" cy="{CENTRE - 7:g}" r="{RING_INNER + 8:g}">
      <stop offset="0" stop-color="{hex_colour((90, 214, 110))}"/>
      <stop offset="1" stop-color="{hex_colour((8, 104, 40))}"/>
    </radialGradient>
    <linearGradient id="silver" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="{SIZE}" y2="{SIZE}">
      <stop offset="0" stop-color="{hex_colour((236, 238, 242))}"/>
      <stop offset="1" stop-color="{hex_colour((128, 132, 142))}"/>
    </linearGradient>
  </defs>
  <circle cx="{CENTRE:g}" cy="{CENTRE:g}" r="{rim_radius:g}" fill="url(#badge)"/>
  <polyline fill="none" stroke="#ffffff" stroke-width="{2 * TRACE_HALF_WIDTH:g}" stroke-linejoin="round"
    points="{points}"/>
  <circle cx="{CENTRE:g}" cy="{CENTRE:g}" r="{RING_INNER - 0.4:g}" fill="none" stroke="{hex_colour((20, 70, 35))}" stroke-width="0.8"/>
  <circle cx="{CENTRE:g}" cy="{CENTRE:g}" r="{(RING_OUTER + RING_INNER) / 2:g}" fill="none" stroke="url(#silver)" stroke-width="{RING_OUTER - RING_INNER:g}"/>
</svg>
"""
    with open(path, "w", encoding="utf-8") as f:
        f.write(svg)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    palette, indices = quantize(render())
    write_png(os.path.join(here, "corvane.png"), palette, indices)
    write_ico(os.path.join(here, "corvane.ico"), palette, indices)
    write_svg(os.path.join(here, "corvane.svg"))


if __name__ == "__main__":
    main()
