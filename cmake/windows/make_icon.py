#!/usr/bin/env python3
"""Draws the application icon and writes it as a Windows .ico file.

    make_icon.py OUT.ico

The icon is a rounded square in the page's accent green holding a dark "H". Small sizes are
stored as 32-bit bitmaps, the 256-pixel one as PNG (as Windows expects). Nothing but the standard
library: the picture is drawn from a few shapes with supersampling.
"""
import struct
import sys
import zlib

ACCENT = (0x10, 0xB9, 0x81)
INK = (0x09, 0x0A, 0x0F)
SIZES = (16, 24, 32, 48, 256)


def coverage(x, y):
    """What covers the point (x, y) in a unit square: 'ink', 'accent' or None."""
    radius = 0.22
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    if (x - cx) ** 2 + (y - cy) ** 2 > radius ** 2:
        return None
    in_stem = (0.27 <= x <= 0.39 or 0.61 <= x <= 0.73) and 0.24 <= y <= 0.76
    in_bar = 0.39 <= x <= 0.61 and 0.45 <= y <= 0.56
    return 'ink' if in_stem or in_bar else 'accent'


def render(size):
    """Rows of RGBA pixels, top row first."""
    samples = 4 if size <= 48 else 2
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    hit = coverage((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if hit is None:
                        continue
                    colour = INK if hit == 'ink' else ACCENT
                    r += colour[0]
                    g += colour[1]
                    b += colour[2]
                    a += 1
            if a:
                row.append((r // a, g // a, b // a, a * 255 // (samples * samples)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def bitmap_entry(size, rows):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def png_entry(size, rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b''.join(b'\x00' + b''.join(bytes(p) for p in row) for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_entry(size, rows) if size >= 256 else bitmap_entry(size, rows)))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(data for _, data in images)
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
