"""The 24 stitched panels of the Quillmoor Tapestry.

Scenes are drawn in an 800 x 600 design space and stitched at the master size."""
import math

import numpy as np

import layout as L
from stitch import (BLACK, BROWN, Cloth, FLESH, GREEN, GREY, HEATHER, INDIGO, LEAF, LINEN, MADDER,
                    OLIVE, ROSE, SKY, STONE, TAN, WELD, WOAD, WOOL, font)

TOP, BOTTOM = 64, 536      # scene area between the borders (design units)
GROUND = 470


class Panel:
    def __init__(self, n, night=False):
        self.n = n
        self.k = L.MASTER[0] / 800.0
        self.c = Cloth(L.MASTER[0], L.MASTER[1], seed=1000 + n, scale=self.k)
        self.rng = np.random.default_rng(77 + n)
        self.night = night

    # -- design-space helpers ----------------------------------------------
    def P(self, pts):
        return [(x * self.k, y * self.k) for x, y in pts]

    def poly(self, pts, col, **kw):
        self.c.stitch(self.c.poly(self.P(pts)), col, **kw)

    def ell(self, cx, cy, rx, ry, col, **kw):
        k = self.k
        self.c.stitch(self.c.ellipse(cx * k, cy * k, rx * k, ry * k), col, **kw)

    def rect(self, x0, y0, x1, y1, col, **kw):
        k = self.k
        self.c.stitch(self.c.rect(x0 * k, y0 * k, x1 * k, y1 * k), col, **kw)

    def line(self, pts, w, col, **kw):
        kw.setdefault("length", 9)
        kw.setdefault("width", 2.6)
        kw.setdefault("couch", False)
        kw.setdefault("angle", 35)
        self.c.stitch(self.c.line(self.P(pts), w * self.k), col, **kw)

    def text(self, s, cx, cy, size, col, condensed=True, **kw):
        kw.setdefault("length", 7)
        kw.setdefault("width", 2.2)
        kw.setdefault("couch", False)
        kw.setdefault("angle", 75)
        f = font(int(size * self.k), condensed=condensed)
        self.c.stitch(self.c.text(s, cx * self.k, cy * self.k, f), col, **kw)

    # -- frame --------------------------------------------------------------
    def borders(self, caption):
        r = self.rng
        bar_cols = [MADDER, WELD, WOAD, GREEN, TAN]
        for y0, y1 in ((4, 58), (542, 596)):
            # Diagonal bars between two stitched rules: the classic frieze border.
            x = -30 + (self.n * 37) % 50
            i = self.n
            while x < 820:
                col = bar_cols[i % len(bar_cols)]
                self.poly([(x, y1), (x + 16, y1), (x + 46, y0), (x + 30, y0)], col, angle=-60, length=30)
                x += 62
                i += 1
            self.line([(0, y0), (800, y0)], 3, INDIGO, shadow=False)
            self.line([(0, y1), (800, y1)], 3, INDIGO, shadow=False)
            # Little beasts and leaves between the bars.
            for j in range(7):
                bx = 60 + j * 112 + r.uniform(-12, 12)
                by = (y0 + y1) / 2
                if (j + self.n) % 2:
                    self.ell(bx, by, 9, 6, OLIVE, angle=20, length=14, outline=INDIGO, outline_w=3)
                else:
                    self.poly([(bx - 10, by + 6), (bx, by - 8), (bx + 10, by + 6)], MADDER, angle=90, length=14)
        for y in (61, 539):
            self.line([(0, y), (800, y)], 3.5, MADDER, shadow=False, angle=20)
        # Seams where this panel is joined to its neighbours.
        for x in (2, 798):
            self.line([(x, 0), (x, 600)], 3, BROWN, shadow=False, angle=80, length=6)
        # Panel number in a roundel on the upper border.
        self.ell(400, 31, 40, 28, WELD, angle=90, length=30, outline=INDIGO, outline_w=5)
        self.text("%d" % self.n, 400, 33, 38, INDIGO, condensed=False, width=2.4, length=8)
        # The stitched caption across the sky.
        size = 26
        f = font(size, condensed=True)
        while f.getlength(caption) > 740 and size > 14:
            size -= 1
            f = font(size, condensed=True)
        self.text(caption, 400, 88, size, WELD if self.night else INDIGO)

    # -- landscape ---------------------------------------------------------
    def hills(self, ys, col, base=GROUND + 10, angle=6, seed=0, **kw):
        xs = np.linspace(-10, 810, len(ys))
        pts = [(x, y) for x, y in zip(xs, ys)]
        # Smooth the ridge with a few midpoints.
        smooth = []
        for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
            for t in np.linspace(0, 1, 6, endpoint=False):
                tt = (1 - math.cos(math.pi * t)) / 2
                smooth.append((xa + (xb - xa) * t, ya + (yb - ya) * tt))
        smooth.append(pts[-1])
        self.poly(smooth + [(810, base), (-10, base)], col, angle=angle, outline=INDIGO, outline_w=5, **kw)

    def ground(self, col=GREEN, y=GROUND, to=BOTTOM + 2):
        self.poly([(-10, y), (200, y - 6), (420, y + 4), (620, y - 4), (810, y + 2), (810, to), (-10, to)],
                  col, angle=2, outline=INDIGO, outline_w=5)
        for i in range(14):
            x = 20 + i * 57 + self.rng.uniform(-10, 10)
            self.line([(x, y + 18), (x - 5, y + 6)], 2.2, LEAF, shadow=False)
            self.line([(x, y + 18), (x + 4, y + 5)], 2.2, OLIVE, shadow=False)

    def river(self, y, h, col=WOAD, x0=-10, x1=810, amp=8):
        xs = np.linspace(x0, x1, 24)
        top = [(x, y + amp * math.sin(x / 70.0 + self.n)) for x in xs]
        bot = [(x, y + h + amp * math.sin(x / 90.0 + 1 + self.n)) for x in xs[::-1]]
        self.poly(top + bot, col, angle=0, length=60, outline=INDIGO, outline_w=5)
        for i in range(9):
            wx = x0 + (i + 0.5) * (x1 - x0) / 9 + self.rng.uniform(-20, 20)
            wy = y + h * self.rng.uniform(0.3, 0.7)
            self.line([(wx - 18, wy), (wx - 6, wy - 4), (wx + 6, wy), (wx + 18, wy - 4)], 2.4, WOOL, shadow=False,
                      angle=0)

    def sun(self, cx, cy, r):
        for i in range(12):
            a = i * math.pi / 6
            self.line([(cx + math.cos(a) * (r + 6), cy + math.sin(a) * (r + 6)),
                       (cx + math.cos(a) * (r + 22), cy + math.sin(a) * (r + 22))], 4, WELD)
        self.ell(cx, cy, r, r, WELD, angle=90, outline=MADDER, outline_w=5)

    def birds(self, n, y0=120, y1=190):
        for _ in range(n):
            x, y = self.rng.uniform(60, 740), self.rng.uniform(y0, y1)
            self.line([(x - 12, y - 4), (x, y + 3), (x + 12, y - 5)], 2.4, INDIGO)

    def cloud(self, cx, cy):
        for dx, r in ((-26, 14), (0, 20), (26, 15)):
            self.ell(cx + dx, cy, r * 1.4, r, WOOL, angle=0, length=30, outline=GREY, outline_w=3)

    # -- things ------------------------------------------------------------
    def tree(self, x, y, h, fruit=None, bare=False, col=GREEN):
        self.poly([(x - 6, y), (x - 4, y - h * 0.55), (x + 4, y - h * 0.55), (x + 6, y)], BROWN, angle=88,
                  outline=INDIGO, outline_w=3)
        if bare:
            for a in (-0.9, -0.4, 0.3, 0.8):
                self.line([(x, y - h * 0.5), (x + math.sin(a) * h * 0.4, y - h * 0.5 - math.cos(a) * h * 0.45)],
                          3, BROWN)
            return
        r = h * 0.32
        self.ell(x, y - h * 0.7, r * 1.05, r, col, angle=60, length=24, outline=INDIGO, outline_w=4)
        self.ell(x - r * 0.6, y - h * 0.58, r * 0.6, r * 0.5, LEAF, angle=-30, length=20)
        if fruit:
            for _ in range(5):
                fx = x + self.rng.uniform(-r * 0.8, r * 0.8)
                fy = y - h * 0.7 + self.rng.uniform(-r * 0.6, r * 0.6)
                self.ell(fx, fy, 4, 4, fruit, angle=0, length=8, shadow=False)

    def house(self, x, y, w, h, wall=TAN, roof=MADDER, door=True):
        self.rect(x, y - h, x + w, y, wall, angle=90, length=30, outline=INDIGO, outline_w=4)
        self.poly([(x - 8, y - h), (x + w / 2, y - h - w * 0.55), (x + w + 8, y - h)], roof, angle=-35,
                  outline=INDIGO, outline_w=4)
        if door:
            self.rect(x + w / 2 - 7, y - 22, x + w / 2 + 7, y, BROWN, angle=90, length=20)
        if w > 40:
            self.rect(x + 8, y - h + 10, x + 20, y - h + 22, WELD, angle=0, length=10, shadow=False)
            self.rect(x + w - 20, y - h + 10, x + w - 8, y - h + 22, WELD, angle=0, length=10, shadow=False)

    def figure(self, x, y, h=70, tunic=MADDER, legs=BROWN, arms="down", hold=None, skirt=False):
        head = h * 0.11
        top = y - h
        self.ell(x, top + head, head, head * 1.1, FLESH, angle=90, length=12, outline=INDIGO, outline_w=3)
        sh = top + head * 2.3
        hip = y - h * 0.38
        if skirt:
            self.poly([(x - h * 0.1, sh), (x + h * 0.1, sh), (x + h * 0.2, y - 4), (x - h * 0.2, y - 4)], tunic,
                      angle=80, outline=INDIGO, outline_w=3)
        else:
            self.poly([(x - h * 0.11, sh), (x + h * 0.11, sh), (x + h * 0.15, hip), (x - h * 0.15, hip)], tunic,
                      angle=80, outline=INDIGO, outline_w=3)
            self.line([(x - 4, hip), (x - 9, y)], h * 0.06, legs)
            self.line([(x + 4, hip), (x + 10, y)], h * 0.06, legs)
        arm = {"down": ((-0.2, 0.35), (0.2, 0.35)), "up": ((-0.22, -0.12), (0.22, -0.12)),
               "out": ((-0.3, 0.1), (0.3, 0.1)), "front": ((0.25, 0.18), (0.32, 0.2))}[arms]
        for ax, ay in arm:
            self.line([(x, sh + 4), (x + ax * h, sh + ay * h)], h * 0.05, tunic if not skirt else FLESH)
        if hold:
            hx, hy = x + arm[1][0] * h, sh + arm[1][1] * h
            hold(hx, hy)

    def sheep(self, x, y, s=1.0):
        self.ell(x, y - 16 * s, 22 * s, 14 * s, WOOL, knots=True, width=3, outline=GREY, outline_w=3)
        self.ell(x + 22 * s, y - 20 * s, 7 * s, 6 * s, BLACK, angle=0, length=10)
        for dx in (-12, -4, 8, 14):
            self.line([(x + dx * s, y - 6 * s), (x + dx * s, y)], 2.4, BLACK, shadow=False)

    def horse(self, x, y, s=1.0, col=BROWN, gallop=False, flip=False):
        f = -1 if flip else 1
        self.ell(x, y - 42 * s, 34 * s, 16 * s, col, angle=0, length=30, outline=INDIGO, outline_w=4)
        self.poly([(x + f * 24 * s, y - 50 * s), (x + f * 42 * s, y - 80 * s), (x + f * 52 * s, y - 76 * s),
                   (x + f * 36 * s, y - 42 * s)], col, angle=60, outline=INDIGO, outline_w=4)
        self.ell(x + f * 52 * s, y - 78 * s, 12 * s, 7 * s, col, angle=20, length=14, outline=INDIGO, outline_w=3)
        self.line([(x - f * 32 * s, y - 48 * s), (x - f * 46 * s, y - 30 * s)], 5 * s, BLACK)
        self.line([(x + f * 30 * s, y - 80 * s), (x + f * 38 * s, y - 58 * s)], 4 * s, BLACK)
        legs = [(-22, -30, -26, 0), (-12, -30, -8, 0), (14, -30, 18, 0), (24, -30, 26, 0)]
        if gallop:
            legs = [(-22, -30, -44, -10), (-12, -30, -34, -4), (14, -30, 40, -14), (24, -30, 48, -22)]
        for a, b, c, d in legs:
            self.line([(x + f * a * s, y + b * s), (x + f * c * s, y + d * s)], 4.5 * s, col)

    def cow(self, x, y, s=1.0, col=TAN):
        self.rect(x - 30 * s, y - 50 * s, x + 26 * s, y - 26 * s, col, angle=0, outline=INDIGO, outline_w=4)
        self.ell(x + 34 * s, y - 44 * s, 11 * s, 9 * s, col, angle=0, length=12, outline=INDIGO, outline_w=3)
        self.line([(x + 30 * s, y - 54 * s), (x + 26 * s, y - 62 * s)], 3, WOOL)
        self.line([(x + 38 * s, y - 54 * s), (x + 42 * s, y - 62 * s)], 3, WOOL)
        for dx in (-24, -14, 12, 20):
            self.line([(x + dx * s, y - 28 * s), (x + dx * s, y)], 4 * s, col)

    def boat(self, x, y, s=1.0, sail=WOOL, mark=MADDER, bales=True):
        self.poly([(x - 70 * s, y - 24 * s), (x + 70 * s, y - 24 * s), (x + 50 * s, y), (x - 52 * s, y)], BROWN,
                  angle=0, outline=INDIGO, outline_w=4)
        self.line([(x, y - 24 * s), (x, y - 120 * s)], 4 * s, BROWN)
        self.poly([(x - 40 * s, y - 112 * s), (x + 40 * s, y - 112 * s), (x + 44 * s, y - 40 * s),
                   (x - 44 * s, y - 40 * s)], sail, angle=90, outline=INDIGO, outline_w=4)
        self.ell(x, y - 76 * s, 12 * s, 12 * s, mark, angle=0, length=12)
        if bales:
            for dx in (-50, -30, 22, 42):
                self.rect(x + (dx - 8) * s, y - 40 * s, x + (dx + 8) * s, y - 26 * s, WELD, angle=90, length=12)

    def wheel(self, cx, cy, r, col=BROWN):
        k = self.k
        ring = Cloth.minus(self.c.ellipse(cx * k, cy * k, r * k, r * k),
                           self.c.ellipse(cx * k, cy * k, (r - 10) * k, (r - 10) * k))
        self.c.stitch(ring, col, angle=45, length=16, outline=INDIGO, outline_w=4)
        for i in range(8):
            a = i * math.pi / 4 + 0.2
            self.line([(cx, cy), (cx + math.cos(a) * (r - 6), cy + math.sin(a) * (r - 6))], 4, col)
            px, py = cx + math.cos(a) * (r + 8), cy + math.sin(a) * (r + 8)
            self.ell(px, py, 8, 8, TAN, angle=a * 57, length=10, outline=INDIGO, outline_w=3)
        self.ell(cx, cy, 9, 9, WELD, angle=0, length=10)

    def arches(self, x0, x1, ytop, ybot, n, col=STONE, water=None):
        k = self.k
        m = self.c.rect(x0 * k, ytop * k, x1 * k, ybot * k)
        span = (x1 - x0) / n
        for i in range(n):
            cx = x0 + span * (i + 0.5)
            m = Cloth.minus(m, self.c.ellipse(cx * k, ybot * k, span * 0.36 * k, (ybot - ytop) * 0.62 * k))
        self.c.stitch(m, col, angle=0, length=20, outline=INDIGO, outline_w=4)
        if water:
            for i in range(n):
                cx = x0 + span * (i + 0.5)
                self.ell(cx, ybot + 10, span * 0.3, 6, water, angle=0, length=18, shadow=False)

    def chimney_smoke(self, x, y):
        for i in range(5):
            self.ell(x + i * 18, y - i * 16, 12 + i * 2, 9 + i, GREY if i < 3 else STONE, angle=0, length=18,
                     shadow=False)

    def fish(self, x, y, s=1.0, col=STONE, flip=False):
        f = -1 if flip else 1
        self.ell(x, y, 18 * s, 8 * s, col, angle=0, length=12, outline=INDIGO, outline_w=3)
        self.poly([(x - f * 16 * s, y), (x - f * 30 * s, y - 9 * s), (x - f * 30 * s, y + 9 * s)], col, angle=90,
                  length=10, outline=INDIGO, outline_w=3)
        self.ell(x + f * 10 * s, y - 2 * s, 2 * s, 2 * s, BLACK, angle=0, length=4, shadow=False)

    def heron(self, x, y, s=1.0):
        self.line([(x - 4 * s, y - 40 * s), (x - 6 * s, y)], 2.5 * s, WELD)
        self.line([(x + 4 * s, y - 40 * s), (x + 8 * s, y)], 2.5 * s, WELD)
        self.ell(x, y - 56 * s, 24 * s, 14 * s, GREY, angle=-20, length=24, outline=INDIGO, outline_w=3)
        self.line([(x + 16 * s, y - 62 * s), (x + 22 * s, y - 88 * s), (x + 16 * s, y - 104 * s)], 5 * s, STONE)
        self.ell(x + 18 * s, y - 106 * s, 7 * s, 5 * s, WOOL, angle=0, length=8)
        self.poly([(x + 24 * s, y - 108 * s), (x + 44 * s, y - 104 * s), (x + 24 * s, y - 102 * s)], WELD,
                  angle=0, length=10)
        self.line([(x + 16 * s, y - 110 * s), (x + 4 * s, y - 112 * s)], 2 * s, BLACK)

    def lantern(self, x, y):
        self.ell(x, y, 14, 14, WELD, angle=90, length=14, outline=MADDER, outline_w=3)
        self.ell(x, y, 5, 7, MADDER, angle=90, length=8, shadow=False)


