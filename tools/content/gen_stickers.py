"""Writes the kids' trail collectables (die-cut stickers with transparent
backgrounds), the sticker target images, the printed code images and a
printable sheet of all targets."""
import math
import os
import shutil
import subprocess
import sys
import time
import warnings

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import exhibition as ex
import layout as L
from stitch import font

S = 1024                      # drawing size; stickers are saved at half of it
INK = (40, 46, 96, 255)       # indigo outline
OW = 22                       # outline width
MADDER = (196, 58, 46, 255)
WOAD = (70, 120, 190, 255)
WELD = (246, 196, 60, 255)
ORANGE = (238, 132, 44, 255)
WHITE = (255, 255, 255, 255)
CREAM = (250, 244, 228, 255)
GREY = (150, 160, 170, 255)
SILVER = (196, 206, 214, 255)
BROWN = (150, 96, 52, 255)
WOOD = (214, 160, 96, 255)
GREEN = (110, 170, 80, 255)
BLACK = (40, 36, 44, 255)


def face(d, cx, cy, r, eye=BLACK):
    """Two eyes and a smile: every sticker is a friend."""
    for dx in (-r, r):
        d.ellipse([cx + dx - 20, cy - 24, cx + dx + 20, cy + 24], fill=eye)
        d.ellipse([cx + dx - 6, cy - 16, cx + dx + 6, cy - 4], fill=WHITE)
    d.arc([cx - r, cy + 10, cx + r, cy + r * 1.3], 20, 160, fill=eye, width=14)


def m_sun(d):
    c = S // 2
    for i in range(12):
        a = i * math.pi / 6
        pts = [(c + math.cos(a) * 460, c + math.sin(a) * 460),
               (c + math.cos(a + 0.16) * 270, c + math.sin(a + 0.16) * 270),
               (c + math.cos(a - 0.16) * 270, c + math.sin(a - 0.16) * 270)]
        d.polygon(pts, fill=ORANGE if i % 2 else MADDER, outline=INK, width=OW)
    d.ellipse([c - 300, c - 300, c + 300, c + 300], fill=WELD, outline=INK, width=OW)
    face(d, c, c - 40, 100)
    d.ellipse([c - 210, c + 20, c - 140, c + 80], fill=(246, 150, 120, 255))
    d.ellipse([c + 140, c + 20, c + 210, c + 80], fill=(246, 150, 120, 255))


def m_sheep(d):
    for x in (330, 430, 600, 700):
        d.rounded_rectangle([x - 28, 640, x + 28, 900], 20, fill=BLACK)
    for cx, cy in ((300, 460), (420, 360), (560, 350), (690, 420), (720, 560), (600, 640), (440, 650), (300, 600),
                   (500, 500)):
        d.ellipse([cx - 140, cy - 130, cx + 140, cy + 130], fill=CREAM, outline=INK, width=OW)
    for cx, cy in ((420, 360), (560, 350), (500, 500), (600, 640), (440, 650)):
        d.ellipse([cx - 118, cy - 108, cx + 118, cy + 108], fill=CREAM)
    d.ellipse([90, 330, 330, 610], fill=BLACK, outline=INK, width=OW)
    d.ellipse([70, 330, 150, 400], fill=BLACK)
    d.ellipse([280, 330, 360, 400], fill=BLACK)
    face(d, 210, 450, 52, eye=WHITE)


def m_boat(d):
    d.polygon([(120, 620), (910, 620), (780, 820), (230, 820)], fill=MADDER, outline=INK, width=OW)
    d.rectangle([495, 140, 535, 630], fill=BROWN, outline=INK, width=12)
    d.polygon([(300, 180), (730, 180), (760, 560), (270, 560)], fill=WOAD, outline=INK, width=OW)
    d.rectangle([285, 330, 745, 400], fill=WHITE)
    d.polygon([(535, 90), (660, 125), (535, 160)], fill=WELD, outline=INK, width=12)
    for x in (260, 400, 640, 780):
        d.ellipse([x - 26, 690, x + 26, 742], fill=WELD, outline=INK, width=8)
    for i in range(4):
        x = 80 + i * 230
        d.arc([x, 820, x + 230, 960], 200, 340, fill=WOAD, width=34)


