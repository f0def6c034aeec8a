"""Embroidery on linen, drawn with numpy: a woven ground, laid-and-couched
fills, stem-stitch outlines and the raised shadow of the wool."""
import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"

# Thread colours (sRGB 0..255).
LINEN = (233, 222, 196)
INDIGO = (40, 46, 96)
MADDER = (170, 48, 40)
WOAD = (64, 108, 164)
WELD = (224, 180, 56)
GREEN = (96, 122, 60)
LEAF = (132, 152, 72)
OLIVE = (112, 108, 52)
BROWN = (118, 76, 42)
TAN = (168, 120, 72)
GREY = (128, 128, 122)
STONE = (176, 172, 160)
WOOL = (242, 238, 226)
BLACK = (44, 38, 36)
HEATHER = (122, 72, 112)
FLESH = (222, 174, 142)
SKY = (150, 180, 206)
ROSE = (196, 96, 96)


def font(size, bold=True, condensed=False, serif=False):
    name = "DejaVu" + ("Serif" if serif else "Sans") + ("Condensed" if condensed else "")
    name += "-Bold" if bold else ""
    return ImageFont.truetype(FONT_DIR + name + ".ttf", size)


def _hash(a, b, seed):
    h = (a.astype(np.int64) * 73856093) ^ (b.astype(np.int64) * 19349663) ^ (seed * 83492791)
    h = (h ^ (h >> 13)) * 1274126177
    h = h ^ (h >> 16)
    return (h & 0xFFFF).astype(np.float32) / 65535.0


