#!/usr/bin/env python3
"""The engine benchmark table: Google Benchmark JSON results in, one table out.

Each row names what is measured, the pattern of the benchmark names it takes,
how its figure is read and its target (None: reported only). A row whose
pattern matches nothing is "not built"; a benchmark no row takes is listed
after the table, so a new benchmark is never silently left out.
"""
import json
import re
import sys

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# Reading a result: per iteration in ms, us or ns, per item in ns, or a
# user counter by name.
PER_FRAME_MS = ("time", "ms")
PER_CALL_US = ("time", "us")
PER_ITEM_NS = ("item", "ns")


def counter(name, unit):
    return ("counter", name, unit)


# (row, name pattern, figure, target as (limit, unit) or None)
ROWS = [
    ("start-up to the first frame", r"^StartUp", PER_FRAME_MS, None),
    ("empty frame", r"^EmptyFrame", PER_CALL_US, None),
    ("1,000 scripted actors, one frame", r"^ActorFrame/1000$", PER_FRAME_MS, None),
    ("2,000 scripted actors, one frame", r"^ActorFrame/2000$", PER_FRAME_MS, (4.0, "ms")),
    ("5,000 scripted actors, one frame", r"^ActorFrame/5000$", PER_FRAME_MS, None),
    ("actors' update walk", r"^ActorUpdate/", PER_FRAME_MS, None),
    ("actors' layer sort", r"^ActorSort/", PER_FRAME_MS, None),
    ("actors' draw submission", r"^ActorDraw/", PER_FRAME_MS, None),
    ("hit tests of 1,000 actors, one frame", r"^HitDetect", PER_FRAME_MS, None),
    ("actor pool churn (10,000 in and out)", r"^SpawnAndExit", PER_FRAME_MS, None),
    ("map render", r"(?i)map.*render|render.*map", PER_CALL_US, None),
    ("wall queries of 1,000 actors", r"^BM_WallQueries", PER_FRAME_MS, (1.0, "ms")),
    ("the same by plain scans (reference)", r"^BM_PlainWallScans", PER_FRAME_MS, None),
    ("command matching", r"(?i)command", PER_CALL_US, None),
    ("input step", r"(?i)inputstep", PER_CALL_US, None),
    ("lockstep over loopback (frames/s)", r"(?i)lockstep", counter("fps", "/s"), None),
    ("typical frame drawing", r"^BM_TypicalFrame", PER_FRAME_MS, (4.0, "ms")),
    ("plain 32x32 tiles, opaque (per pixel)", r"^BM_PlainTilesPerPixel/transparent:0", PER_ITEM_NS, (1.0, "ns")),
    ("plain 32x32 tiles, transparent (per pixel)", r"^BM_PlainTilesPerPixel/transparent:1", PER_ITEM_NS, None),
    ("present (upload and show)", r"^BM_Present", PER_CALL_US, None),
    ("mixer, 16 voices (share of a core)", r"^BM_Mixer16Voices", counter("cpu_share", ""), None),
]


def load(paths):
    results = []
    for path in paths:
        try:
            with open(path) as f:
                benchmarks = json.load(f)["benchmarks"]
        except (OSError, ValueError, KeyError):
            # A program that stopped early leaves no whole report: its rows
            # show as not built.
            print(f"(no results in {path})", file=sys.stderr)
            continue
        for b in benchmarks:
            if b.get("run_type", "iteration") == "iteration" and "error_occurred" not in b:
                results.append(b)
    return results


def figure(bench, how):
    """The figure and its unit; timed with real time when the benchmark asks."""
    if how[0] == "counter":
        value = bench.get(how[1])
        return (None, how[2]) if value is None else (float(value), how[2])
    if how[0] == "item":
        rate = bench.get("items_per_second")
        return (None, how[1]) if not rate else (1e9 / rate / NS_PER_UNIT[how[1]], how[1])
    time = bench["real_time"] if "/real_time" in bench["name"] else bench["cpu_time"]
    ns = time * NS_PER_UNIT[bench.get("time_unit", "ns")]
    return ns / NS_PER_UNIT[how[1]], how[1]


def show(value, unit):
    if value is None:
        return "n/a"
    text = f"{value:.3g}" if value < 1000 else f"{value:,.0f}"
    return f"{text} {unit}".rstrip()


def main():
    results = load(sys.argv[1:])
    taken = set()
    lines = []
    for row, pattern, how, target in ROWS:
        matched = [b for b in results if re.search(pattern, b["name"]) and b["name"] not in taken]
        target_text = f"<= {target[0]:g} {target[1]}" if target else "report only"
        if not matched:
            lines.append((row, "not built", target_text, ""))
            continue
        for b in matched:
            taken.add(b["name"])
            value, unit = figure(b, how)
            verdict = ""
            if target and value is not None:
                verdict = "met" if value <= target[0] else "missed"
            label = row if len(matched) == 1 else f"{row}: {b['name']}"
            lines.append((label, show(value, unit), target_text, verdict))
    widths = [max(len(line[i]) for line in lines + [("measure", "figure", "target", "")]) for i in range(4)]
    header = ("measure", "figure", "target", "")
    for line in [header, tuple("-" * w for w in widths)] + lines:
        print(f"{line[0]:<{widths[0]}}  {line[1]:>{widths[1]}}  {line[2]:<{widths[2]}}  {line[3]}".rstrip())
    rest = [b["name"] for b in results if b["name"] not in taken]
    if rest:
        print("\nalso measured (no row):")
        for b in results:
            if b["name"] in rest:
                value, unit = figure(b, PER_CALL_US)
                print(f"  {b['name']}: {show(value, unit)}")


if __name__ == "__main__":
    main()
