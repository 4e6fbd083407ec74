#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The installed icons of the hicolor theme: every size the desktop entry's icon needs, each an
8-bit RGBA PNG of its folder's size that covers most of its square, with straight alpha (a soft
edge keeps its colour instead of darkening with its alpha, as a premultiplied file would), and a
scalable SVG with a square view box.

usage: check_icons.py THEME_DIR NAME"""
import struct
import sys
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path


def read_png(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace:
        raise ValueError(f"not 8-bit RGBA without interlacing (depth {depth}, colour type {colour})")
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def check(theme, name):
    faults = []
    for side in (16, 32, 48, 64, 128, 256):
        path = theme / f"{side}x{side}" / "apps" / f"{name}.png"
        try:
            width, height, rows = read_png(path)
        except (OSError, ValueError) as e:
            faults.append(f"{path}: {e}")
            continue
        if (width, height) != (side, side):
            faults.append(f"{path}: {width} x {height}, not {side} x {side}")
            continue
        pixels = [row[i:i + 4] for row in rows for i in range(0, len(row), 4)]
        covered = sum(1 for p in pixels if p[3] >= 128)
        soft = [p for p in pixels if 0 < p[3] < 160]
        # A premultiplied file can never hold a colour channel above its alpha.
        brighter = sum(1 for p in soft if max(p[:3]) > p[3] + 16)
        if covered < 0.6 * side * side:
            faults.append(f"{path}: only {covered} of {side * side} pixels are drawn")
        if not soft or brighter < len(soft) // 2:
            faults.append(f"{path}: the soft edge darkens with its alpha (premultiplied?): "
                          f"{brighter} of {len(soft)} pixels keep their colour")
    svg = theme / "scalable" / "apps" / f"{name}.svg"
    try:
        root = ET.parse(svg).getroot()
        box = root.get("viewBox", "").split()
        if root.tag != "{http://www.w3.org/2000/svg}svg" or len(box) != 4 or box[2] != box[3]:
            faults.append(f"{svg}: no SVG with a square view box")
    except (OSError, ET.ParseError) as e:
        faults.append(f"{svg}: {e}")
    return faults


if __name__ == "__main__":
    faults = check(Path(sys.argv[1]), sys.argv[2])
    print("\n".join(faults) if faults else "icons: every size, straight alpha, and the SVG")
    sys.exit(1 if faults else 0)
