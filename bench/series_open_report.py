#!/usr/bin/env python3
"""Prints what bench/series_open.sh measured: per series, each command's median time, time per
slice, files per second and mean processor time (user and system, which other loads of a shared
machine change less than the elapsed time), and the viewer's ratios (on Grok, and on OpenJPEG
where timed) to dcm2niix and to the floor reader against the goals (without the viewer, the
floor's ratio to dcm2niix); then Grok against OpenJPEG, and High-Throughput JPEG 2000 against
JPEG 2000.

Usage: series_open_report.py <build folder> <syntax>:<files>:<speed-up goal over dcm2niix or ->...
"""

import json
import sys

# The viewer may take at most this many times the floor reader's time.
FLOOR_GOAL = 1.25
# High-Throughput JPEG 2000 lossless may take at most this share of JPEG 2000's time.
HTJ2K_GOAL = 1 / 3


def results(build, syntax):
    with open(f"{build}/series_open-{syntax}.json", encoding="utf-8") as f:
        return {r["command"]: r for r in json.load(f)["results"]}


def verdict(met):
    return "met" if met else "NOT MET"


def report(build, row):
    syntax, files, goal = row.split(":")
    files = int(files)
    measured = results(build, syntax)
    times = {command: r["median"] for command, r in measured.items()}
    print(f"{syntax}: {files} files (median elapsed, mean processor time)")
    for command, r in measured.items():
        seconds = r["median"]
        print(f"  {command:<18} {seconds:8.3f} s {1000 * seconds / files:7.2f} ms/slice "
              f"{files / seconds:8.0f} files/s {r['user'] + r['system']:8.3f} s processor")
    if "qxviewer" not in times:
        if "dcm2niix" in times and "floor" in times:
            ratio = times["floor"] / times["dcm2niix"]
            print(f"  floor/dcm2niix    {ratio:5.2f} ({1 / ratio:.2f}x faster)")
        return times
    for viewer in ("qxviewer", "qxviewer-openjpeg"):
        if viewer not in times:
            continue
        if "dcm2niix" in times:
            ratio = times[viewer] / times["dcm2niix"]
            speedup = 1 / ratio
            met = f"; goal at least {goal}x) {verdict(speedup >= float(goal))}" if viewer == "qxviewer" else ")"
            print(f"  {viewer}/dcm2niix {ratio:5.2f} ({speedup:.2f}x faster{met}")
        if "floor" in times:
            ratio = times[viewer] / times["floor"]
            print(f"  {viewer}/floor    {ratio:5.2f}" +
                  (f" (goal at most {FLOOR_GOAL}) {verdict(ratio <= FLOOR_GOAL)}" if viewer == "qxviewer" else ""))
    if "qxviewer-openjpeg" in times:
        ratio = times["qxviewer"] / times["qxviewer-openjpeg"]
        print(f"  grok/openjpeg     {ratio:5.2f} ({1 / ratio:.2f}x faster on Grok)")
    return times


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    measured = {row.split(":")[0]: report(argv[1], row) for row in argv[2:]}
    classic, high = measured.get("jpeg2000", {}), measured.get("htj2k", {})
    for viewer in ("qxviewer", "qxviewer-openjpeg"):
        if viewer in classic and viewer in high:
            ratio = high[viewer] / classic[viewer]
            print(f"htj2k/jpeg2000 ({viewer}) {ratio:5.2f} (goal at most {HTJ2K_GOAL:.2f}) "
                  f"{verdict(ratio <= HTJ2K_GOAL)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
