"""Writes the panel pictures in all their sizes and the tapestry map tiles."""
import io
import os
import sys
from multiprocessing import Pool

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import exhibition as ex
import layout as L
import panels


def save_png(im, path, colours=256):
    """Thread colours are few: a 256-colour palette keeps the files small."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if im.mode == "RGB" and colours:
        im = im.quantize(colours, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    im.save(path, optimize=True)


def mounted(panel_im, size):
    """The panel as it hangs in the gallery: on the indigo wall, lit from above."""
    w, h = size
    y = np.linspace(0, 1, h)[:, None, None]
    top, bottom = np.array([52, 58, 112]), np.array([24, 27, 58])
    wall = (top * (1 - y) + bottom * y) * np.ones((h, w, 1))
    im = Image.fromarray(wall.astype(np.uint8), "RGB")
    pw, ph = int(w * 0.86), int(h * 0.86)
    x0, y0 = (w - pw) // 2, (h - ph) // 2 - 6
    shadow = Image.new("L", (w, h), 0)
    ImageDraw.Draw(shadow).rectangle([x0 + 6, y0 + 12, x0 + pw + 6, y0 + ph + 14], fill=170)
    shadow = shadow.filter(ImageFilter.GaussianBlur(12))
    im.paste((10, 10, 24), (0, 0), shadow)
    im.paste(panel_im.resize((pw, ph), Image.LANCZOS), (x0, y0))
    return im


def one(args):
    n, out = args
    p = ex.panel(n)
    master = panels.render(p)
    save_png(master.resize(L.CARD, Image.LANCZOS), os.path.join(out, "TapestryImages", L.panel_image(n) + ".png"))
    if n in {a["n"] for a in ex.AUDIO_TRAIL["panels"]}:
        save_png(master.resize(L.ZOOM, Image.LANCZOS), os.path.join(out, "TapestryImages", L.zoom_image(n) + ".png"))
        save_png(master.resize(L.ENLARGED, Image.LANCZOS),
                 os.path.join(out, "EnlargedAV9Images", L.enlarged_image(n) + ".png"))
        save_png(mounted(master, L.CARD), os.path.join(out, "RegularAV9Images", L.regular_image(n) + ".png"))
    cell = master.resize(L.MAP_CELL, Image.LANCZOS)
    buf = io.BytesIO()
    cell.save(buf, "PNG")
    return n, buf.getvalue()


def map_tiles(cells, out):
    per = L.PANEL_COUNT // L.MAP_TILES
    cw, ch = L.MAP_CELL
    b = L.MAP_BACKING
    for t in range(L.MAP_TILES):
        w, h = per * cw, ch + 2 * b
        y = np.linspace(0, 1, h)[:, None, None]
        wall = (np.array([46, 52, 104]) * (1 - y) + np.array([28, 31, 66]) * y) * np.ones((h, w, 1))
        im = Image.fromarray(wall.astype(np.uint8), "RGB")
        shadow = Image.new("L", (w, h), 0)
        ImageDraw.Draw(shadow).rectangle([0, b + 8, w, b + ch + 10], fill=150)
        im.paste((8, 8, 20), (0, 0), shadow.filter(ImageFilter.GaussianBlur(8)))
        for i in range(per):
            im.paste(Image.open(io.BytesIO(cells[t * per + i])), (i * cw, b))
        save_png(im, os.path.join(out, "Map", "TapestryMap_%d.png" % t))


def main(out, jobs):
    with Pool(jobs) as pool:
        cells = dict(pool.map(one, [(n, out) for n in range(L.PANEL_COUNT)]))
    map_tiles(cells, out)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count())
