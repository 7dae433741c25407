#!/usr/bin/env python3
"""Writes the hand-built GIF fixtures of the decoder tests into this directory.

Each file aims at one part of composing an animation: disposal methods, transparency, local colour
tables, interlacing, frames smaller than / offset in / sticking out of the logical screen, and LZW
streams that fill the 4096-entry table (with and without a clear code when it is full).
Two more (im_*.gif) are written by ImageMagick's encoder, so that the fixtures do not all share one encoder.
The references are made from these files by ImageMagick (make_references.sh), not by this script.
"""
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


class Lcg:
    """Deterministic pseudo-random numbers, the same on every Python version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self, n):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 16) % n


def lzw_encode(indices, min_size, clear_when_full=True):
    """GIF LZW. With clear_when_full=False the table stays full (a "deferred clear") until the end."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0

    def put(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {}, end + 1, min_size + 1

    table, nxt, size = reset()
    put(clear, size)
    w = None
    for k in indices:
        if w is None:
            w = k
            continue
        if (w, k) in table:
            w = table[(w, k)]
            continue
        put(w, size)
        if nxt < 4096:
            table[(w, k)] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
            if nxt == 4096 and clear_when_full:
                put(clear, size)
                table, nxt, size = reset()
        w = k
    if w is not None:
        put(w, size)
    # The decoder adds one more entry on reading the last code; the end code is read at its size.
    end_size = size
    while (1 << end_size) <= nxt and end_size < 12:
        end_size += 1
    put(end, end_size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def table_bytes(colors):
    n = 2
    while n < len(colors):
        n *= 2
    padded = list(colors) + [(0, 0, 0)] * (n - len(colors))
    return bytes(c for rgb in padded for c in rgb), n.bit_length() - 2


def interlace_rows(rows):
    h = len(rows)
    order = list(range(0, h, 8)) + list(range(4, h, 8)) + list(range(2, h, 4)) + list(range(1, h, 2))
    return [rows[y] for y in order]


def frame(rect, indices, disposal=None, delay=0, transparent=None, lct=None, interlace=False,
          min_size=None, clear_when_full=True):
    return dict(rect=rect, indices=indices, disposal=disposal, delay=delay, transparent=transparent,
                lct=lct, interlace=interlace, min_size=min_size, clear_when_full=clear_when_full)


def write_gif(name, width, height, gct, frames, bg_index=0, loop=True):
    out = bytearray(b"GIF89a")
    flags, gct_data = 0, b""
    if gct:
        gct_data, bits = table_bytes(gct)
        flags = 0x80 | 0x70 | bits
    out += struct.pack("<HHBBB", width, height, flags, bg_index, 0) + gct_data
    if loop and len(frames) > 1:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in frames:
        if f["disposal"] is not None or f["transparent"] is not None or f["delay"]:
            packed = ((f["disposal"] or 0) << 2) | (1 if f["transparent"] is not None else 0)
            out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, packed, f["delay"], f["transparent"] or 0, 0)
        left, top, w, h = f["rect"]
        packed, lct_data = 0, b""
        table = gct
        if f["lct"]:
            lct_data, bits = table_bytes(f["lct"])
            packed |= 0x80 | bits
            table = f["lct"]
        if f["interlace"]:
            packed |= 0x40
        out += struct.pack("<BHHHHB", 0x2C, left, top, w, h, packed) + lct_data
        rows = [f["indices"][y * w:(y + 1) * w] for y in range(h)]
        if f["interlace"]:
            rows = interlace_rows(rows)
        stream = [i for row in rows for i in row]
        min_size = f["min_size"] or max(2, (len(table) - 1).bit_length())
        out.append(min_size)
        out += sub_blocks(lzw_encode(stream, min_size, f["clear_when_full"]))
    out.append(0x3B)
    with open(os.path.join(HERE, name), "wb") as fh:
        fh.write(out)


PALETTE = [(0x00, 0x00, 0x00), (0xCC, 0x20, 0x20), (0x20, 0xAA, 0x20), (0x20, 0x40, 0xCC),
           (0xEE, 0xDD, 0x22), (0xBB, 0x22, 0xBB), (0x22, 0xBB, 0xBB), (0xFF, 0xFF, 0xFF)]
BG_INDEX = 5  # the file's background colour: decoders that honour it would paint magenta


def noise(seed, w, h, colors, transparent=None, share=0):
    """Random indices; with `transparent`, about share% of them are that index."""
    rng = Lcg(seed)
    out = []
    for _ in range(w * h):
        if transparent is not None and rng.next(100) < share:
            out.append(transparent)
        else:
            out.append(rng.next(colors))
    return out


def blocks(w, h, colors, seed):
    """Runs of equal indices, so that the encoder builds long strings."""
    rng = Lcg(seed)
    out = []
    while len(out) < w * h:
        out += [rng.next(colors)] * (1 + rng.next(40))
    return out[:w * h]


def main():
    W, H = 24, 18
    write_gif("dispose_keep.gif", W, H, PALETTE, [
        frame((0, 0, W, H), noise(1, W, H, 8), disposal=1, delay=10),
        frame((4, 3, 10, 8), noise(2, 10, 8, 8, transparent=0, share=30), disposal=0, delay=20, transparent=0),
        frame((0, 0, 6, 5), noise(4, 6, 5, 8, transparent=3, share=50), disposal=1, delay=7, transparent=3),
        frame((12, 8, 8, 6), noise(36, 8, 6, 8), disposal=0),
        # No graphic control extension (some decoders carry the previous one over: this one has nothing to carry).
        frame((10, 6, 12, 10), noise(3, 12, 10, 8)),
    ], bg_index=BG_INDEX)

    write_gif("dispose_background.gif", W, H, PALETTE, [
        frame((2, 2, 20, 14), noise(5, 20, 14, 8, transparent=6, share=20), disposal=1, delay=10, transparent=6),
        frame((5, 4, 10, 8), noise(6, 10, 8, 8), disposal=2, delay=10),
        frame((10, 7, 10, 8), noise(7, 10, 8, 8, transparent=2, share=40), disposal=2, delay=10, transparent=2),
        frame((0, 0, 4, 4), noise(8, 4, 4, 8), disposal=1, delay=10),
    ], bg_index=BG_INDEX)

    write_gif("dispose_previous.gif", W, H, PALETTE, [
        # A first frame smaller than the screen, restored to what was there before it: nothing. (It has a
        # transparent colour because ImageMagick, given a first frame without one, paints the file's
        # background colour where nothing was drawn; decoders that follow browsers do not.)
        frame((3, 3, 10, 8), noise(9, 10, 8, 8, transparent=2, share=20), disposal=3, delay=10, transparent=2),
        frame((0, 0, W, H), noise(10, W, H, 8, transparent=4, share=25), disposal=1, delay=10, transparent=4),
        frame((4, 4, 12, 8), noise(11, 12, 8, 8), disposal=3, delay=10),
        frame((8, 6, 10, 8), noise(12, 10, 8, 8, transparent=1, share=30), disposal=3, delay=10, transparent=1),
        frame((0, 10, 8, 8), noise(13, 8, 8, 8), disposal=0, delay=10),
    ], bg_index=BG_INDEX)

    two = [(0x10, 0x10, 0x10), (0xF0, 0x80, 0x10)]
    four = [(0x40, 0x00, 0x80), (0x00, 0x80, 0x40), (0x80, 0x40, 0x00), (0x90, 0x90, 0x90)]
    sixteen = [(i * 16, 255 - i * 16, (i * 53) & 0xFF) for i in range(16)]
    write_gif("local_only.gif", 20, 16, None, [
        frame((0, 0, 20, 16), noise(14, 20, 16, 16), lct=sixteen, disposal=1, delay=5),
        frame((3, 2, 9, 7), noise(15, 9, 7, 2), lct=two, disposal=1, delay=5),
        frame((8, 8, 11, 6), noise(16, 11, 6, 4, transparent=3, share=30), lct=four, disposal=1, delay=5,
              transparent=3),
    ])
    write_gif("local_override.gif", 20, 16, PALETTE, [
        frame((0, 0, 20, 16), noise(17, 20, 16, 8), disposal=1, delay=5),
        frame((2, 3, 12, 9), noise(18, 12, 9, 4), lct=four, disposal=1, delay=5),
        frame((6, 6, 10, 8), noise(19, 10, 8, 8), disposal=1, delay=5),
    ], bg_index=BG_INDEX)

    write_gif("interlaced.gif", 17, 13, PALETTE, [
        frame((0, 0, 17, 13), noise(20, 17, 13, 8), interlace=True, disposal=1, delay=10),
        frame((2, 3, 5, 1), noise(21, 5, 1, 8), interlace=True, disposal=1),
        frame((8, 1, 6, 2), noise(22, 6, 2, 8), interlace=True, disposal=1),
        frame((1, 5, 7, 3), noise(23, 7, 3, 8, transparent=0, share=30), interlace=True, disposal=1,
              transparent=0),
        frame((10, 4, 6, 5), noise(24, 6, 5, 8), interlace=True, disposal=2),
        frame((0, 0, 3, 9), noise(25, 3, 9, 8), interlace=True, disposal=1),
        frame((4, 2, 12, 11), noise(26, 12, 11, 8), interlace=False, disposal=1),
    ], bg_index=BG_INDEX)

    write_gif("clipped.gif", 20, 15, PALETTE, [
        frame((0, 0, 20, 15), noise(27, 20, 15, 8), disposal=1, delay=10),
        frame((15, 10, 10, 8), noise(28, 10, 8, 8), disposal=2, delay=10),
        frame((2, 12, 25, 6), noise(29, 25, 6, 8), disposal=1, delay=10),
        frame((17, 1, 5, 4), noise(30, 5, 4, 8, transparent=0, share=30), disposal=1, delay=10, transparent=0),
    ], bg_index=BG_INDEX)

    rng = Lcg(31)
    colors256 = [(rng.next(256), rng.next(256), rng.next(256)) for _ in range(256)]
    write_gif("lzw_table.gif", 96, 96, colors256, [
        # 9216 random indices: the table is full after about 3940 codes and stays full to the end.
        frame((0, 0, 96, 96), noise(32, 96, 96, 256), clear_when_full=False, disposal=1, delay=4),
        # The same fill, this time with a clear code when the table is full.
        frame((0, 32, 96, 64), noise(33, 96, 64, 256), clear_when_full=True, disposal=1, delay=4),
        # Six-bit roots: the table is full after 5506 pixels, and the codes after that use its last entry, 4095.
        frame((0, 0, 96, 96), noise(50, 96, 96, 64), min_size=6, clear_when_full=False, disposal=1, delay=4),
        # Two-bit roots and long runs: long strings, the code size climbs from 3 bits up.
        frame((0, 0, 96, 96), blocks(96, 96, 4, 34), min_size=2, clear_when_full=False, disposal=1, delay=4),
        # An eight-bit minimum code size for a frame that uses only four colours.
        frame((10, 10, 50, 40), blocks(50, 40, 4, 35), min_size=8, disposal=1, delay=4),
    ])


def imagemagick_fixtures():
    """Animations written by ImageMagick's own encoder, optimised into small frames with transparency and
    disposal methods of its choosing ("restore previous" among them), one of them interlaced."""
    scene = ["-size", "32x24", "xc:#eeeeee", "-fill", "#3050c0", "-draw", "rectangle 2,2 29,21",
             "(", "+clone", "-fill", "red", "-draw", "circle 10,12 10,6", ")",
             "(", "-clone", "0", "-fill", "green", "-draw", "circle 20,12 20,6", ")",
             "(", "-clone", "0", "-fill", "orange", "-draw", "polygon 4,20 16,2 28,20", ")"]
    subprocess.run(["convert"] + scene + ["(", "-clone", "0", ")", "-set", "delay", "15", "-loop", "0",
                    "-layers", "OptimizePlus", "-interlace", "GIF", os.path.join(HERE, "im_optimize_plus.gif")],
                   check=True)
    subprocess.run(["convert"] + scene + ["-set", "delay", "15", "-loop", "0", "-layers", "Optimize",
                    os.path.join(HERE, "im_optimize.gif")], check=True)


if __name__ == "__main__":
    main()
    imagemagick_fixtures()