# -- the 24 scenes ---------------------------------------------------------

def s_moor(p):
    p.sun(610, 190, 34)
    p.hills([300, 250, 290, 230, 270, 320], HEATHER, angle=8)
    p.hills([380, 350, 400, 360, 390, 420], OLIVE, angle=-6)
    p.ground(GREEN, 450)
    p.river(470, 26, amp=6)
    p.ell(80, 478, 30, 12, WOOL, knots=True, width=2.2)
    # The hare.
    p.ell(330, 430, 22, 12, TAN, angle=0, length=18, outline=INDIGO, outline_w=3)
    p.ell(352, 420, 9, 8, TAN, angle=0, length=10, outline=INDIGO, outline_w=3)
    p.line([(352, 412), (350, 388)], 4, TAN)
    p.line([(358, 412), (362, 390)], 4, TAN)
    p.birds(5)


def s_ford(p):
    p.hills([330, 300, 320, 290, 310, 330], HEATHER)
    p.ground(GREEN, 420)
    p.river(430, 70)
    for i, x in enumerate((150, 280, 410)):
        p.cow(x, 485, 0.9, (TAN, BROWN, WOOL)[i])
    p.figure(560, 492, 80, MADDER, arms="out", hold=lambda hx, hy: p.line([(hx, hy), (hx + 16, hy - 60)], 3, BROWN))
    p.figure(640, 488, 64, WOAD, skirt=True)
    p.figure(700, 470, 44, WELD)
    p.ell(470, 472, 12, 6, BLACK, angle=0, length=10)


