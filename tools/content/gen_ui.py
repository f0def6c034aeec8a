"""Writes the interface pictures: tintable white glyphs and shapes, the trail
icons, the linen tile, the splash logo, and the palette they share."""
import json
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import stitch
from stitch import Cloth, font

PALETTE = {
    "linen": "#E9DEC4",
    "linenDark": "#D6C7A4",
    "indigo": "#282E60",
    "madder": "#AA3028",
    "woad": "#406CA4",
    "weld": "#E0B438",
    "ink": "#1E2038",
    "white": "#FFFFFF",
    "trails": {
        "AV9": {"colour": "#406CA4", "dark": "#24406C", "on": "#7FA6D8"},
        "AV10": {"colour": "#AA3028", "dark": "#6E1C16", "on": "#D4685E"},
        "AV11": {"colour": "#E0B438", "dark": "#8E6C14", "on": "#F2D27A"},
    },
}

# Shapes meant for sliced drawing: the border, in pixels, that must not stretch.
SLICES = {"Shape_Button": 48, "Shape_ButtonRounded": 32, "Shape_Card": 40, "Shape_CardShadow": 64,
          "Shape_Panel": 64}

SS = 4            # supersampling
W = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def rgb(hexs):
    return tuple(int(hexs[i:i + 2], 16) for i in (1, 3, 5)) + (255,)


def canvas(w, h):
    im = Image.new("RGBA", (w * SS, h * SS), CLEAR)
    return im, ImageDraw.Draw(im)


def done(im, w, h):
    return im.resize((w, h), Image.LANCZOS)


def sc(*v):
    return [x * SS for x in v]


# -- glyphs (128 x 128, white) ---------------------------------------------
def g_menu(d):
    for y in (36, 62, 88):
        d.rounded_rectangle(sc(22, y - 6, 106, y + 6), 6 * SS, fill=W)


def g_close(d):
    d.line(sc(34, 34, 94, 94), fill=W, width=13 * SS)
    d.line(sc(94, 34, 34, 94), fill=W, width=13 * SS)


def g_info(d):
    d.ellipse(sc(14, 14, 114, 114), outline=W, width=9 * SS)
    d.ellipse(sc(57, 32, 71, 46), fill=W)
    d.rounded_rectangle(sc(57, 54, 71, 96), 4 * SS, fill=W)


def g_howto(d):
    d.ellipse(sc(14, 14, 114, 114), outline=W, width=9 * SS)
    d.arc(sc(44, 30, 84, 70), 180, 400, fill=W, width=10 * SS)
    d.line(sc(66, 66, 64, 78), fill=W, width=10 * SS)
    d.ellipse(sc(57, 86, 71, 100), fill=W)


def g_feedback(d):
    d.rounded_rectangle(sc(14, 20, 114, 90), 18 * SS, fill=W)
    d.polygon(sc(34, 86, 34, 112, 62, 88), fill=W)
    for i, x in enumerate((40, 64, 88)):
        d.ellipse(sc(x - 7, 48, x + 7, 62), fill=CLEAR)


def g_camera(d):
    d.rounded_rectangle(sc(12, 36, 116, 104), 14 * SS, fill=W)
    d.rounded_rectangle(sc(40, 24, 88, 44), 6 * SS, fill=W)
    d.ellipse(sc(40, 46, 88, 94), fill=CLEAR)
    d.ellipse(sc(50, 56, 78, 84), fill=W)


def g_play(d):
    d.polygon(sc(40, 24, 40, 104, 106, 64), fill=W)


def g_pause(d):
    d.rounded_rectangle(sc(32, 24, 56, 104), 6 * SS, fill=W)
    d.rounded_rectangle(sc(72, 24, 96, 104), 6 * SS, fill=W)


def g_back(d):
    d.line(sc(78, 24, 40, 64, 78, 104), fill=W, width=14 * SS, joint="curve")


def g_left(d):
    d.line(sc(100, 64, 30, 64), fill=W, width=12 * SS)
    d.polygon(sc(14, 64, 50, 32, 50, 96), fill=W)


def g_right(d):
    d.line(sc(28, 64, 98, 64), fill=W, width=12 * SS)
    d.polygon(sc(114, 64, 78, 32, 78, 96), fill=W)


