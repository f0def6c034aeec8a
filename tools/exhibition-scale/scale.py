#!/usr/bin/env python3
"""Writes an exhibition N times the size of a content folder, for measuring the
guide at scale: every trail's panels repeated N times, each copy with ids of its
own (id + 100 k) and its own sticker target file, numbered on along the trail.
Pictures, sounds and the rest are linked, not copied.

    tools/exhibition-scale/scale.py --times 10 --out /tmp/qm-420 [--content content]
"""
import argparse
import json
import os
import shutil
import sys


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
                    if not os.path.exists(sticker):
                        os.symlink(os.path.join(src, "Targets", "Sticker_%d.png" % p["id"]), sticker)
                grown.append(q)
        trail["tapestryData"]["data"] = grown
        panels += len(grown)
        with open(os.path.join(out, "Trails", name), "w", encoding="utf-8") as f:
            json.dump(trail, f, ensure_ascii=False, indent=1)
    print("%s: %d panels" % (out, panels))


if __name__ == "__main__":
    main()
