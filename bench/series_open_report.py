#!/usr/bin/env python3
"""Prints what bench/series_open.sh measured: per series, each command's median time, time per
slice, files per second and mean processor time (user and system, which other loads of a shared
machine change less than the elapsed time), and the viewer's ratios (on its default JPEG 2000
decoder, OpenJPEG, and on Grok where timed) to dcm2niix and to the floor reader against the
goals (without the viewer, the floor's ratio to dcm2niix); Grok against OpenJPEG; for JPEG-LS
the speed-up of the decoder on CharLS 2 over DCMTK's on CharLS 1 (the floor reader with each,
and the viewer against the floor reader with CharLS 1); and High-Throughput JPEG 2000 against
JPEG 2000.

Usage: series_open_report.py <build folder> <syntax>:<files>:<speed-up goal over dcm2niix or ->...
"""

import json
import sys

# The viewer may take at most this many times the floor reader's time.
FLOOR_GOAL = 1.25
# The series opened with CharLS 2 at least this many times as fast as with CharLS 1.
CHARLS2_GOAL = 1.3
# High-Throughput JPEG 2000 lossless may take at most this share of JPEG 2000's time.
HTJ2K_GOAL = 1 / 3


def results(build, syntax):
    with open(f"{build}/series_open-{syntax}.json", encoding="utf-8") as f:
        return {r["command"]: r for r in json.load(f)["results"]}


def verdict(met):
    return "met" if met else "NOT MET"


def report_charls(measured, times):
    """The JPEG-LS decoders compared, in elapsed and in processor time: a load that comes or
    goes while hyperfine times one command after the other moves the elapsed times far more."""
    before = times["floor-charls1"]
    cpu = {command: r["user"] + r["system"] for command, r in measured.items()}
    for command in ("floor", "qxviewer"):
        if command in times:
            speedup = before / times[command]
            print(f"  floor-charls1/{command:<8} {speedup:5.2f}x faster (goal at least {CHARLS2_GOAL}x) "
                  f"{verdict(speedup >= CHARLS2_GOAL)}; "
                  f"processor time {cpu['floor-charls1'] / cpu[command]:.2f}x as much with CharLS 1")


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
    if "floor-charls1" in times:
        report_charls(measured, times)
    if "qxviewer" not in times:
        if "dcm2niix" in times and "floor" in times:
            ratio = times["floor"] / times["dcm2niix"]
            print(f"  floor/dcm2niix    {ratio:5.2f} ({1 / ratio:.2f}x faster)")
        return times
    for viewer in ("qxviewer", "qxviewer-grok"):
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
    if "qxviewer-grok" in times:
        ratio = times["qxviewer-grok"] / times["qxviewer"]
        print(f"  grok/openjpeg     {ratio:5.2f} ({1 / ratio:.2f}x faster on Grok)")
    return times


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    measured = {row.split(":")[0]: report(argv[1], row) for row in argv[2:]}
    classic, high = measured.get("jpeg2000", {}), measured.get("htj2k", {})
    for viewer in ("qxviewer", "qxviewer-grok"):
        if viewer in classic and viewer in high:
            ratio = high[viewer] / classic[viewer]
            print(f"htj2k/jpeg2000 ({viewer}) {ratio:5.2f} (goal at most {HTJ2K_GOAL:.2f}) "
                  f"{verdict(ratio <= HTJ2K_GOAL)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