class Cloth:
    """An RGB float canvas of linen with embroidery stitched onto it."""

    def __init__(self, w, h, seed, scale=1.0, ground=LINEN):
        self.w, self.h, self.seed, self.s = w, h, seed, scale
        self.rng = np.random.default_rng(seed)
        self.img = self._linen(ground)
        self.count = 0

    # -- ground -------------------------------------------------------------
    def _linen(self, ground):
        p = max(2, int(round(4 * self.s)))
        x = np.arange(self.w)
        y = np.arange(self.h)
        i, fx = x // p, (x % p + 0.5) / p
        j, fy = y // p, (y % p + 0.5) / p
        col = 1.0 + self.rng.normal(0, 0.025, i.max() + 1)[i]
        row = 1.0 + self.rng.normal(0, 0.025, j.max() + 1)[j]
        warp = ((i[None, :] + j[:, None]) % 2) == 0
        sw = (0.86 + 0.14 * np.sin(np.pi * fx))[None, :] * col[None, :]
        sf = (0.86 + 0.14 * np.sin(np.pi * fy))[:, None] * row[:, None]
        shade = np.where(warp, sw, sf)
        # Slow blotches: a hand-dyed, much-handled cloth.
        small = self.rng.normal(0, 1, (self.h // 64 + 2, self.w // 64 + 2)).astype(np.float32)
        blot = np.asarray(Image.fromarray(small).resize((self.w, self.h), Image.BICUBIC))
        shade = shade * (1.0 + 0.025 * blot)
        base = np.array(ground, np.float32) / 255.0
        return np.clip(shade[:, :, None] * base[None, None, :], 0, 1).astype(np.float32)

    # -- masks --------------------------------------------------------------
    def mask(self):
        return Image.new("L", (self.w, self.h), 0)

    def poly(self, pts):
        m = self.mask()
        ImageDraw.Draw(m).polygon([tuple(map(float, p)) for p in pts], fill=255)
        return m

    def ellipse(self, cx, cy, rx, ry):
        m = self.mask()
        ImageDraw.Draw(m).ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=255)
        return m

    def rect(self, x0, y0, x1, y1):
        m = self.mask()
        ImageDraw.Draw(m).rectangle([x0, y0, x1, y1], fill=255)
        return m

    def line(self, pts, width):
        m = self.mask()
        d = ImageDraw.Draw(m)
        pts = [tuple(map(float, p)) for p in pts]
        d.line(pts, fill=255, width=int(width), joint="curve")
        r = width / 2
        for x, y in pts:
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return m

    def text(self, s, cx, cy, fnt):
        m = self.mask()
        d = ImageDraw.Draw(m)
        d.text((cx, cy), s, font=fnt, fill=255, anchor="mm")
        return m

    @staticmethod
    def union(*ms):
        out = np.zeros_like(np.asarray(ms[0]))
        for m in ms:
            out = np.maximum(out, np.asarray(m))
        return Image.fromarray(out)

    @staticmethod
    def minus(a, b):
        return Image.fromarray(np.minimum(np.asarray(a), 255 - np.asarray(b)))

    # -- stitching ----------------------------------------------------------
    def stitch(self, m, colour, angle=0.0, length=None, width=None, couch=True,
               outline=None, outline_w=None, shadow=True, vary=0.05, knots=False):
        """Fills mask m with laid stitches of `colour` at `angle` degrees,
        couched down by crossing threads, optionally outlined in stem stitch."""
        s = self.s
        length = (length or 46) * s
        width = (width or 5) * s
        self.count += 1
        seed = self.seed * 1000 + self.count
        if outline is not None:
            ow = int(round((outline_w or 7) * s)) | 1
            m_out = m.filter(ImageFilter.MaxFilter(ow))
        else:
            m_out = m
        bbox = m_out.getbbox()
        if not bbox:
            return
        pad = int(8 * s)
        x0, y0 = max(0, bbox[0] - pad), max(0, bbox[1] - pad)
        x1, y1 = min(self.w, bbox[2] + pad), min(self.h, bbox[3] + pad)
        region = self.img[y0:y1, x0:x1]
        if shadow:
            sh = np.asarray(m_out.crop((x0, y0, x1, y1)).filter(ImageFilter.GaussianBlur(4 * s)),
                            np.float32) / 255.0
            off = max(1, int(3 * s))
            sh = np.pad(sh, ((off, 0), (off, 0)))[:-off, :-off]
            region *= (1.0 - 0.35 * sh)[:, :, None]
        if outline is not None:
            band = np.asarray(m_out.crop((x0, y0, x1, y1)), np.float32) / 255.0
            tex = self._texture(x0, y0, x1, y1, outline, angle + 60, 11 * s, 3.2 * s, False, seed + 7, vary, False)
            region[:] = region * (1 - band[:, :, None]) + tex * band[:, :, None]
        a = np.asarray(m.crop((x0, y0, x1, y1)), np.float32) / 255.0
        tex = self._texture(x0, y0, x1, y1, colour, angle, length, width, couch, seed, vary, knots)
        region[:] = region * (1 - a[:, :, None]) + tex * a[:, :, None]

    def _texture(self, x0, y0, x1, y1, colour, angle, length, width, couch, seed, vary, knots):
        yy, xx = np.mgrid[y0:y1, x0:x1].astype(np.float32)
        if knots:
            # French knots: a close field of little domes.
            r = width * 1.3
            gx, gy = np.floor(xx / r), np.floor(yy / r)
            jx = _hash(gx, gy, seed) * 0.5
            fx = xx / r - gx - 0.5 + (jx - 0.25) * 0.3
            fy = yy / r - gy - 0.5
            d = np.sqrt(fx * fx + fy * fy) * 2
            shade = 1.02 - 0.45 * np.clip(d, 0, 1) ** 2
            tint = 1 + (_hash(gx + 3, gy, seed) - 0.5) * 2 * vary
            shade = shade * tint
        else:
            a = np.deg2rad(angle)
            u = xx * np.cos(a) + yy * np.sin(a)
            v = -xx * np.sin(a) + yy * np.cos(a)
            row = np.floor(v / width)
            fv = v / width - row
            off = _hash(row, row * 0 + 11, seed) * length
            su = (u + off) / length
            st = np.floor(su)
            fu = su - st
            ridge = 0.72 + 0.28 * np.sin(np.pi * fv)
            ends = 1.0 - 0.22 * np.clip(1 - np.minimum(fu, 1 - fu) * length / (2.5 * self.s + 1e-3), 0, 1)
            tint = 1 + (_hash(row, st, seed) - 0.5) * 2 * vary
            shade = ridge * ends * tint
            if couch:
                # Couching threads across the laid work, every few millimetres.
                gap = 38 * self.s
                cw = -xx * np.sin(a + np.pi / 2) + yy * np.cos(a + np.pi / 2)
                cs = cw / gap
                cfr = cs - np.floor(cs)
                stag = _hash(np.floor(cs), np.floor(v / (gap * 0.8)), seed + 5)
                line = np.abs(cfr - 0.5 - (stag - 0.5) * 0.1) < (1.4 * self.s / gap)
                shade = np.where(line, shade * 0.74, shade)
        col = np.array(colour, np.float32) / 255.0
        return np.clip(shade[:, :, None] * col[None, None, :], 0, 1)

    # -- output -------------------------------------------------------------
    def image(self):
        return Image.fromarray((np.clip(self.img, 0, 1) * 255 + 0.5).astype(np.uint8), "RGB")
