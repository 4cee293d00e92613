#!/usr/bin/env python3
"""Turns the JSON of one huetap_bench run into docs/performance.md.

    bench/report.py RESULTS.json OUTPUT.md

Searches are timed by the process' CPU time: they run on one thread inside
the process, and the machines that run this are often shared, so wall time
would count the waits for a processor. Captures and the colour tick are timed
by wall time: the X server does part of their work in its own process.
"""
import json
import sys

COMMAND = "scripts/bench.sh"
PICTURES = ("realistic", "noise")
CASES = ("absent", "present")
SIZES = ("32x32", "100x60")
RECTS = ("full", "400x300")
LARGE = ("1920x1080", "2560x1440", "3840x2160", "7680x2160")


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    medians, errors = {}, {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"]).removesuffix("/real_time")
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "error")
        if b.get("aggregate_name", "median") != "median" or b.get("error_occurred"):
            continue
        wall = name.startswith(("Capture/", "ColorTick/"))
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        medians[name] = b["real_time" if wall else "cpu_time"] * scale
    return data["context"], medians, errors


def cpu_model(context):
    if context.get("cpu_model"):
        return context["cpu_model"]
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


class Report:
    def __init__(self, medians, errors):
        self.m, self.errors, self.lines, self.targets = medians, errors, [], []

    def ms(self, name):
        if name in self.m:
            return f"{self.m[name]:.3f}"
        return "error" if name in self.errors else "—"

    def ratio(self, num, den):
        if num in self.m and den in self.m and self.m[den] > 0:
            return self.m[num] / self.m[den]
        return None

    def table(self, head, rows):
        self.lines += ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
        self.lines += ["| " + " | ".join(r) + " |" for r in rows]
        self.lines.append("")

    def target(self, what, value, goal, at_most):
        met = value is not None and (value <= goal if at_most else value >= goal)
        shown = "—" if value is None else f"{value:.2f}"
        sign = "≤" if at_most else "≥"
        self.targets.append((what, shown, f"{sign} {goal:g}", "met" if met else "**missed**"))


def colours(r):
    rows = []
    for search in ("FindColor", "FindColorSimilar"):
        for pic in PICTURES:
            floor = f"Floor/read/{pic}"
            for case in CASES:
                own, cv = f"{search}/huetap/{pic}/{case}", f"{search}/opencv/{pic}/{case}"
                rows.append([search, pic, case, r.ms(own), r.ms(f"{search}/plain/{pic}/{case}"),
                             r.ms(cv), r.ms(floor)])
                what = f"{search} {pic} {case}"
                r.target(f"{what}: time / one read", r.ratio(own, floor), 1.3, True)
                r.target(f"{what}: OpenCV pair / Huetap", r.ratio(cv, own), 10, False)
    r.lines.append("### Colour search (tolerance 25 for FindColorSimilar), ms")
    r.table(["search", "picture", "target", "Huetap", "plain loop",
             "OpenCV inRange + findNonZero", "one read (floor)"], rows)


def images(r):
    rows = []
    for search in ("FindImage", "FindImageSimilar"):
        for size in SIZES:
            for pic in PICTURES:
                for case in CASES:
                    own = f"{search}/{size}/huetap/{pic}/{case}"
                    plain = f"{search}/{size}/plain/{pic}/{case}"
                    cv = f"MatchTemplate/{size}/opencv/{pic}/{case}"
                    rows.append([search, size, pic, case, r.ms(own), r.ms(plain), r.ms(cv)])
                    if search == "FindImageSimilar":
                        what = f"FindImageSimilar {size} {pic} {case}"
                        r.target(f"{what}: time / one read", r.ratio(own, f"Floor/read/{pic}"),
                                 1.5, True)
                    if search == "FindImage" and size == "32x32" and pic == "realistic":
                        what = f"FindImage 32x32 realistic {case}"
                        r.target(f"{what}: matchTemplate / Huetap", r.ratio(cv, own), 300, False)
                        r.target(f"{what}: plain scan / Huetap", r.ratio(plain, own), 100, False)
    r.lines.append("### Sub-image search (tolerance 25 for FindImageSimilar), ms")
    r.table(["search", "image", "picture", "target", "Huetap", "plain first-mismatch scan",
             "matchTemplate TM_SQDIFF + minMaxLoc"], rows)