def s_longhouses(p):
    p.ground(LEAF, 440)
    for x, roof in ((60, WELD), (330, TAN), (560, OLIVE)):
        p.rect(x, 360, x + 190, 440, BROWN, angle=90, length=28, outline=INDIGO, outline_w=4)
        p.poly([(x - 14, 362), (x + 40, 290), (x + 150, 290), (x + 204, 362)], roof, angle=-70, length=22,
               outline=INDIGO, outline_w=4)
        p.rect(x + 84, 404, x + 106, 440, BLACK, angle=90, length=14)
        p.chimney_smoke(x + 120, 270)
    for x in (270, 300, 520):
        p.figure(x, 500, 70, (MADDER, WOAD, WELD)[x % 3], arms="up",
                 hold=lambda hx, hy: p.line([(hx - 40, hy - 8), (hx + 40, hy - 8)], 5, TAN))


def s_chapel(p):
    p.hills([380, 300, 240, 250, 320, 400], GREEN, angle=4)
    p.rect(300, 190, 360, 330, STONE, angle=90, outline=INDIGO, outline_w=4)
    p.poly([(292, 192), (330, 140), (368, 192)], GREY, angle=-40, outline=INDIGO, outline_w=4)
    p.line([(330, 140), (330, 112)], 4, WELD)
    p.line([(318, 124), (342, 124)], 4, WELD)
    p.rect(360, 240, 520, 330, STONE, angle=0, outline=INDIGO, outline_w=4)
    p.poly([(352, 242), (440, 196), (528, 242)], MADDER, angle=-30, outline=INDIGO, outline_w=4)
    p.ell(330, 330, 14, 26, BLACK, angle=90, length=14)
    p.rect(400, 260, 414, 286, WELD, angle=90, length=10)
    p.rect(466, 260, 480, 286, WELD, angle=90, length=10)
    p.figure(600, 430, 90, WOAD, skirt=True, arms="front")
    p.figure(660, 432, 56, WELD)
    p.ell(560, 438, 26, 10, SKY, angle=0, length=16, outline=INDIGO, outline_w=3)
    p.sheep(150, 440)
    p.birds(3)


