"""Writes the trail texts, the pin graphs, the map layout, the feedback
questions and the settings file."""
import json
import os
import sys

import exhibition as ex
import exhibition_cy as cy
import layout as L


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, indent=2, ensure_ascii=False)
        f.write("\n")


def write_graph(path, g):
    """One node and one link a line: a graph reads best as a table."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    nodes = ",\n".join("    " + json.dumps(n) for n in g["nodes"])
    links = ", ".join(json.dumps(l) for l in g["links"])
    with open(path, "w", encoding="utf-8") as f:
        f.write('{\n  "trail": %s,\n  "nodes": [\n%s\n  ],\n  "links": [%s]\n}\n'
                % (json.dumps(g["trail"]), nodes, links))


def common(p, trail_number, graph_index):
    return {
        "id": p["n"],
        "kGraphIndex": graph_index,
        "trailNumber": trail_number,
        "title": p["title"],
    }


def audio_trail():
    data = []
    # Cards, pins and graph nodes all follow the strip from left to right.
    for i, a in enumerate(sorted(ex.AUDIO_TRAIL["panels"], key=lambda a: a["n"])):
        p = ex.panel(a["n"])
        rec = common(p, i + 1, i)
        rec.update({
            "mainImage": L.regular_image(p["n"]),
            "audioFile": L.narration("AV9", p["n"]),
            "summary": p["summary"],
            "tapestry_info": p["info"],
            "stitcherName": p["stitcher"],
            "date": p["date"],
            "audioFile2": L.closer_look(p["n"]),
            "zoomPivot": {"x": a["pivot"][0], "y": a["pivot"][1]},
            "zoomIn": a["zoom_in"],
            "zoomImageName": L.zoom_image(p["n"]),
            "QRCodeName": L.qr_name(p["n"]) if a["code"] else "",
        })
        data.append(rec)
    return {"trailName": ex.AUDIO_TRAIL["trailName"],
            "trailSummary": ex.AUDIO_TRAIL["trailSummary"],
            "tapestryData": {"data": data}}


def panel_trail():
    data = []
    for i, p in enumerate(ex.PANELS):
        rec = common(p, i + 1, i)
        rec.update({
            "mainImage": L.panel_image(p["n"]),
            "audioFile": L.narration("AV10", p["n"]),
            "summary": p["summary"],
            "tapestry_info": p["info"],
            "stitcherName": p["stitcher"],
            "date": p["date"],
        })
        data.append(rec)
    return {"trailName": ex.PANEL_TRAIL["trailName"],
            "trailSummary": ex.PANEL_TRAIL["trailSummary"],
            "tapestryData": {"data": data}}


def kids_trail():
    data = []
    for i, k in enumerate(ex.KIDS_TRAIL["panels"]):
        p = ex.panel(k["n"])
        data.append({
            "id": p["n"],
            "kGraphIndex": i,
            "trailNumber": i + 1,
            "title": k["title"],
            "mainImage": L.panel_image(p["n"]),
            "summary": k["clue"],
            "collectableImage": L.collectable_image(k["collectable"]),
            "stitcherName": p["stitcher"],
            "date": p["date"],
            "audioFile": k["sfx"],
        })
    return {"trailName": ex.KIDS_TRAIL["trailName"],
            "trailSummary": ex.KIDS_TRAIL["trailSummary"],
            "tapestryData": {"data": data}}


def audio_trail_welsh():
    """Only the words, and the narrations that speak them, by panel id."""
    data = []
    for a in sorted(ex.AUDIO_TRAIL["panels"], key=lambda a: a["n"]):
        p, w = ex.panel(a["n"]), cy.PANELS[a["n"]]
        data.append({"id": p["n"], "title": w["title"], "summary": w["summary"], "tapestry_info": w["info"],
                     "date": cy.date(p["date"]), "audioFile": L.narration("AV9", p["n"]) + "_CY",
                     "audioFile2": L.closer_look(p["n"]) + "_CY"})
    return {"trailName": cy.AUDIO_TRAIL["trailName"], "trailSummary": cy.AUDIO_TRAIL["trailSummary"],
            "tapestryData": {"data": data}}


def graph(trail, records):
    dx, dy = L.PIN_OFFSETS[trail]
    by_index = sorted(records, key=lambda r: r["kGraphIndex"])
    nodes = []
    for r in by_index:
        cx, cy = L.panel_centre(r["id"])
        nodes.append({"index": r["kGraphIndex"], "x": round(cx + dx, 3), "y": round(cy + dy, 3),
                      "z": 0.0, "weight": 0.0})
    links = [[i, i + 1] for i in range(len(nodes) - 1)]
    return {"trail": trail, "nodes": nodes, "links": links}


def map_layout():
    per_tile = L.PANEL_COUNT // L.MAP_TILES
    tile_w = per_tile * L.MAP_CELL[0]
    tile_h = L.MAP_CELL[1] + 2 * L.MAP_BACKING
    ppu = L.PIXELS_PER_UNIT
    tiles = []
    for t in range(L.MAP_TILES):
        tiles.append({"image": "TapestryMap_%d" % t,
                      "x": t * tile_w / ppu, "y": -tile_h / 2 / ppu,
                      "width": tile_w / ppu, "height": tile_h / ppu,
                      "firstPanel": t * per_tile, "panelCount": per_tile})
    return {"pixelsPerUnit": ppu,
            "strip": {"x": 0.0, "y": -L.MAP_CELL[1] / 2 / ppu,
                      "width": L.PANEL_COUNT * L.MAP_CELL[0] / ppu, "height": L.MAP_CELL[1] / ppu},
            "panelWidth": L.MAP_CELL[0] / ppu,
            "tiles": tiles}


def feedback():
    f = ex.FEEDBACK
    return {"rateFeedback": {"feedbackOptions": f["rate"]},
            "expectationFeedback": {"feedbackOptions": f["expectation"]},
            "polarFeedback": {"feedbackOptions": f["polar"]},
            "data": [{"id": i, "question": q, "feedbackType": t}
                     for i, (q, t) in enumerate(f["questions"])]}


def settings():
    # Loopback defaults so that a local run talks only to test servers on this machine.
    return {
        "feedbackURL": "http://127.0.0.1:3000/api/feedback",
        "networkCheckURL": "http://127.0.0.1:3000/api/network-check",
        "contentServerURL": "http://127.0.0.1:3000/api/",
        "analyticsUploadURL": "http://127.0.0.1:3000/api/analytics/upload-payload",
        "contentProjectId": 7,
        "networkCheckAttempts": 5,
        "networkConnectTimeout": 10,
        "networkTimeout": 30,
        "networkDownloadTimeout": 600,
        "networkMaxRedirects": 5,
        "networkCAFile": "",
        "networkMaxBodyBytes": 8388608,
        "stationIdleTime": 60,
        "feedbackResendInterval": 60,
        "developerConsole": False,
        "locationSource": "auto",
        "simulatedScript": "Location/GalleryWalk.txt",
        "galleryAlbumName": "Quillmoor_Selfie",
        "shareCommand": ["xdg-open"],
    }


def main(content):
    av9, av10, av11 = audio_trail(), panel_trail(), kids_trail()
    write_json(os.path.join(content, "Trails", "AV9.json"), av9)
    write_json(os.path.join(content, "Trails", "AV10.json"), av10)
    write_json(os.path.join(content, "Trails", "AV11.json"), av11)
    write_json(os.path.join(content, "Trails", cy.LANGUAGE, "AV9.json"), audio_trail_welsh())
    for name, t in (("AV9", av9), ("AV10", av10), ("AV11", av11)):
        write_graph(os.path.join(content, "Graphs", name + ".json"), graph(name, t["tapestryData"]["data"]))
    write_json(os.path.join(content, "Map", "Map.json"), map_layout())
    write_json(os.path.join(content, "Feedback", "Questions.json"), feedback())
    write_json(os.path.join(content, "settings.json"), settings())


if __name__ == "__main__":
    main(sys.argv[1])