def captures(r):
    rows = []
    for rect in RECTS:
        shm, plain, qt = (f"Capture/{rect}/{p}" for p in ("xshm", "xgetimage", "qscreen"))
        rows.append([rect, r.ms(shm), r.ms(plain), r.ms(qt)])
        if rect == "full":
            r.target("full-screen capture: XGetImage / XShm", r.ratio(plain, shm), 40, False)
            r.target("full-screen capture: QScreen::grabWindow / XShm", r.ratio(qt, shm), 3, False)
    r.lines.append("### Capture into the buffer (CopyFromScreen), ms, wall time")
    r.table(["rectangle", "Huetap (XShmGetImage)", "XGetImage fallback",
             "QScreen::grabWindow + conversion"], rows)
    tick, floor = "ColorTick/huetap/full/absent", "ColorTick/floor/full"
    old = "ColorTick/converting/full/absent"
    r.lines.append("### Whole colour tick (full-screen capture, exact search, colour absent), "
                   "ms, wall time")
    r.lines.append("")
    r.lines.append("The floor is the X server's copy of the frame into the shared segment plus "
                   "one read of it; the converting tick is the earlier way, the frame converted "
                   "into a 24-bit buffer and searched there.")
    r.lines.append("")
    r.table(["FindColorPoint", "floor (server copy + one read)", "converting tick",
             "FindColorPoint / floor"],
            [[r.ms(tick), r.ms(floor), r.ms(old),
              f"{r.ratio(tick, floor):.2f}" if r.ratio(tick, floor) else "—"]])
    r.target("whole colour tick, ms", r.m.get(tick), 2, True)
    r.target("whole colour tick / (server copy + one read)", r.ratio(tick, floor), 1.3, True)


def large(r):
    rows = []
    for pic in PICTURES:
        for size in LARGE:
            read = f"Large/read/{pic}/{size}"
            row = [size, pic, r.ms(read)]
            for search in ("FindColor", "FindColorSimilar"):
                own = f"Large/{search}/{pic}/{size}"
                ratio = r.ratio(own, read)
                row += [r.ms(own), f"{ratio:.2f}" if ratio else "—"]
                r.target(f"{search} {pic} {size}: time / one read", ratio, 1.3, True)
            rows.append(row)
    r.lines.append("### Colour search at every size (each picture tiled, colour absent), ms")
    r.table(["size", "picture", "one read", "FindColor", "/ read", "FindColorSimilar", "/ read"],
            rows)


KEEP = "<!-- Written by hand from here on; report.py keeps it. -->"


def kept_tail(path):
    """The hand-written part of an earlier report: from the marker to the end."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return ""
    at = text.find(KEEP)
    return text[at:] if at >= 0 else ""


def write(path, context, r):
    met = sum(t[3] == "met" for t in r.targets)
    head = [
        "# Performance",
        "",
        "Medians of one run of `huetap_bench` (Google Benchmark, "
        f"{context.get('picture', '1920x1080')} pictures, Xvfb at 1920 × 1080).",
        "",
        f"- Processor: {cpu_model(context)}, {context.get('num_cpus', '?')} CPUs at "
        f"{context.get('mhz_per_cpu', '?')} MHz; load average at start "
        f"{', '.join(f'{x:.1f}' for x in context.get('load_avg', []))}",
        f"- Date: {context.get('date', '?')}",
        f"- OpenCV {context.get('opencv', '?')}",
        f"- Reproduce: `{COMMAND}` (builds, runs under a private Xvfb, writes this file); "
        "repetitions are interleaved at random, so that a change of load meets every "
        "benchmark alike",
        "",
        "Searches are timed in process CPU time (one thread, in-process; the machine may be "
        "shared), captures and the colour tick in wall time (the X server works in its own "
        "process). Absent = the target is nowhere, every position is visited; present = it "
        "first shows near the bottom-right corner. The realistic picture is a desktop "
        "(wallpaper gradient, windows with text, a photo, a list, a dialog, a taskbar); "
        "noise has channels uniform in 0..199. Every contestant's answer is checked before "
        "it is timed.",
        "",
        "Peers: OpenCV runs on one thread (`cv::setNumThreads(1)`), as the searches do, and "
        "keeps its mask and point list between calls; `cv::inRange` covers the whole buffer "
        "and `cv::findNonZero` the whole mask, then the uppermost, leftmost point is taken. "
        "`cv::matchTemplate` has no per-channel tolerance, so its one time stands against both "
        "the exact and the similar sub-image search. The plain peers are the reference loops "
        "the differential tests check the fast paths against. `QScreen::grabWindow` is followed "
        "by the program's own fastest row conversion into the buffer's layout.",
        "",
        f"## Targets: {met} of {len(r.targets)} met",
        "",
    ]
    r.lines = head + ["| measure | measured | goal | |", "|---|---|---|---|"] + [
        f"| {w} | {v} | {g} | {m} |" for w, v, g, m in r.targets] + [
        "", "## Measured medians", ""] + r.lines
    if r.errors:
        r.lines += ["## Benchmarks that could not run", ""]
        r.lines += [f"- {n}: {e}" for n, e in sorted(r.errors.items())] + [""]
    tail = kept_tail(path)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(r.lines))
        if tail:
            f.write("\n" + tail)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: report.py RESULTS.json OUTPUT.md")
    context, medians, errors = load(sys.argv[1])
    r = Report(medians, errors)
    colours(r)
    images(r)
    captures(r)
    large(r)
    write(sys.argv[2], context, r)


if __name__ == "__main__":
    main()