def g_bin(d):
    d.rounded_rectangle(sc(20, 26, 108, 38), 4 * SS, fill=W)
    d.rounded_rectangle(sc(50, 14, 78, 28), 4 * SS, fill=W)
    d.polygon(sc(28, 42, 100, 42, 92, 116, 36, 116), fill=W)
    for x in (48, 64, 80):
        d.line(sc(x, 54, x, 104), fill=CLEAR, width=6 * SS)


def g_map(d):
    d.polygon(sc(12, 28, 44, 16, 84, 28, 116, 16, 116, 100, 84, 112, 44, 100, 12, 112), fill=W)
    d.line(sc(44, 20, 44, 98), fill=CLEAR, width=5 * SS)
    d.line(sc(84, 30, 84, 108), fill=CLEAR, width=5 * SS)


def g_list(d):
    for y in (34, 64, 94):
        d.ellipse(sc(14, y - 8, 30, y + 8), fill=W)
        d.rounded_rectangle(sc(42, y - 6, 114, y + 6), 6 * SS, fill=W)


def g_share(d):
    pts = [(94, 30), (34, 64), (94, 98)]
    d.line(sc(*pts[0], *pts[1]), fill=W, width=8 * SS)
    d.line(sc(*pts[1], *pts[2]), fill=W, width=8 * SS)
    for x, y in pts:
        d.ellipse(sc(x - 16, y - 16, x + 16, y + 16), fill=W)


def g_save(d):
    d.line(sc(64, 14, 64, 78), fill=W, width=12 * SS)
    d.polygon(sc(30, 60, 98, 60, 64, 96), fill=W)
    d.rounded_rectangle(sc(16, 100, 112, 114), 6 * SS, fill=W)


def g_enlarge(d):
    for (x, y, dx, dy) in ((16, 16, 1, 1), (112, 16, -1, 1), (16, 112, 1, -1), (112, 112, -1, -1)):
        d.line(sc(x, y + dy * 36, x, y, x + dx * 36, y), fill=W, width=11 * SS, joint="curve")


def star_pts(cx, cy, r1, r2):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r1 if i % 2 == 0 else r2
        pts += [cx + math.cos(a) * r, cy + math.sin(a) * r]
    return sc(*pts)


def g_star(d):
    d.polygon(star_pts(64, 68, 56, 24), fill=W)


def g_star_outline(d):
    d.polygon(star_pts(64, 68, 56, 24), outline=W, width=8 * SS)


def g_tick(d):
    d.line(sc(20, 66, 50, 96, 108, 34), fill=W, width=15 * SS, joint="curve")


def g_lock(d):
    d.arc(sc(36, 14, 92, 74), 180, 360, fill=W, width=12 * SS)
    d.line(sc(42, 44, 42, 60), fill=W, width=12 * SS)
    d.line(sc(86, 44, 86, 60), fill=W, width=12 * SS)
    d.rounded_rectangle(sc(22, 56, 106, 116), 12 * SS, fill=W)
    d.ellipse(sc(56, 74, 72, 90), fill=CLEAR)


def g_hand(d):
    d.rounded_rectangle(sc(50, 8, 70, 74), 10 * SS, fill=W)
    for x, top in ((72, 44), (92, 50)):
        d.rounded_rectangle(sc(x, top, x + 18, 86), 9 * SS, fill=W)
    d.rounded_rectangle(sc(30, 56, 48, 92), 9 * SS, fill=W)
    d.rounded_rectangle(sc(34, 66, 110, 120), 22 * SS, fill=W)


def g_pinch(d):
    d.line(sc(22, 22, 52, 52), fill=W, width=10 * SS)
    d.polygon(sc(14, 14, 46, 14, 14, 46), fill=W)
    d.line(sc(106, 106, 76, 76), fill=W, width=10 * SS)
    d.polygon(sc(114, 114, 82, 114, 114, 82), fill=W)
    d.ellipse(sc(54, 54, 74, 74), fill=W)


def g_selfie(d):
    g_camera(d)
    d.ellipse(sc(56, 60, 72, 76), fill=CLEAR)