def m_key(d):
    d.ellipse([90, 300, 470, 680], fill=WELD, outline=INK, width=OW)
    d.ellipse([200, 410, 360, 570], fill=(0, 0, 0, 0), outline=INK, width=OW)
    d.rectangle([440, 440, 900, 540], fill=WELD, outline=INK, width=OW)
    d.rectangle([760, 530, 820, 680], fill=WELD, outline=INK, width=OW)
    d.rectangle([850, 530, 910, 630], fill=WELD, outline=INK, width=OW)
    d.rectangle([430, 452, 470, 528], fill=WELD)
    for x, y in ((150, 360), (400, 370)):
        d.ellipse([x - 18, y - 18, x + 18, y + 18], fill=WHITE)


def m_horseshoe(d):
    c, cy, R, r = S // 2, 470, 380, 190
    outer = [(c + R * math.cos(math.radians(a)), cy + R * math.sin(math.radians(a))) for a in range(180, 361, 6)]
    inner = [(c + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in range(360, 179, -6)]
    shape = outer + [(c + R, 900), (c + r, 900)] + inner + [(c - r, 900), (c - R, 900)]
    d.polygon(shape, fill=SILVER, outline=INK, width=OW)
    mid = (R + r) / 2
    for a in (200, 235, 270, 305, 340):
        x, y = c + mid * math.cos(math.radians(a)), cy + mid * math.sin(math.radians(a))
        d.ellipse([x - 24, y - 24, x + 24, y + 24], fill=INK)
    for y in (600, 760):
        for x in (c - mid, c + mid):
            d.ellipse([x - 24, y - 24, x + 24, y + 24], fill=INK)
    d.polygon([(c, 20), (c + 34, 96), (c + 112, 104), (c + 52, 152), (c + 70, 230), (c, 188), (c - 70, 230),
               (c - 52, 152), (c - 112, 104), (c - 34, 96)], fill=WELD, outline=INK, width=12)


def m_bobbin(d):
    d.rounded_rectangle([210, 90, 814, 220], 40, fill=WOOD, outline=INK, width=OW)
    d.rounded_rectangle([210, 804, 814, 934], 40, fill=WOOD, outline=INK, width=OW)
    d.rectangle([300, 210, 724, 814], fill=MADDER, outline=INK, width=OW)
    for y in range(250, 800, 56):
        d.line([(312, y), (712, y + 26)], fill=(150, 36, 30, 255), width=14)
    d.line([(724, 600), (900, 760), (860, 960)], fill=MADDER, width=24)
    face(d, 512, 470, 80, eye=WHITE)


def m_fish(d):
    d.polygon([(150, 512), (40, 330), (40, 700)], fill=WOAD, outline=INK, width=OW)
    d.polygon([(430, 300), (560, 170), (640, 320)], fill=WOAD, outline=INK, width=OW)
    d.ellipse([120, 290, 900, 740], fill=SILVER, outline=INK, width=OW)
    for x in range(330, 700, 90):
        d.arc([x - 60, 420, x + 60, 620], 300, 60, fill=GREY, width=14)
    d.ellipse([680, 380, 800, 500], fill=WHITE, outline=INK, width=14)
    d.ellipse([720, 410, 780, 470], fill=BLACK)
    d.arc([700, 520, 860, 640], 30, 120, fill=INK, width=14)
    d.polygon([(420, 700), (520, 840), (580, 700)], fill=WOAD, outline=INK, width=OW)


def m_heron(d):
    d.line([(470, 700), (430, 960)], fill=WELD, width=26)
    d.line([(560, 700), (600, 960)], fill=WELD, width=26)
    d.line([(380, 960), (480, 960)], fill=WELD, width=22)
    d.line([(560, 960), (660, 960)], fill=WELD, width=22)
    d.ellipse([250, 430, 760, 760], fill=GREY, outline=INK, width=OW)
    d.polygon([(250, 560), (90, 720), (330, 680)], fill=(100, 108, 122, 255), outline=INK, width=OW)
    d.line([(640, 470), (700, 300), (620, 170)], fill=INK, width=110, joint="curve")
    d.line([(640, 470), (700, 300), (620, 170)], fill=CREAM, width=70, joint="curve")
    d.ellipse([540, 70, 720, 230], fill=CREAM, outline=INK, width=OW)
    d.polygon([(700, 130), (960, 160), (700, 190)], fill=WELD, outline=INK, width=14)
    d.line([(560, 110), (420, 70)], fill=BLACK, width=20)
    d.ellipse([620, 120, 660, 160], fill=BLACK)


MOTIFS = dict(Sun=m_sun, Sheep=m_sheep, Boat=m_boat, Key=m_key, Horseshoe=m_horseshoe, Bobbin=m_bobbin,
              Fish=m_fish, Heron=m_heron)


def sticker(name):
    art = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    MOTIFS[name](ImageDraw.Draw(art))
    art = art.resize((S - 160, S - 160), Image.LANCZOS)
    layer = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    layer.paste(art, (80, 80), art)
    alpha = layer.getchannel("A").point(lambda a: 255 if a > 20 else 0)
    # Die-cut white edge and a soft shadow under it.
    edge = alpha.filter(ImageFilter.GaussianBlur(14)).point(lambda a: 255 if a > 6 else 0)
    edge = edge.filter(ImageFilter.GaussianBlur(2))
    shadow = edge.filter(ImageFilter.GaussianBlur(14)).point(lambda a: a * 0.45)
    out = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    out.paste((20, 24, 60, 255), (8, 16), shadow)
    out.paste((255, 255, 255, 255), (0, 0), edge)
    out.alpha_composite(layer)
    return out.resize((S // 2, S // 2), Image.LANCZOS)


def target(k, panel_dir):
    """A sticker target: busy, asymmetric and unlike any other, so that image
    tracking finds many stable corners."""
    n = k["n"]
    rng = np.random.default_rng(5000 + n)
    W = 1000
    src = Image.open(os.path.join(panel_dir, L.panel_image(n) + ".png")).convert("RGB")
    im = src.crop((40 + n * 3, 30, 40 + n * 3 + 560, 30 + 560)).resize((W, W), Image.LANCZOS)
    d = ImageDraw.Draw(im, "RGBA")
    cols = [(196, 58, 46), (40, 46, 96), (246, 196, 60), (70, 120, 190), (110, 170, 80), (250, 244, 228),
            (30, 30, 30)]
    for _ in range(70):
        kind = rng.integers(0, 4)
        c = cols[rng.integers(0, len(cols))] + (int(rng.integers(150, 255)),)
        x, y = rng.uniform(0, W, 2)
        r = rng.uniform(14, 70)
        if kind == 0:
            pts = [(x + rng.uniform(-r, r) * 1.6, y + rng.uniform(-r, r) * 1.6) for _ in range(3)]
            d.polygon(pts, fill=c)
        elif kind == 1:
            d.rectangle([x, y, x + r * rng.uniform(0.5, 2), y + r * rng.uniform(0.3, 1.2)], fill=c)
        elif kind == 2:
            d.ellipse([x - r / 2, y - r / 2, x + r / 2, y + r * rng.uniform(0.2, 0.8)], outline=c, width=8)
        else:
            d.line([(x, y), (x + rng.uniform(-160, 160), y + rng.uniform(-160, 160))], fill=c, width=7)
    st = sticker(k["collectable"]).resize((520, 520), Image.LANCZOS)
    ox, oy = 160 + int(rng.integers(0, 260)), 200 + int(rng.integers(0, 200))
    im.paste(st, (ox, oy), st)
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, W - 1, 120], fill=(40, 46, 96))
    d.text((36, 60), "QUILLMOOR KIDS' TRAIL", font=font(52), fill=(246, 196, 60), anchor="lm")
    d.rectangle([W - 250, W - 210, W - 30, W - 30], fill=(250, 244, 228), outline=(30, 30, 30), width=10)
    d.text((W - 140, W - 120), "%02d" % n, font=font(120), fill=(196, 58, 46), anchor="mm")
    d.text((40, W - 56), k["collectable"].upper(), font=font(64), fill=(30, 30, 30), anchor="lm",
           stroke_width=6, stroke_fill=(250, 244, 228))
    d.rectangle([0, 0, W - 1, W - 1], outline=(20, 20, 20), width=24)
    return im


def qr(n, path):
    subprocess.run(["qrencode", "-o", path, "-s", "16", "-m", "4", "-l", "M", L.qr_payload(n)], check=True)
    if shutil.which("zbarimg"):
        got = subprocess.run(["zbarimg", "-q", "--raw", path], capture_output=True, text=True).stdout.strip()
        if got != L.qr_payload(n):
            sys.exit("code image %s decodes to %r" % (path, got))


def sheet_pages(items):
    """A4 pages at 150 dpi, four targets a page, each with its caption."""
    W, H = 1240, 1754
    pages = []
    for i in range(0, len(items), 4):
        page = Image.new("RGB", (W, H), "white")
        d = ImageDraw.Draw(page)
        d.text((W // 2, 70), "The Quillmoor Tapestry: printed targets", font=font(40), fill=(40, 46, 96),
               anchor="mm")
        for j, (img_path, caption) in enumerate(items[i:i + 4]):
            x0 = 60 + (j % 2) * 580
            y0 = 150 + (j // 2) * 800
            with warnings.catch_warnings():
                # qrencode writes a palette PNG with a transparent entry; print it on white.
                warnings.simplefilter("ignore")
                im = Image.open(img_path).convert("RGB")
            im.thumbnail((520, 520), Image.NEAREST if "QR_" in img_path else Image.LANCZOS)
            page.paste(im, (x0 + (520 - im.width) // 2, y0))
            for k, line in enumerate(caption):
                d.text((x0 + 260, y0 + 560 + k * 40), line, font=font(26 if k == 0 else 22, bold=(k == 0)),
                       fill=(30, 30, 30), anchor="mm")
            d.rectangle([x0 - 20, y0 - 20, x0 + 540, y0 + 660], outline=(180, 180, 180), width=2)
        pages.append(page)
    return pages


def print_sheet(items, path):
    pages = sheet_pages(items)
    when = time.gmtime(938736000)  # fixed, so that the sheet regenerates byte for byte
    pages[0].save(path, save_all=True, append_images=pages[1:], resolution=150.0,
                  title="Quillmoor printed targets", creationDate=when, modDate=when)


def main(out):
    cdir = os.path.join(out, "CollectableImages")
    tdir = os.path.join(out, "Targets")
    os.makedirs(cdir, exist_ok=True)
    os.makedirs(tdir, exist_ok=True)
    items = []
    for a in ex.AUDIO_TRAIL["panels"]:
        if a["code"]:
            path = os.path.join(tdir, L.qr_name(a["n"]) + ".png")
            qr(a["n"], path)
            items.append((path, ["Audio Trail code, panel %02d" % a["n"], ex.panel(a["n"])["title"],
                                 "Hang beside panel %d" % a["n"]]))
    for k in ex.KIDS_TRAIL["panels"]:
        sticker(k["collectable"]).save(os.path.join(cdir, L.collectable_image(k["collectable"]) + ".png"),
                                       optimize=True)
        path = os.path.join(tdir, L.sticker_target(k["n"]) + ".png")
        target(k, os.path.join(out, "TapestryImages")).quantize(
            256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(path, optimize=True)
        items.append((path, ["Kids' Trail sticker, panel %02d" % k["n"], k["title"],
                             "Hide near panel %d" % k["n"]]))
    print_sheet(items, os.path.join(tdir, "PrintSheet.pdf"))


if __name__ == "__main__":
    main(sys.argv[1])
