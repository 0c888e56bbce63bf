#!/bin/sh
# Times per slice the decoding of JPEG lossless (process 14 SV1 and 14) and RLE by the viewer's
# reader (codec_decode_reader: one thread, each file read and its first frame decoded) beside
# DCMTK's own dcmdjpeg / dcmdrle run on the same files, all in one run, and prints the ratios.
# DCMTK's tools pay a process start and write an uncompressed file per slice: the same tool run
# on the uncompressed files (which it only copies) is timed too and shown as that overhead. It
# is not taken off: on a busy machine the difference of the two is mostly noise.
#
# Usage: codec_decode.sh <codec_decode_reader> <make_ct_series> <folder> [slices = 60]
set -eu

[ $# -ge 3 ] || { echo "usage: codec_decode.sh <codec_decode_reader> <make_ct_series> <folder> [slices]" >&2; exit 2; }
READER=$1
MAKE_CT_SERIES=$2
ROOT=$3
SLICES=${4:-60}

mkdir -p "$ROOT"
if [ ! -d "$ROOT/uncompressed" ]; then
    rm -rf "$ROOT/uncompressed.partial"
    mkdir "$ROOT/uncompressed.partial"
    "$MAKE_CT_SERIES" "$ROOT/uncompressed.partial" "$SLICES" >/dev/null
    mv "$ROOT/uncompressed.partial" "$ROOT/uncompressed"
fi

# Converts every file of uncompressed/ into folder $1 with the command that follows.
convert() {
    name=$1
    shift
    [ -d "$ROOT/$name" ] && return 0
    rm -rf "$ROOT/$name.partial"
    mkdir "$ROOT/$name.partial"
    for f in "$ROOT"/uncompressed/*.dcm; do
        "$@" "$f" "$ROOT/$name.partial/$(basename "$f")"
    done
    mv "$ROOT/$name.partial" "$ROOT/$name"
}
convert jpeg-lossless-sv1 dcmcjpeg --encode-lossless-sv1
convert jpeg-lossless dcmcjpeg --encode-lossless
convert rle dcmcrle

now() { date +%s.%N; }

# Seconds per slice of the tool $2 over the files of folder $1.
tool_per_slice() {
    out=$(mktemp -d)
    start=$(now)
    for f in "$1"/*.dcm; do
        "$2" "$f" "$out/$(basename "$f")"
    done
    end=$(now)
    rm -rf "$out"
    count=$(find "$1" -maxdepth 1 -name '*.dcm' | wc -l)
    awk -v s="$start" -v e="$end" -v n="$count" 'BEGIN { print (e - s) / n }'
}

printf '%-20s %12s %12s %14s %10s\n' syntax "ours s/sl" "tool s/sl" "tool copy s/sl" "ours/tool"
for pair in jpeg-lossless-sv1:dcmdjpeg jpeg-lossless:dcmdjpeg rle:dcmdrle; do
    name=${pair%%:*}
    tool=${pair#*:}
    ours=$("$READER" "$ROOT/$name" | cut -d' ' -f2)
    theirs=$(tool_per_slice "$ROOT/$name" "$tool")
    copy=$(tool_per_slice "$ROOT/uncompressed" "$tool")
    awk -v n="$name" -v o="$ours" -v t="$theirs" -v c="$copy" \
        'BEGIN { printf "%-20s %12.5f %12.5f %14.5f %10.2f\n", n, o, t, c, o / t }'
done