GLYPHS = dict(Icon_Menu=g_menu, Icon_Close=g_close, Icon_Info=g_info, Icon_HowToUse=g_howto,
              Icon_Feedback=g_feedback, Icon_Camera=g_camera, Icon_Play=g_play, Icon_Pause=g_pause,
              Icon_Back=g_back, Icon_ArrowLeft=g_left, Icon_ArrowRight=g_right, Icon_Bin=g_bin, Icon_Map=g_map,
              Icon_List=g_list, Icon_Share=g_share, Icon_Save=g_save, Icon_Enlarge=g_enlarge, Icon_Star=g_star,
              Icon_StarOutline=g_star_outline, Icon_Tick=g_tick, Icon_Lock=g_lock, Icon_Hand=g_hand,
              Icon_Pinch=g_pinch, Icon_Selfie=g_selfie)


# -- shapes (white) --------------------------------------------------------
def shapes():
    out = {}

    def rr(name, w, h, r):
        im, d = canvas(w, h)
        d.rounded_rectangle(sc(0, 0, w - 1, h - 1), r * SS, fill=W)
        out[name] = done(im, w, h)

    rr("Shape_Button", 256, 96, 48)
    rr("Shape_ButtonRounded", 256, 128, 24)
    rr("Shape_Card", 512, 200, 28)
    rr("Shape_Panel", 256, 256, 40)
    rr("Shape_Dash", 64, 12, 6)
    im = Image.new("L", (560, 248), 0)
    ImageDraw.Draw(im).rounded_rectangle([24, 24, 536, 224], 28, fill=110)
    im = im.filter(ImageFilter.GaussianBlur(12))
    sh = Image.new("RGBA", im.size, (0, 0, 0, 0))
    sh.paste((255, 255, 255, 255), (0, 0), im)
    out["Shape_CardShadow"] = sh
    im, d = canvas(128, 128)
    d.ellipse(sc(0, 0, 127, 127), fill=W)
    out["Shape_Circle"] = done(im, 128, 128)
    im, d = canvas(128, 128)
    d.ellipse(sc(2, 2, 125, 125), outline=W, width=12 * SS)
    out["Shape_Ring"] = done(im, 128, 128)
    # The map pin: a plectrum, rounded at the top, its point on the panel.
    im, d = canvas(128, 160)
    d.ellipse(sc(4, 4, 124, 124), fill=W)
    d.polygon(sc(14, 92, 114, 92, 64, 156), fill=W)
    d.ellipse(sc(52, 140, 76, 158), fill=W)
    out["Shape_Pin"] = done(im, 128, 160)
    im, d = canvas(96, 96)
    d.ellipse(sc(2, 2, 93, 93), outline=W, width=10 * SS)
    out["Shape_PinRing"] = done(im, 96, 96)
    im, d = canvas(96, 96)
    d.rounded_rectangle(sc(4, 4, 91, 91), 16 * SS, outline=W, width=8 * SS)
    out["Shape_TickBox"] = done(im, 96, 96)
    im, d = canvas(96, 96)
    d.rounded_rectangle(sc(4, 4, 91, 91), 16 * SS, fill=W)
    d.line(sc(22, 50, 40, 68, 74, 30), fill=CLEAR, width=11 * SS, joint="curve")
    out["Shape_TickBoxTicked"] = done(im, 96, 96)
    g = np.linspace(0, 255, 256).astype(np.uint8)[:, None]
    a = Image.fromarray(np.repeat(g, 4, axis=1), "L")
    im = Image.new("RGBA", (4, 256), (255, 255, 255, 0))
    im.putalpha(a)
    out["Shape_Gradient"] = im
    return out


# -- coloured pieces -------------------------------------------------------
def trail_icon(colour, draw):
    im, d = canvas(256, 256)
    d.ellipse(sc(4, 4, 251, 251), fill=rgb(colour))
    d.ellipse(sc(16, 16, 239, 239), outline=rgb(PALETTE["linen"]), width=5 * SS)
    draw(d)
    return done(im, 256, 256)


def i_audio(d):
    L = rgb(PALETTE["linen"])
    d.arc(sc(66, 56, 190, 180), 180, 360, fill=L, width=18 * SS)
    d.line(sc(66, 118, 66, 150), fill=L, width=18 * SS)
    d.line(sc(190, 118, 190, 150), fill=L, width=18 * SS)
    d.rounded_rectangle(sc(52, 124, 92, 196), 14 * SS, fill=L)
    d.rounded_rectangle(sc(164, 124, 204, 196), 14 * SS, fill=L)


