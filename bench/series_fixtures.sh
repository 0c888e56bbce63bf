#!/bin/sh
# Writes the series of the series-opening benchmark, once: 361 slices of the sample phantom,
# uncompressed, and the same files converted one by one by other programs' encoders (DCMTK's
# dcmcjpls for JPEG-LS lossless, GDCM's gdcmconv for JPEG 2000 lossless), so the readers
# face streams they did not write themselves. A folder is written beside its final name and
# renamed when complete: an interrupted run leaves nothing that looks finished.
#
# Usage: series_fixtures.sh <make_ct_series> <htj2k_series_writer> <folder for the series>
set -eu

[ $# -eq 3 ] || { echo "usage: series_fixtures.sh <make_ct_series> <htj2k_series_writer> <folder>" >&2; exit 2; }
MAKE_CT_SERIES=$1
HTJ2K_WRITER=$2
ROOT=$3
SLICES=361

for tool in dcmcjpls gdcmconv grk_compress; do
    command -v "$tool" >/dev/null ||
        { echo "series_fixtures: $tool not found; run scripts/bootstrap-bench" >&2; exit 1; }
done
mkdir -p "$ROOT"

# The conversion of each folder: name, then the command that converts "$1" into "$2".
# Both cores convert, one file each.
convert() {
    name=$1
    shift
    [ -d "$ROOT/$name" ] && return 0
    echo "series_fixtures: writing $ROOT/$name" >&2
    rm -rf "$ROOT/$name.partial"
    mkdir "$ROOT/$name.partial"
    (cd "$ROOT/uncompressed" && ls -- *.dcm) |
        xargs -P2 -I{} "$@" "$ROOT/uncompressed/{}" "$ROOT/$name.partial/{}"
    [ "$(find "$ROOT/$name.partial" -maxdepth 1 -name '*.dcm' | wc -l)" -eq "$SLICES" ] ||
        { echo "series_fixtures: $ROOT/$name.partial holds fewer than $SLICES files" >&2; exit 1; }
    mv "$ROOT/$name.partial" "$ROOT/$name"
}

if [ ! -d "$ROOT/uncompressed" ]; then
    echo "series_fixtures: writing $ROOT/uncompressed" >&2
    rm -rf "$ROOT/uncompressed.partial"
    mkdir "$ROOT/uncompressed.partial"
    "$MAKE_CT_SERIES" "$ROOT/uncompressed.partial" "$SLICES"
    mv "$ROOT/uncompressed.partial" "$ROOT/uncompressed"
fi
convert jpeg-ls dcmcjpls
convert jpeg2000 gdcmconv --j2k
convert htj2k "$HTJ2K_WRITER"
