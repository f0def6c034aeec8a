#!/usr/bin/env python3
"""Writes an exhibition N times the size of a content folder, for measuring the
guide at scale: every trail's panels repeated N times, each copy with ids of its
own (id + 100 k) and its own sticker target file, numbered on along the trail.
A copy's sticker is its original mirrored, so the sample's own stickers stay
unlike every other target (identical pictures left the recognizer to choose
between them, and the tour's sticker step then found another panel's).
Pictures, sounds and the rest are linked, not copied.

    tools/exhibition-scale/scale.py --times 10 --out /tmp/qm-420 [--content content]
"""
import argparse
import json
import os
import shutil
import struct
import sys
import zlib


def _chunks(data):
    at = 8
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + n]
        at += 12 + n


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def mirrored_png(data):
    """The PNG mirrored left to right (8-bit palette, grey, grey+alpha, RGB or RGBA; not interlaced)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    head, idat, rest = None, b"", []
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            head = body
        elif kind == b"IDAT":
            idat += body
        elif kind not in (b"IEND",):
            rest.append((kind, body))
    w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", head)
    bpp = {0: 1, 3: 1, 4: 2, 2: 3, 6: 4}.get(colour)
    if depth != 8 or bpp is None or interlace:
        raise ValueError("unsupported PNG kind")
    raw = zlib.decompress(idat)
    stride = w * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        px = [line[i:i + bpp] for i in range(0, stride, bpp)]
        rows.append(b"\0" + b"".join(reversed(px)))
    out = data[:8] + _chunk(b"IHDR", head)
    out += b"".join(_chunk(k, b) for k, b in rest if k != b"IDAT")
    return out + _chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + _chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", default=os.path.join(here, "..", "..", "content"))
    ap.add_argument("--out", required=True)
    ap.add_argument("--times", type=int, required=True)
    a = ap.parse_args()
    if a.times < 1:
        sys.exit("--times must be at least 1")
    src = os.path.abspath(a.content)
    out = os.path.abspath(a.out)
    if os.path.commonpath([src, out]) == src:
        sys.exit("--out must be outside the content folder")
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    for name in os.listdir(src):
        if name not in ("Trails", "Targets"):
            os.symlink(os.path.join(src, name), os.path.join(out, name))
    os.makedirs(os.path.join(out, "Targets"))
    for name in os.listdir(os.path.join(src, "Targets")):
        os.symlink(os.path.join(src, "Targets", name), os.path.join(out, "Targets", name))
    os.makedirs(os.path.join(out, "Trails"))
    made = {}

    panels = 0
    for name in sorted(os.listdir(os.path.join(src, "Trails"))):
        path = os.path.join(src, "Trails", name)
        if not name.endswith(".json"):
            os.symlink(path, os.path.join(out, "Trails", name))
            continue
        with open(path, encoding="utf-8") as f:
            trail = json.load(f)
        data = trail["tapestryData"]["data"]
        grown = []
        for k in range(a.times):
            for p in data:
                q = dict(p)
                q["id"] = p["id"] + 100 * k
                q["trailNumber"] = len(grown) + 1
                if k and "collectableImage" in p:  # kids' trail: a sticker per panel
                    sticker = os.path.join(out, "Targets", "Sticker_%d.png" % q["id"])
                    if os.path.exists(sticker):
                        pass
                    elif p["id"] in made:  # one mirrored picture per original, linked by later copies
                        os.symlink(made[p["id"]], sticker)
                    else:
                        with open(os.path.join(src, "Targets", "Sticker_%d.png" % p["id"]), "rb") as f:
                            picture = mirrored_png(f.read())
                        with open(sticker, "wb") as f:
                            f.write(picture)
                        made[p["id"]] = sticker
                grown.append(q)
        trail["tapestryData"]["data"] = grown
        panels += len(grown)
        with open(os.path.join(out, "Trails", name), "w", encoding="utf-8") as f:
            json.dump(trail, f, ensure_ascii=False, indent=1)
    print("%s: %d panels" % (out, panels))


if __name__ == "__main__":
    main()
