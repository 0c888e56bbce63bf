#!/bin/sh
# Peak memory of the application with the sample in the 2D viewer and two 3D viewers open:
# starts qxviewer on its own X server, presses Ctrl+3 twice (Window > Show 3D Viewer) through
# the XTEST extension, waits for each window to draw, and prints the process's peak and
# current resident memory with its anonymous, file-backed and shared parts, after the 2D
# window alone and after each 3D window. RSS counts a page of the mapped sample once per
# mapping that touched it; Pss shares each page among its mappings, so it is what the process
# costs in memory.
#
# Usage: bench/viewer3d_memory.sh [build folder (default build)]
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
cmake --build "$BUILD" --target qxviewer

exec xvfb-run -a -s "-screen 0 1920x1200x24" sh -c '
set -eu
"$0/bin/qxviewer" >/dev/null 2>&1 &
PID=$!
trap "kill $PID 2>/dev/null || true" EXIT
report() {
    printf "%-26s" "$1"
    for field in VmHWM VmRSS RssAnon RssFile RssShmem; do
        printf "  %s %5d MB" "$field" "$(awk -v f="$field:" "\$1 == f { print int(\$2 / 1024) }" /proc/$PID/status)"
    done
    printf "  Pss %5d MB\n" "$(awk "\$1 == \"Pss:\" { print int(\$2 / 1024) }" /proc/$PID/smaps_rollup)"
}
press_ctrl_3() {
    python3 - <<PY
import ctypes
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
control, three = x11.XKeysymToKeycode(display, 0xFFE3), x11.XKeysymToKeycode(display, 0x33)
for key, down in ((control, 1), (three, 1), (three, 0), (control, 0)):
    xtst.XTestFakeKeyEvent(display, key, down, 0)
x11.XFlush(display)
PY
}
sleep 4
report "sample in 2D"
press_ctrl_3
sleep 8
report "and one 3D window"
press_ctrl_3
sleep 8
report "and two 3D windows"
' "$BUILD"
