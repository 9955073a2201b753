#!/usr/bin/env python3
"""Figures from a --frame-times CSV (whiskerbloom --headless --frame-times FILE).

    python3 bench/frame_stats.py FILE [--scene CLASS] [--range FIRST LAST]

A frame is its update plus its drawing. Prints, over every frame: the
median, the 99th percentile and the slowest, the frames over 16.7 and
33.3 ms; the frames drawn and the still ones (not drawn: nothing changed)
with the median cost of each; per scene the same; the ten slowest frames;
and each scene switch's first frame beside its scene's median. With
--range, the frames FIRST to LAST (frame numbers) too: their fastest,
slowest and sum (the photo booth's flash, for one).
"""
import csv
import sys


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else 0.0


def percentile(values, p):
    values = sorted(values)
    if not values:
        return 0.0
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]


def read(path):
    rows = []
    with open(path, newline="") as f:
        reader = csv.DictReader(f)
        expected = ["frame", "scene", "update_ms", "draw_ms", "drawn"]
        if reader.fieldnames != expected:
            sys.exit("%s: not a frame-times file (header %s)" % (path, reader.fieldnames))
        for r in reader:
            update, draw = float(r["update_ms"]), float(r["draw_ms"])
            rows.append({"frame": int(r["frame"]), "scene": r["scene"], "update": update, "draw": draw,
                         "total": update + draw, "drawn": r["drawn"] == "1"})
    return rows


def summary(name, rows):
    totals = [r["total"] for r in rows]
    drawn = [r["total"] for r in rows if r["drawn"]]
    still = [r["total"] for r in rows if not r["drawn"]]
    ratio = ("%.3f" % (median(still) / median(drawn))) if still and drawn else "-"
    print("%-22s %6d %8.2f %8.2f %8.2f %6d %6d %6d %6d %9.3f %9.3f %7s" % (
        name, len(rows), median(totals), percentile(totals, 99), max(totals) if totals else 0,
        sum(t > 16.7 for t in totals), sum(t > 33.3 for t in totals), len(drawn), len(still),
        median(drawn), median(still), ratio))


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    rows = read(argv[1])
    args = argv[2:]
    span = None
    while args:
        if args[0] == "--scene" and len(args) >= 2:
            rows = [r for r in rows if r["scene"] == args[1]]
            args = args[2:]
        elif args[0] == "--range" and len(args) >= 3:
            span = (int(args[1]), int(args[2]))
            args = args[3:]
        else:
            sys.exit(__doc__)
    print("%-22s %6s %8s %8s %8s %6s %6s %6s %6s %9s %9s %7s" % (
        "scene", "frames", "median", "p99", "slowest", ">16.7", ">33.3", "drawn", "still",
        "drawn med", "still med", "still/d"))
    summary("all", rows)
    scenes = []
    for r in rows:
        if r["scene"] not in scenes:
            scenes.append(r["scene"])
    for s in scenes:
        summary(s, [r for r in rows if r["scene"] == s])
    print("\nslowest frames:")
    for r in sorted(rows, key=lambda r: -r["total"])[:10]:
        print("  frame %5d %-22s update %7.2f draw %7.2f" % (r["frame"], r["scene"], r["update"], r["draw"]))
    print("\nscene switches (the first frame of each scene and the one after):")
    medians = {s: median([r["total"] for r in rows if r["scene"] == s]) for s in scenes}
    for i in range(1, len(rows)):
        if rows[i]["scene"] != rows[i - 1]["scene"]:
            nxt = rows[i + 1]["total"] if i + 1 < len(rows) else 0
            print("  frame %5d %-22s %7.2f then %7.2f ms (scene median %.2f)" % (
                rows[i]["frame"], rows[i]["scene"], rows[i]["total"], nxt, medians[rows[i]["scene"]]))
    if span:
        picked = [r["total"] for r in rows if span[0] <= r["frame"] <= span[1]]
        if picked:
            print("\nframes %d-%d: %d frames, %.2f-%.2f ms each, %.1f ms in all" % (
                span[0], span[1], len(picked), min(picked), max(picked), sum(picked)))


if __name__ == "__main__":
    main(sys.argv)
