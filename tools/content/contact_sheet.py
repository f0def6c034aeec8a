"""One PNG that shows every picture of the content, folder by folder."""
import os
import sys

from PIL import Image, ImageDraw

from stitch import font

ORDER = ["TapestryImages", "RegularAV9Images", "EnlargedAV9Images", "CollectableImages", "Targets", "UI", "Map"]
W = 1920
CELL = (236, 200)
BG = (34, 38, 72)
CHECK = [(120, 124, 140), (150, 154, 170)]


def checker(w, h):
    im = Image.new("RGB", (w, h), CHECK[0])
    d = ImageDraw.Draw(im)
    for y in range(0, h, 12):
        for x in range(0, w, 12):
            if (x // 12 + y // 12) % 2:
                d.rectangle([x, y, x + 11, y + 11], fill=CHECK[1])
    return im


def thumb(path, box):
    im = Image.open(path)
    im = im.convert("RGBA")
    im.thumbnail(box, Image.LANCZOS)
    base = checker(im.width, im.height).convert("RGBA")
    base.alpha_composite(im)
    return base.convert("RGB")


def section(folder, files, content):
    title_h = 56
    if folder == "Map":
        rows = [thumb(os.path.join(content, folder, f), (W - 40, 400)) for f in files]
        h = title_h + sum(r.height + 34 for r in rows) + 10
        im = Image.new("RGB", (W, h), BG)
        d = ImageDraw.Draw(im)
        y = title_h
        for f, r in zip(files, rows):
            im.paste(r, (20, y))
            d.text((20, y + r.height + 4), f, font=font(18, bold=False), fill=(230, 230, 240))
            y += r.height + 34
    else:
        cols = W // CELL[0]
        nrows = (len(files) + cols - 1) // cols
        h = title_h + nrows * (CELL[1] + 30) + 10
        im = Image.new("RGB", (W, h), BG)
        d = ImageDraw.Draw(im)
        for i, f in enumerate(files):
            t = thumb(os.path.join(content, folder, f), (CELL[0] - 16, CELL[1] - 12))
            x = (i % cols) * CELL[0] + (CELL[0] - t.width) // 2
            y = title_h + (i // cols) * (CELL[1] + 30) + (CELL[1] - t.height) // 2
            im.paste(t, (x, y))
            label = os.path.splitext(f)[0]
            d.text(((i % cols) * CELL[0] + CELL[0] // 2, title_h + (i // cols) * (CELL[1] + 30) + CELL[1] + 4),
                   label, font=font(15, bold=False), fill=(230, 230, 240), anchor="mt")
    d.text((20, 12), "%s/  (%d pictures)" % (folder, len(files)), font=font(28), fill=(240, 200, 80))
    return im


def main(content, out):
    parts = []
    for folder in ORDER:
        path = os.path.join(content, folder)
        if not os.path.isdir(path):
            continue
        files = sorted(f for f in os.listdir(path) if f.endswith(".png"))
        if files:
            parts.append(section(folder, files, content))
    head = Image.new("RGB", (W, 90), BG)
    ImageDraw.Draw(head).text((W // 2, 45), "The Quillmoor Tapestry: every picture of the sample exhibition",
                              font=font(40), fill=(255, 255, 255), anchor="mm")
    parts.insert(0, head)
    sheet = Image.new("RGB", (W, sum(p.height for p in parts)), BG)
    y = 0
    for p in parts:
        sheet.paste(p, (0, y))
        y += p.height
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    sheet.save(out, optimize=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