def i_panel(d):
    L = rgb(PALETTE["linen"])
    d.rectangle(sc(52, 70, 204, 186), fill=L)
    d.rectangle(sc(52, 70, 204, 186), outline=rgb(PALETTE["indigo"]), width=8 * SS)
    d.polygon(sc(60, 178, 108, 120, 140, 150, 166, 124, 196, 178), fill=rgb(PALETTE["woad"]))
    d.ellipse(sc(150, 86, 176, 112), fill=rgb(PALETTE["weld"]))


def i_kids(d):
    d.polygon(star_pts(128, 134, 92, 40), fill=rgb(PALETTE["linen"]))
    d.ellipse(sc(106, 122, 116, 132), fill=rgb(PALETTE["indigo"]))
    d.ellipse(sc(140, 122, 150, 132), fill=rgb(PALETTE["indigo"]))
    d.arc(sc(108, 128, 148, 158), 20, 160, fill=rgb(PALETTE["indigo"]), width=4 * SS)


def linen_tile():
    # Periodic by construction: 64 threads each way, no slow blotches.
    rng = np.random.default_rng(9)
    p, n = 4, 64
    x = np.arange(p * n)
    i, f = x // p, (x % p + 0.5) / p
    col = 1 + rng.normal(0, 0.025, n)[i]
    row = 1 + rng.normal(0, 0.025, n)[i]
    warp = ((i[None, :] + i[:, None]) % 2) == 0
    sw = (0.86 + 0.14 * np.sin(np.pi * f))[None, :] * col[None, :]
    sf = (0.86 + 0.14 * np.sin(np.pi * f))[:, None] * row[:, None]
    shade = np.where(warp, sw, sf)
    base = np.array(stitch.LINEN, np.float32)
    return Image.fromarray(np.clip(shade[:, :, None] * base, 0, 255).astype(np.uint8), "RGB")


def splash_logo():
    c = Cloth(1024, 512, seed=4242, scale=1.0)
    k = 1.0
    c.stitch(c.rect(10, 10, 1013, 30), stitch.MADDER, angle=20, length=18)
    c.stitch(c.rect(10, 482, 1013, 502), stitch.MADDER, angle=20, length=18)
    x = 0
    i = 0
    while x < 1040:
        col = (stitch.WOAD, stitch.WELD, stitch.GREEN)[i % 3]
        c.stitch(c.poly([(x, 470), (x + 14, 470), (x + 40, 442), (x + 26, 442)]), col, angle=-50, length=24)
        c.stitch(c.poly([(x, 70), (x + 14, 70), (x + 40, 42), (x + 26, 42)]), col, angle=-50, length=24)
        x += 56
        i += 1
    c.stitch(c.text("The Quillmoor", 512, 190, font(104, serif=True)), stitch.INDIGO, angle=75, length=9,
             width=2.6, couch=False)
    c.stitch(c.text("Tapestry", 512, 308, font(104, serif=True)), stitch.INDIGO, angle=75, length=9, width=2.6,
             couch=False)
    c.stitch(c.text("A GUIDE TO THE TWENTY-FOUR PANELS", 512, 400, font(30, condensed=True)), stitch.MADDER,
             angle=75, length=7, width=2.2, couch=False)
    return c.image()


def main(content):
    out = os.path.join(content, "UI")
    os.makedirs(out, exist_ok=True)
    for name, fn in GLYPHS.items():
        im, d = canvas(128, 128)
        fn(d)
        done(im, 128, 128).save(os.path.join(out, name + ".png"), optimize=True)
    for name, im in shapes().items():
        im.save(os.path.join(out, name + ".png"), optimize=True)
    t = PALETTE["trails"]
    trail_icon(t["AV9"]["colour"], i_audio).save(os.path.join(out, "TrailIcon_AV9.png"), optimize=True)
    trail_icon(t["AV10"]["colour"], i_panel).save(os.path.join(out, "TrailIcon_AV10.png"), optimize=True)
    trail_icon(t["AV11"]["colour"], i_kids).save(os.path.join(out, "TrailIcon_AV11.png"), optimize=True)
    linen_tile().save(os.path.join(out, "Linen_Tile.png"), optimize=True)
    splash_logo().quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(
        os.path.join(out, "Splash_Logo.png"), optimize=True)
    with open(os.path.join(out, "Palette.json"), "w") as f:
        json.dump(dict(PALETTE, slices=SLICES), f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])
