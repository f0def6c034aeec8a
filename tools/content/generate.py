#!/usr/bin/python3
"""Regenerates the whole sample exhibition under content/.

    tools/content/generate.py [--content DIR] [--contact-sheet PNG] [--jobs N]

Every random choice uses a fixed seed, so a second run writes the same files.
Needs Debian's python3-pil, python3-numpy, espeak-ng, sox, vorbis-tools,
qrencode and fonts-dejavu-core (zbar-tools, if present, checks the codes)."""
import argparse
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import contact_sheet  # noqa: E402
import gen_audio  # noqa: E402
import gen_images  # noqa: E402
import gen_stickers  # noqa: E402
import gen_texts  # noqa: E402
import gen_ui  # noqa: E402

# Everything in these folders is generated; README.md beside them is not.
GENERATED = ["Trails", "Graphs", "Map", "Feedback", "TapestryImages", "RegularAV9Images", "EnlargedAV9Images",
             "CollectableImages", "Targets", "UI", "Audio", "Fonts"]
FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"
TOOLS = ["espeak-ng", "sox", "soxi", "oggenc", "qrencode"]


def fonts(content):
    out = os.path.join(content, "Fonts")
    os.makedirs(out, exist_ok=True)
    for f in FONTS:
        shutil.copyfile(os.path.join(FONT_DIR, f), os.path.join(out, f))
    shutil.copyfile(FONT_LICENCE, os.path.join(out, "LICENSE-DejaVu.txt"))


def verify(content):
    """Every name the texts use resolves to a file, every pin to a graph node."""
    problems = []

    def need(*parts):
        if not os.path.isfile(os.path.join(content, *parts)):
            problems.append(os.path.join(*parts))

    def load(*parts):
        with open(os.path.join(content, *parts), encoding="utf-8") as f:
            return json.load(f)

    for trail in ("AV9", "AV10", "AV11"):
        data = load("Trails", trail + ".json")["tapestryData"]["data"]
        nodes = len(load("Graphs", trail + ".json")["nodes"])
        ids = [r["id"] for r in data]
        if len(set(ids)) != len(ids) or 0 not in ids:
            problems.append("%s: ids %s" % (trail, ids))
        for r in data:
            if not 0 <= r["kGraphIndex"] < nodes:
                problems.append("%s: panel %d kGraphIndex %d" % (trail, r["id"], r["kGraphIndex"]))
            if trail == "AV9":
                need("RegularAV9Images", r["mainImage"] + ".png")
                need("EnlargedAV9Images", r["mainImage"] + ".png")
                need("TapestryImages", r["zoomImageName"] + ".png")
                need("Audio", r["audioFile"] + ".ogg")
                need("Audio", r["audioFile2"] + ".ogg")
                if r["QRCodeName"]:
                    need("Targets", r["QRCodeName"] + ".png")
            elif trail == "AV10":
                need("TapestryImages", r["mainImage"] + ".png")
                need("Audio", r["audioFile"] + ".ogg")
            else:
                need("TapestryImages", r["mainImage"] + ".png")
                need("CollectableImages", r["collectableImage"] + ".png")
                need("Audio", "SFX", r["audioFile"] + ".ogg")
                need("Targets", "Sticker_%d.png" % r["id"])
    for r in load("Trails", "cy", "AV9.json")["tapestryData"]["data"]:
        need("Audio", r["audioFile"] + ".ogg")
        need("Audio", r["audioFile2"] + ".ogg")
    if problems:
        sys.exit("generated content is incomplete:\n  " + "\n  ".join(problems))


def size_mb(content):
    total = 0
    for root, _, files in os.walk(content):
        total += sum(os.path.getsize(os.path.join(root, f)) for f in files)
    return total / 1e6


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", default=os.path.normpath(os.path.join(HERE, "..", "..", "content")))
    ap.add_argument("--contact-sheet", help="also write a contact sheet of every picture to this PNG")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    args = ap.parse_args()
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        sys.exit("missing tools: " + ", ".join(missing))
    content = os.path.abspath(args.content)
    os.makedirs(content, exist_ok=True)
    for d in GENERATED:
        shutil.rmtree(os.path.join(content, d), ignore_errors=True)
    print("texts, graphs, questions, settings")
    gen_texts.main(content)
    print("panel pictures and map")
    gen_images.main(content, args.jobs)
    print("collectables, targets, print sheet")
    gen_stickers.main(content)
    print("interface pictures")
    gen_ui.main(content)
    print("narrations and sound effects")
    gen_audio.main(content, args.jobs)
    fonts(content)
    verify(content)
    print("content: %.1f MB" % size_mb(content))
    if args.contact_sheet:
        contact_sheet.main(content, args.contact_sheet)
        print("contact sheet:", args.contact_sheet)


if __name__ == "__main__":
    main()
