#!/usr/bin/env python3
"""Prints what bench/series_open.sh measured: per series, each command's median time, files
per second and mean processor time (user and system, which other loads of a shared machine
change less than the elapsed time), and the viewer's ratios to dcm2niix and to the floor reader against the
goals (without the viewer, the floor's ratio to dcm2niix). For JPEG-LS also the speed-up of
the decoder on CharLS 2 over DCMTK's on CharLS 1 (the floor reader with each, and the viewer
against the floor reader with CharLS 1), with the time per slice of each.

Usage: series_open_report.py <build folder> <syntax>:<files>:<speed-up goal over dcm2niix or ->...
"""

import json
import sys

# The viewer may take at most this many times the floor reader's time.
FLOOR_GOAL = 1.25
# The series opened with CharLS 2 at least this many times as fast as with CharLS 1.
CHARLS2_GOAL = 1.3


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
        print(f"  {command:<13} {seconds:8.3f} s {files / seconds:8.0f} files/s "
              f"{r['user'] + r['system']:8.3f} s processor")
    if "floor-charls1" in times:
        before = times["floor-charls1"]
        print(f"  per slice: CharLS 1 {1000 * before / files:.2f} ms, CharLS 2 {1000 * times['floor'] / files:.2f} ms"
              + (f", qxviewer {1000 * times['qxviewer'] / files:.2f} ms" if "qxviewer" in times else ""))
        # Processor time too: a load that comes or goes while hyperfine times one command after
        # the other moves the elapsed times far more.
        cpu = {command: r["user"] + r["system"] for command, r in measured.items()}
        for command in ("floor", "qxviewer"):
            if command in times:
                speedup = before / times[command]
                print(f"  floor-charls1/{command:<8} {speedup:5.2f}x faster (goal at least {CHARLS2_GOAL}x) "
                      f"{verdict(speedup >= CHARLS2_GOAL)}; "
                      f"processor time {cpu['floor-charls1'] / cpu[command]:.2f}x as much with CharLS 1")
    if "qxviewer" not in times:
        if "dcm2niix" in times:
            ratio = times["floor"] / times["dcm2niix"]
            print(f"  floor/dcm2niix    {ratio:5.2f} ({1 / ratio:.2f}x faster)")
        return
    if "dcm2niix" in times:
        ratio = times["qxviewer"] / times["dcm2niix"]
        speedup = 1 / ratio
        print(f"  qxviewer/dcm2niix {ratio:5.2f} ({speedup:.2f}x faster; goal at least {goal}x) "
              f"{verdict(speedup >= float(goal))}")
    ratio = times["qxviewer"] / times["floor"]
    print(f"  qxviewer/floor    {ratio:5.2f} (goal at most {FLOOR_GOAL}) {verdict(ratio <= FLOOR_GOAL)}")


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    for row in argv[2:]:
        report(argv[1], row)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