def s_sheep(p):
    p.hills([260, 200, 240, 190, 230, 280], HEATHER, angle=10)
    p.ground(GREEN, 360)
    r = p.rng
    for i in range(14):
        p.sheep(60 + (i % 7) * 100 + r.uniform(-20, 20), 400 + (i // 7) * 60 + r.uniform(-10, 10), 0.9)
    p.figure(720, 490, 84, BROWN, arms="out", hold=lambda hx, hy: p.line([(hx, hy), (hx + 6, hy + 70)], 3, TAN))
    p.ell(650, 500, 18, 10, BLACK, angle=0, length=14)
    p.cloud(200, 150)
    p.cloud(520, 140)


def s_fair(p):
    p.ground(LEAF, 440)
    for i, x in enumerate((40, 210, 380, 550)):
        col = (MADDER, WOAD, WELD, GREEN)[i]
        p.rect(x, 330, x + 150, 440, TAN, angle=90, outline=INDIGO, outline_w=4)
        for j in range(5):
            p.poly([(x - 6 + j * 32, 300), (x + 26 + j * 32, 300), (x + 26 + j * 32, 340), (x - 6 + j * 32, 340)],
                   col if j % 2 == 0 else WOOL, angle=90, length=20)
        p.line([(x - 6, 340), (x + 154, 340)], 3, INDIGO)
        for b in range(3):
            p.ell(x + 30 + b * 45, 420, 16, 12, WOOL, knots=True, width=2.4)
    p.figure(180, 520, 70, MADDER, arms="up",
             hold=lambda hx, hy: [p.ell(hx + dx, hy - 30 - abs(dx) / 2, 6, 6, c, angle=0, length=8)
                                  for dx, c in ((-30, WELD), (0, WOAD), (30, MADDER))])
    p.figure(460, 520, 74, WOAD, skirt=True)
    p.ell(720, 200, 40, 40, MADDER, angle=0, length=20, outline=INDIGO, outline_w=5)
    p.text("1287", 720, 202, 22, WELD)
    p.line([(80, 290), (80, 140)], 4, BROWN)
    p.poly([(80, 140), (150, 160), (80, 180)], MADDER, angle=90)


def s_mill(p):
    p.hills([300, 280, 330, 300, 320, 340], HEATHER)
    p.ground(GREEN, 420)
    p.river(430, 60)
    p.rect(380, 250, 640, 430, STONE, angle=90, outline=INDIGO, outline_w=4)
    p.poly([(366, 252), (510, 170), (654, 252)], MADDER, angle=-30, outline=INDIGO, outline_w=4)
    p.rect(430, 300, 470, 340, BLACK, angle=90, length=14)
    p.ell(450, 310, 9, 10, FLESH, angle=90, length=10)
    p.rect(540, 300, 580, 340, WELD, angle=90, length=14)
    p.wheel(300, 390, 86)
    for _ in range(14):
        p.ell(p.rng.uniform(220, 380), p.rng.uniform(440, 480), 5, 5, WOOL, knots=True, width=2, shadow=False)
    p.tree(720, 420, 160)
    p.tree(80, 420, 130)


def s_boats(p):
    p.hills([360, 330, 350, 320, 340, 360], GREEN)
    p.river(370, 150, amp=5)
    p.boat(200, 470, 1.1, WOOL, MADDER)
    p.boat(470, 450, 0.9, WELD, WOAD)
    p.boat(680, 480, 0.8, SKY, WELD)
    p.figure(240, 444, 40, WOAD)
    p.birds(4)
    p.cloud(640, 150)


def s_flood(p):
    p.hills([260, 230, 250, 220, 240, 260], HEATHER)
    for x, roof in ((90, MADDER), (260, TAN), (470, WELD), (640, MADDER)):
        p.house(x, 400 + (x % 3) * 6, 90, 70, roof=roof)
    p.poly([(-10, 380)] + [(x, 380 + 14 * math.sin(x / 40.0)) for x in range(0, 820, 40)] + [(810, 600), (-10, 600)],
           WOAD, angle=0, length=60, outline=INDIGO, outline_w=5)
    for i in range(14):
        x, y = p.rng.uniform(20, 780), p.rng.uniform(420, 580)
        p.line([(x - 20, y), (x - 6, y - 5), (x + 8, y), (x + 20, y - 5)], 2.4, WOOL, shadow=False, angle=0)
    p.figure(380, 330, 60, MADDER, arms="up")

    def over_the_frame():
        # The flood spills over the lower border, carrying a cradle, a chair and a hen.
        for x0 in (120, 460, 640):
            p.poly([(x0, 530), (x0 + 130, 530), (x0 + 110, 575), (x0 + 70, 596), (x0 + 30, 580)], WOAD,
                   angle=0, length=40, outline=INDIGO, outline_w=4)
        p.ell(190, 556, 30, 12, BROWN, angle=0, outline=INDIGO, outline_w=3)
        p.rect(510, 544, 546, 568, TAN, angle=0, length=14, outline=INDIGO, outline_w=3)
        p.ell(700, 556, 16, 12, WOOL, angle=0, length=14, outline=INDIGO, outline_w=3)
        p.poly([(712, 548), (722, 540), (718, 552)], MADDER, angle=0, length=8)
    return over_the_frame


def s_dyers(p):
    p.ground(TAN, 430)
    for x in range(60, 800, 80):
        p.line([(x, 150), (x + 30, 150)], 3, BROWN)
    p.line([(40, 150), (760, 150)], 3, BROWN)
    for i, x in enumerate(range(70, 760, 80)):
        col = (WOAD, INDIGO, SKY, WOAD, WELD)[i % 5]
        p.rect(x, 150, x + 14, 260 + (i % 3) * 20, col, angle=90, length=30)
    for x in (140, 380, 620):
        p.ell(x, 450, 80, 26, BROWN, angle=0, outline=INDIGO, outline_w=4)
        p.ell(x, 440, 66, 14, INDIGO, angle=0, length=40)
        p.rect(x - 80, 450, x + 80, 520, BROWN, angle=90, outline=INDIGO, outline_w=4)
    p.figure(260, 500, 86, MADDER, arms="up",
             hold=lambda hx, hy: p.rect(hx - 4, hy - 40, hx + 6, hy + 20, WOAD, angle=90, length=14))
    p.figure(500, 505, 80, WELD, skirt=True, arms="front")


def s_bridge(p):
    p.hills([320, 290, 310, 280, 300, 320], GREEN)
    p.river(400, 100, amp=4)
    p.arches(40, 760, 300, 420, 7, STONE, water=GREY)
    p.line([(40, 300), (760, 300)], 5, GREY)
    p.house(680, 300, 60, 56, STONE, MADDER)
    p.figure(300, 300, 56, MADDER)
    p.figure(380, 300, 50, WOAD, skirt=True)
    # The toll keeper's key.
    p.ell(720, 380, 8, 8, WELD, angle=0, length=10, outline=INDIGO, outline_w=3)
    p.line([(728, 380), (752, 380), (752, 388)], 3, WELD)
    p.figure(130, 300, 60, OLIVE, arms="front",
             hold=lambda hx, hy: p.rect(hx, hy - 10, hx + 30, hy + 4, STONE, angle=0, length=14))


def s_siege(p):
    p.ground(OLIVE, 440)
    k = p.k
    m = p.c.rect(420 * k, 200 * k, 640 * k, 440 * k)
    for i in range(6):
        m = Cloth.minus(m, p.c.rect((426 + i * 36) * k, 200 * k, (444 + i * 36) * k, 214 * k))
    p.c.stitch(m, STONE, angle=90, length=22, outline=INDIGO, outline_w=4)
    p.rect(470, 140, 540, 200, STONE, angle=90, outline=INDIGO, outline_w=4)
    p.poly([(466, 142), (505, 100), (544, 142)], WOAD, angle=-40)
    p.rect(510, 380, 560, 440, BLACK, angle=90, length=14)
    for x in (440, 560, 600):
        p.figure(x, 200, 40, WOAD)
    p.figure(505, 140, 36, WELD, skirt=True)
    p.horse(130, 500, 1.0, MADDER, gallop=True)
    p.horse(300, 510, 0.9, BROWN)
    p.figure(300, 450, 44, MADDER)
    p.figure(690, 500, 70, MADDER, arms="out",
             hold=lambda hx, hy: p.line([(hx, hy), (hx - 10, hy - 70)], 3, GREY))


def s_horses(p):
    p.ground(LEAF, 380)
    p.horse(150, 480, 1.0, BROWN, gallop=True)
    p.horse(380, 470, 1.1, BLACK, gallop=False, flip=True)
    p.horse(600, 500, 0.95, TAN, gallop=True)
    p.figure(280, 520, 70, MADDER, arms="out")
    p.figure(480, 520, 74, WOAD, arms="out")
    p.figure(720, 420, 60, WELD, skirt=True)
    p.tree(60, 380, 130)
    p.tree(760, 380, 110)
    p.cloud(300, 160)


def s_orchard(p):
    p.ground(GREEN, 440)
    p.river(480, 40)
    for i in range(8):
        x = 60 + i * 96
        fruit = None if i < 2 else (WOOL if i < 4 else (MADDER if i < 6 else WELD))
        p.tree(x, 440, 150 + (i % 2) * 20, fruit=fruit, bare=(i < 2), col=GREEN if i % 2 else LEAF)
    p.figure(270, 520, 60, WOAD, arms="front",
             hold=lambda hx, hy: p.line([(hx, hy), (hx + 4, hy + 24)], 4, BROWN))
    p.figure(560, 520, 66, BLACK, arms="out")


def s_canal(p):
    p.hills([330, 300, 310, 290, 300, 320], GREEN)
    p.ground(LEAF, 380)
    p.rect(-10, 420, 810, 500, WOAD, angle=0, length=70, outline=INDIGO, outline_w=5)
    p.rect(-10, 380, 810, 420, TAN, angle=0, length=40)
    p.horse(640, 418, 0.8, BROWN, flip=True)
    p.line([(600, 380), (330, 440)], 2.5, WELD)
    p.rect(120, 430, 380, 470, MADDER, angle=0, outline=INDIGO, outline_w=4)
    p.rect(280, 404, 360, 432, WELD, angle=0, length=16, outline=INDIGO, outline_w=3)
    p.text("QUILL MAID", 210, 451, 14, WOOL, length=5, width=1.6)
    p.figure(320, 406, 40, WOAD)
    for x in (80, 160, 740):
        p.figure(x, 520, 56, BROWN, arms="up",
                 hold=lambda hx, hy: p.line([(hx, hy), (hx + 20, hy + 40)], 3, GREY))


def s_factory(p):
    p.ground(TAN, 470)
    p.rect(120, 240, 700, 470, MADDER, angle=90, length=24, outline=INDIGO, outline_w=4)
    p.poly([(110, 242), (410, 200), (710, 242)], GREY, angle=-8, outline=INDIGO, outline_w=4)
    for row in range(3):
        for col in range(9):
            x, y = 150 + col * 62, 270 + row * 62
            p.rect(x, y, x + 30, y + 36, WELD, angle=90, length=14, shadow=False)
            p.ell(x + 15, y + 18, 5, 10, BROWN, angle=90, length=8, shadow=False)
    p.rect(730, 130, 770, 470, BROWN, angle=90, length=30, outline=INDIGO, outline_w=4)
    p.chimney_smoke(740, 110)
    p.rect(380, 410, 440, 470, BLACK, angle=90, length=16)
    for x in (60, 480, 560):
        p.figure(x, 530, 56, (WOAD, WELD, WOAD)[x % 3], skirt=(x != 60))


def s_lanterns(p):
    p.rect(0, 66, 800, 534, INDIGO, angle=0, length=70, couch=True, shadow=False)
    p.ell(120, 150, 30, 30, WOOL, angle=90, length=20)
    for _ in range(18):
        p.ell(p.rng.uniform(40, 760), p.rng.uniform(120, 300), 3, 3, WELD, angle=0, length=6, shadow=False)
    p.hills([380, 330, 300, 310, 350, 390], BLACK, angle=4)
    p.rect(620, 230, 680, 320, STONE, angle=90, outline=BLACK, outline_w=3)
    p.poly([(614, 232), (650, 190), (686, 232)], GREY, angle=-40)
    p.ell(650, 270, 10, 14, WELD, angle=90, length=10)
    for i in range(8):
        x = 60 + i * 72
        y = 500 - i * 18
        p.figure(x, y, 62 - i * 2, (MADDER, WOAD, WELD, GREEN)[i % 4], arms="front",
                 hold=lambda hx, hy: p.lantern(hx + 6, hy - 12))


def s_viaduct(p):
    p.hills([330, 290, 310, 280, 300, 330], HEATHER)
    p.ground(GREEN, 460)
    p.arches(-10, 810, 270, 460, 9, MADDER)
    p.rect(-10, 258, 810, 272, BROWN, angle=0, length=30)
    p.rect(360, 200, 520, 258, BLACK, angle=0, length=30, outline=INDIGO, outline_w=4)
    p.rect(480, 170, 520, 210, BLACK, angle=90, length=20)
    p.rect(376, 180, 392, 200, BLACK, angle=90, length=10)
    for x in (390, 440, 490):
        p.ell(x, 258, 14, 14, MADDER, angle=45, length=12, outline=INDIGO, outline_w=3)
    for x0, col in ((180, WELD), (40, GREEN)):
        p.rect(x0, 210, x0 + 160, 258, col, angle=0, length=30, outline=INDIGO, outline_w=4)
        for w in range(4):
            p.rect(x0 + 14 + w * 36, 222, x0 + 34 + w * 36, 238, WOOL, angle=0, length=8, shadow=False)
    for i in range(5):
        p.ell(392 - i * 40, 160 - i * 14, 20 + i * 3, 13, WOOL, knots=True, width=2.6)
    p.river(490, 30)


def s_fishers(p):
    p.hills([300, 280, 300, 270, 290, 310], GREEN)
    p.river(340, 196, amp=6)
    p.ell(230, 420, 60, 22, BROWN, angle=0, outline=INDIGO, outline_w=4)
    p.figure(230, 410, 56, WOAD, arms="out")
    # The net, full of fish, and the one getting away.
    k = p.k
    netm = p.c.poly(p.P([(330, 380), (560, 380), (520, 500), (370, 500)]))
    p.c.stitch(netm, SKY, angle=0, length=40, shadow=False)
    for i in range(9):
        x = 330 + i * 29
        p.line([(x, 380), (370 + i * 19, 500)], 2, BROWN, shadow=False)
    for j in range(5):
        y = 380 + j * 30
        p.line([(330 + j * 10, y), (560 - j * 10, y)], 2, BROWN, shadow=False)
    for i in range(7):
        p.fish(380 + (i % 4) * 40, 410 + (i // 4) * 44, 0.8, STONE)
    p.fish(640, 380, 1.1, WOOL, flip=False)
    p.ell(600, 376, 6, 3, WOOL, angle=0, length=6, shadow=False)
    p.figure(700, 330, 70, MADDER, arms="front")
    p.birds(3)


def s_band(p):
    p.ground(LEAF, 400)
    p.poly([(250, 240), (400, 170), (550, 240)], MADDER, angle=-20, outline=INDIGO, outline_w=4)
    p.rect(262, 240, 538, 256, WELD, angle=0, length=20)
    for x in (270, 530):
        p.line([(x, 256), (x, 400)], 5, WOOL)
    for i in range(7):
        x = 90 + i * 105
        row = i % 2
        p.figure(x, 500 - row * 50, 74 - row * 6, (INDIGO, MADDER)[row], arms="front",
                 hold=lambda hx, hy: p.ell(hx + 10, hy - 6, 12, 10, WELD, angle=90, length=10,
                                           outline=BROWN, outline_w=3))
    p.figure(400, 392, 80, BLACK, arms="up",
             hold=lambda hx, hy: p.line([(hx, hy), (hx + 24, hy - 20)], 2.5, WELD))


def s_memorial(p):
    p.ground(GREEN, 440)
    p.rect(340, 380, 460, 440, STONE, angle=0, outline=INDIGO, outline_w=4)
    p.poly([(360, 380), (384, 160), (416, 160), (440, 380)], STONE, angle=90, outline=INDIGO, outline_w=4)
    p.poly([(384, 160), (400, 138), (416, 160)], GREY, angle=90)
    p.line([(400, 200), (400, 260)], 4, GREY)
    p.line([(384, 220), (416, 220)], 4, GREY)
    r = p.rng
    for i in range(63):
        a = (i / 63.0) * 2 * math.pi
        x = 400 + math.cos(a) * 300 + r.uniform(-8, 8)
        y = 320 + math.sin(a) * 150 + r.uniform(-6, 6)
        p.ell(x, y, 9, 8, MADDER, angle=45, length=10, shadow=False)
        p.ell(x, y, 3, 3, BLACK, angle=0, length=4, shadow=False)
    p.rect(600, 420, 720, 470, BROWN, angle=0, outline=INDIGO, outline_w=3)
    p.line([(610, 420), (610, 380), (710, 380), (710, 420)], 4, BROWN)
    p.figure(200, 520, 70, BLACK, skirt=True)
    p.figure(250, 520, 46, BLACK)


def s_snow(p):
    # Mostly bare linen: the snow is the cloth itself.
    for x, w in ((70, 110), (240, 90), (420, 130), (620, 100)):
        y = 400 + (x % 4) * 4
        p.rect(x, y - 70, x + w, y, STONE, angle=90, length=24, outline=INDIGO, outline_w=3)
        p.poly([(x - 10, y - 70), (x + w / 2, y - 70 - w * 0.45), (x + w + 10, y - 70)], WOOL, angle=-30,
               outline=INDIGO, outline_w=3)
        p.rect(x + w / 2 - 8, y - 24, x + w / 2 + 8, y, WELD, angle=90, length=12)
    for i in range(30):
        p.ell(p.rng.uniform(20, 780), p.rng.uniform(120, 320), 3, 3, GREY, angle=0, length=5, shadow=False)
    for i in range(16):
        p.ell(40 + i * 46, 470 + (i % 2) * 8, 4, 3, GREY, angle=0, length=5, shadow=False)
    for i, x in enumerate((120, 300, 480, 660)):
        p.figure(x, 515, 52, (MADDER, WOAD, WELD, GREEN)[i], arms="front")
        p.rect(x + 22, 500, x + 72, 510, BROWN, angle=0, length=14)
        p.line([(x + 12, 480), (x + 30, 500)], 2, BROWN)
    p.tree(760, 400, 120, bare=True)


def s_herons(p):
    p.hills([300, 270, 290, 260, 280, 300], GREEN)
    p.river(340, 196, amp=5)
    p.ell(400, 420, 120, 34, OLIVE, angle=0, outline=INDIGO, outline_w=4)
    p.heron(170, 470, 1.2)
    p.heron(380, 416, 1.0)
    p.heron(600, 480, 1.3)
    p.line([(420, 392), (460, 380), (470, 400)], 4, BROWN)
    for x in (60, 720):
        p.line([(x, 530), (x + 4, 440)], 3, OLIVE)
        p.ell(x + 4, 440, 5, 14, BROWN, angle=90, length=10)
    p.birds(2)
    p.sun(660, 170, 26)


def s_stitchers(p):
    p.rect(0, 66, 800, 534, TAN, angle=90, length=60, couch=False, shadow=False, vary=0.02)
    p.rect(0, 440, 800, 534, BROWN, angle=0, length=50)
    p.rect(150, 230, 650, 400, BROWN, angle=0, outline=INDIGO, outline_w=4)
    p.rect(166, 246, 634, 384, LINEN, angle=0, length=60, couch=False, vary=0.02)
    p.line([(166, 260), (634, 260)], 3, MADDER)
    p.line([(166, 370), (634, 370)], 3, MADDER)
    p.rect(190, 300, 250, 360, WOAD, angle=0, length=20)
    p.poly([(280, 360), (320, 300), (360, 360)], MADDER, angle=90, length=14)
    p.ell(420, 330, 26, 26, WELD, angle=0, length=16)
    p.rect(490, 310, 610, 360, GREEN, angle=0, length=20)
    p.rect(300, 270, 420, 294, WELD, angle=0, length=16, shadow=False)
    for i, x in enumerate((110, 250, 400, 550, 690)):
        p.figure(x, 520, 90 - (i == 2) * 30, (MADDER, WOAD, WELD, GREEN, INDIGO)[i], arms="front",
                 skirt=(i % 2 == 1),
                 hold=lambda hx, hy: p.line([(hx, hy), (hx + 6, hy - 30)], 1.8, GREY))
    p.rect(40, 150, 90, 200, WOOL, angle=45, length=14, outline=INDIGO, outline_w=3)
    p.line([(90, 175), (130, 175)], 2, GREY)


SCENES = dict(moor=s_moor, ford=s_ford, longhouses=s_longhouses, chapel=s_chapel, sheep=s_sheep, fair=s_fair,
              mill=s_mill, boats=s_boats, flood=s_flood, dyers=s_dyers, bridge=s_bridge, siege=s_siege,
              horses=s_horses, orchard=s_orchard, canal=s_canal, factory=s_factory, lanterns=s_lanterns,
              viaduct=s_viaduct, fishers=s_fishers, band=s_band, memorial=s_memorial, snow=s_snow,
              herons=s_herons, stitchers=s_stitchers)


def render(panel):
    night = panel["scene"] == "lanterns"
    p = Panel(panel["n"], night=night)
    after = SCENES[panel["scene"]](p)
    p.borders(panel["caption"])
    if after:
        after()
    return p.c.image()
