#!/bin/sh
# The 3D view's frame rate on the sample volume at 800 x 600, side by side in one run with
# VTK's GPU ray caster set up alike (bench/vtk_volume_bench.py; VTK comes from
# scripts/bootstrap-bench): 30 frames turning 2 degrees each, the editor's preset curves,
# linear interpolation, unshaded, then lit (VTK's default material) and as a maximum
# intensity projection through the window, and with the bone preset (ours only), the
# renderer's own unframed camera. Prints frames per second, processor milliseconds per frame
# (every thread of the process: on a busy machine the fairer figure), the pixels that the
# volume's box and the volume cover, and the ratios to VTK. Writes both first frames as PNGs
# into the build folder.
#
# Usage: bench/volume_rendering.sh [build folder (default build)]
# Needs an X server: run it under xvfb-run -a -s "-screen 0 1920x1200x24".
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
SAMPLE=$BUILD/bin/512x512x361-16S.raw

/usr/bin/python3 -c "import vtk" 2>/dev/null ||
    { echo "volume_rendering: python3-vtk9 not found; run scripts/bootstrap-bench" >&2; exit 1; }
cmake --build "$BUILD" --target qxviewer volume_rendering_bench

OUT=$BUILD/volume_rendering
mkdir -p "$OUT"
"$BUILD/bin/qxviewer" --snapshot3d "$OUT/qxviewer.png"
"$BUILD/bin/qxviewer" --snapshot3d "$OUT/qxviewer-clutmode1.png" --clutmode 1
"$BUILD/bin/volume_rendering_bench" --benchmark_format=json --benchmark_out="$OUT/qxviewer.json" \
    --benchmark_out_format=json >/dev/null
/usr/bin/python3 "$HERE/vtk_volume_bench.py" "$SAMPLE" --steps 0.5,0.25,5 --png "$OUT" >"$OUT/vtk.txt" \
    2>"$OUT/vtk.log"
for look in shaded mip; do
    /usr/bin/python3 "$HERE/vtk_volume_bench.py" "$SAMPLE" --steps 0.5 --look $look --png "$OUT" \
        >"$OUT/vtk-$look.txt" 2>>"$OUT/vtk.log"
done

/usr/bin/python3 - "$OUT/qxviewer.json" "$OUT/vtk.txt" "$OUT/vtk-shaded.txt" "$OUT/vtk-mip.txt" <<'PY'
import json
import sys

ours = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    ours[b["name"].split("/")[1]] = b
vtk = {}
for line in open(sys.argv[2]):
    step, fps, cpu, box, lit = line.split()
    vtk[float(step)] = (float(fps), float(cpu), int(box), int(lit))

print("%-32s %8s %12s %9s %10s" % ("", "fps", "cpu ms/frame", "box px", "volume px"))
for name, b in ours.items():
    print("%-32s %8.2f %12.1f %9d %10d" % ("qxviewer " + name, b["fps"], b["cpu_ms_per_frame"], b["box_px"], b["volume_px"]))
for step, (fps, cpu, box, lit) in sorted(vtk.items()):
    print("%-32s %8.2f %12.1f %9d %10d" % ("VTK %g mm" % step, fps, cpu, box, lit))

def ratio(name, step):
    if name in ours and step in vtk:
        b = ours[name]
        print("%-20s / VTK %4g mm: %5.2fx frames per second, %5.2fx less processor time per frame"
              % (name, step, b["fps"] / vtk[step][0], vtk[step][1] / b["cpu_ms_per_frame"]))

ratio("Full", 0.5)
ratio("Interactive", 5)
# Shaded and MIP beside VTK's at 0.5 mm: one line each, "step fps cpu box lit".
for name, path in (("FullShaded", sys.argv[3]), ("FullMaximum", sys.argv[4])):
    step, fps, cpu, box, lit = open(path).read().split()
    b = ours.get(name)
    if b:
        print("%-20s / VTK's at 0.5 mm (%5.2f fps): %5.2fx frames per second, %5.2fx less processor time per frame"
              % (name, float(fps), b["fps"] / float(fps), float(cpu) / b["cpu_ms_per_frame"]))
if "Full" in ours and "FullShaded" in ours:
    print("Shading costs %5.2fx the processor time of Full"
          % (ours["FullShaded"]["cpu_ms_per_frame"] / ours["Full"]["cpu_ms_per_frame"]))
if "FullShaded" in ours and "FullBone" in ours:
    print("The bone preset (lit, its own opacity curve) costs %5.2fx the processor time of FullShaded"
          % (ours["FullBone"]["cpu_ms_per_frame"] / ours["FullShaded"]["cpu_ms_per_frame"]))
full = ours.get("Full")
if full:
    for part in ("FullWithoutSkipping", "FullWithoutEarlyTermination"):
        if part in ours:
            print("%-28s costs %5.2fx the processor time of Full" % (part, ours[part]["cpu_ms_per_frame"] / full["cpu_ms_per_frame"]))
inter = ours.get("Interactive")
if inter and "InteractiveAtFullResolution" in ours:
    print("InteractiveAtFullResolution costs %5.2fx the processor time of Interactive"
          % (ours["InteractiveAtFullResolution"]["cpu_ms_per_frame"] / inter["cpu_ms_per_frame"]))
PY
