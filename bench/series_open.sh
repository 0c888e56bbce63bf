#!/bin/sh
# Times opening a whole series of 361 CT slices, per syntax (uncompressed, JPEG-LS,
# JPEG 2000, High-Throughput JPEG 2000), side by side in one hyperfine run per folder:
#   qxviewer  `qxviewer --info <folder>` (the application's series loader, no window; JPEG 2000
#             on OpenJPEG, its default)
#   qxviewer-grok  the same with QXVIEWER_J2K_DECODER=grok (the JPEG 2000 folders)
#   dcm2niix  `dcm2niix -z n` into a folder emptied before every run; it cannot read JPEG-LS
#   floor     series_floor_reader: two threads that only load, decode and stack (not for
#             High-Throughput JPEG 2000, which the toolkit's codec list cannot route)
#   floor-charls1  (JPEG-LS only) the same floor reader on DCMTK's own JPEG-LS decoder, on the
#             CharLS 1 it bundles, which the viewer used before its decoder on CharLS 2
# Builds what it times, writes the series once (bench-series/ in the build folder), keeps
# hyperfine's tables in the build folder (series_open-<syntax>.md/.json) and prints the
# ratios and files per second. Times are for files in the page cache: every command reads
# each folder once before it is timed. The peers come from scripts/bootstrap-bench.
#
# Usage: bench/series_open.sh [--runs N (default 5)] [--only SYNTAX] [build folder (default build)]
#   --only uncompressed|jpeg-ls|jpeg2000|htj2k times that folder alone.
set -eu

RUNS=5
ONLY=""
while [ "${1:-}" = "--runs" ] || [ "${1:-}" = "--only" ]; do
    [ $# -ge 2 ] || { echo "usage: series_open.sh [--runs N] [--only SYNTAX] [build folder]" >&2; exit 2; }
    [ "$1" = "--runs" ] && RUNS=$2
    [ "$1" = "--only" ] && ONLY=$2
    shift 2
done
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)

for tool in hyperfine dcm2niix; do
    command -v "$tool" >/dev/null ||
        { echo "series_open: $tool not found; run scripts/bootstrap-bench" >&2; exit 1; }
done
cmake --build "$BUILD" --target qxviewer series_floor_reader series_floor_reader_charls1 htj2k_series_writer \
    series_open_fixtures

SERIES=$BUILD/bench-series
QXVIEWER=$BUILD/bin/qxviewer
FLOOR=$BUILD/bin/series_floor_reader
FLOOR_CHARLS1=$BUILD/bin/series_floor_reader_charls1
OUT=$(mktemp -d "$BUILD/series_open.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

# The viewer is timed once it knows --info; until then the peers are timed alone.
TIME_QXVIEWER=yes
if ! "$QXVIEWER" --info "$SERIES/uncompressed" >/dev/null 2>"$OUT/qxviewer.err"; then
    echo "series_open: \"qxviewer --info\" fails ($(head -n 1 "$OUT/qxviewer.err")): timing the others only" >&2
    TIME_QXVIEWER=no
fi

# Each folder with the speed-up over dcm2niix that the viewer must reach; "-" where
# dcm2niix cannot read the syntax (JPEG-LS; High-Throughput JPEG 2000, which Debian's
# dcm2niix does not know).
ROWS=""
for row in uncompressed:3 jpeg-ls:- jpeg2000:2.5 htj2k:-; do
    name=${row%%:*}
    goal=${row#*:}
    [ -n "$ONLY" ] && [ "$ONLY" != "$name" ] && continue
    folder=$SERIES/$name
    set -- --warmup 1 --runs "$RUNS" \
        --prepare "rm -rf '$OUT/nifti' && mkdir '$OUT/nifti'" \
        --export-json "$BUILD/series_open-$name.json" --export-markdown "$BUILD/series_open-$name.md"
    [ "$TIME_QXVIEWER" = yes ] && set -- "$@" -n qxviewer "QXVIEWER_J2K_DECODER=openjpeg '$QXVIEWER' --info '$folder'"
    case $name in jpeg2000 | htj2k)
        [ "$TIME_QXVIEWER" = yes ] &&
            set -- "$@" -n qxviewer-grok "QXVIEWER_J2K_DECODER=grok '$QXVIEWER' --info '$folder'" ;;
    esac
    [ "$goal" != - ] && set -- "$@" -n dcm2niix "dcm2niix -z n -o '$OUT/nifti' '$folder'"
    # The floor reader goes through the toolkit's codec list, which has no route for a syntax
    # the toolkit does not know.
    [ "$name" != htj2k ] && set -- "$@" -n floor "'$FLOOR' '$folder'"
    [ "$name" = jpeg-ls ] && set -- "$@" -n floor-charls1 "'$FLOOR_CHARLS1' '$folder'"
    echo "== $name" >&2
    hyperfine "$@"
    ROWS="$ROWS $name:$(find "$folder" -maxdepth 1 -name '*.dcm' | wc -l):$goal"
done
# shellcheck disable=SC2086
python3 "$HERE/series_open_report.py" "$BUILD" $ROWS
