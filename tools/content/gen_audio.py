"""Writes the narrations (espeak-ng, 20 to 60 s each) and the sound effects
(sox), all as mono OGG Vorbis."""
import os
import re
import subprocess
import sys
import tempfile
import zlib
from multiprocessing import Pool

import exhibition as ex
import exhibition_cy as cy
import layout as L

MIN_S, MAX_S = 20.0, 60.0
VOICES = {"AV9": "en-gb-x-rp+f2", "AV9b": "en-gb-x-rp+m3", "AV10": "en-gb+m1", "CY": "cy+f2", "CYb": "cy+m3"}

def run(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def seconds(path):
    return float(subprocess.run(["soxi", "-D", path], check=True, capture_output=True, text=True).stdout)


def encode(wav, ogg, name, bitrate):
    # A serial taken from the name keeps the file identical from run to run.
    serial = zlib.crc32(name.encode()) & 0x7FFFFFFF
    run("oggenc", "-Q", "--serial", str(serial), "-b", str(bitrate), "--resample", "22050" if bitrate < 48 else "44100",
        "-t", name, "-a", "Quillmoor Stitchers' Circle", "-l", ex.EXHIBITION, "-o", ogg, wav)


# Sentences end at ".", "!" or "?" followed by a space; "Panel 3." is one too.
def sentences(text):
    return [t for t in re.split(r"(?<=[.!?])\s+", text.strip()) if t]


LEAD, TAIL = 0.4, 0.8  # silence before the first sentence and after the last


def stamp(seconds_in):
    m, s = divmod(seconds_in, 60.0)
    return "%d:%05.2f" % (int(m), s)


def narrate(job):
    # Each sentence is spoken on its own and the pieces joined, so the transcript
    # beside the sound knows when every sentence starts.
    name, voice, text, out = job
    parts = sentences(text)
    with tempfile.TemporaryDirectory() as tmp:
        speed = 150
        for _ in range(12):
            raws = []
            for i, sentence in enumerate(parts):
                raw = os.path.join(tmp, "s%03d.wav" % i)
                run("espeak-ng", "-v", voice, "-s", str(speed), "-g", "4", "-w", raw, sentence)
                raws.append(raw)
            d = sum(seconds(r) for r in raws)
            if d > MAX_S - 2 and speed < 240:
                speed += 15
            elif d < MIN_S + 1 and speed > 100:
                speed -= 15
            else:
                break
        pieces, starts, at = [], [], LEAD
        for i, raw in enumerate(raws):
            piece = os.path.join(tmp, "p%03d.wav" % i)
            run("sox", "-R", raw, "-r", "22050", "-c", "1", "-b", "16", piece)
            starts.append(at)
            at += seconds(piece)
            pieces.append(piece)
        joined, wav = os.path.join(tmp, "joined.wav"), os.path.join(tmp, "n.wav")
        run("sox", "-R", *pieces, joined) if len(pieces) > 1 else run("sox", "-R", pieces[0], joined)
        run("sox", "-R", joined, wav, "highpass", "70", "gain", "-n", "-2", "pad", str(LEAD), str(TAIL))
        d = seconds(wav)
        if not MIN_S <= d <= MAX_S:
            raise SystemExit("%s: narration is %.1f s" % (name, d))
        encode(wav, os.path.join(out, name + ".ogg"), name, 40)
        with open(os.path.join(out, name + ".txt"), "w", encoding="utf-8") as f:
            for start, sentence in zip(starts, parts):
                f.write("%s %s\n" % (stamp(start), sentence))
        return name, d


def narration_jobs(out):
    jobs = []
    for a in ex.AUDIO_TRAIL["panels"]:
        p = ex.panel(a["n"])
        jobs.append((L.narration("AV9", p["n"]), VOICES["AV9"],
                     "Panel %d. %s. %s %s" % (p["n"], p["title"], p["info"], p["summary"]), out))
        jobs.append((L.closer_look(p["n"]), VOICES["AV9b"],
                     "A closer look at %s. %s %s" % (p["title"], p["summary"], a["closer"]), out))
    # The audio trail in Welsh; panel 0's narration is also the model figure's Welsh variant.
    for n, p in sorted(cy.PANELS.items()):
        jobs.append((L.narration("AV9", n) + "_CY", VOICES["CY"],
                     cy.NARRATION % (n, p["title"], p["info"], p["summary"]), out))
        jobs.append((L.closer_look(n) + "_CY", VOICES["CYb"], cy.CLOSER_LOOK % (p["title"], p["summary"], p["closer"]),
                     out))
    for p in ex.PANELS:
        jobs.append((L.narration("AV10", p["n"]), VOICES["AV10"],
                     "Panel %d. %s. Stitched by %s, and completed in %s. %s" %
                     (p["n"], p["title"], p["stitcher"], p["date"], p["info"]), out))
    return jobs


# Sound effects: sox synthesis chains, one list of effect arguments per note.
def notes(*spec):
    return [["synth", str(d), "pluck", str(f), "fade", "0", str(d), str(d * 0.7)] for f, d in spec]


SFX = {
    "Tap": [["synth", "0.06", "sine", "1400", "fade", "0", "0.06", "0.05"]],
    "Collect": notes((1047, 0.09), (1319, 0.09), (1568, 0.09), (2093, 0.35)),
    "Sparkle": [["synth", "0.7", "sine", "1800-3600", "tremolo", "18", "60", "fade", "0", "0.7", "0.5"]],
    "Success_1": notes((784, 0.12), (988, 0.12), (1175, 0.5)),
    "Success_2": notes((659, 0.1), (880, 0.1), (1109, 0.1), (1319, 0.55)),
    "Success_3": notes((523, 0.14), (659, 0.14), (784, 0.14), (1047, 0.6)),
    "CollectedAll": notes((523, 0.15), (659, 0.15), (784, 0.15), (1047, 0.3), (784, 0.15), (1047, 0.9)),
    "Shutter": [["synth", "0.08", "whitenoise", "fade", "0", "0.08", "0.06", "highpass", "1500"]],
}


def sfx(out):
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, parts in SFX.items():
            pieces = []
            for i, fx in enumerate(parts):
                piece = os.path.join(tmp, "%s_%d.wav" % (name, i))
                run("sox", "-R", "-n", "-r", "44100", "-c", "1", "-b", "16", piece, *fx)
                pieces.append(piece)
            wav = os.path.join(tmp, name + ".wav")
            if len(pieces) > 1:
                run("sox", "-R", *pieces, wav, "reverb", "30", "gain", "-n", "-3")
            else:
                run("sox", "-R", pieces[0], wav, "gain", "-n", "-3")
            encode(wav, os.path.join(out, name + ".ogg"), name, 64)


def main(content, jobs):
    out = os.path.join(content, "Audio")
    os.makedirs(out, exist_ok=True)
    with Pool(jobs) as pool:
        for name, d in pool.map(narrate, narration_jobs(out)):
            print("  %-22s %5.1f s" % (name, d))
    sfx(os.path.join(out, "SFX"))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count())
