#!/bin/sh
# Times a 361-image series of 512 x 512 CT, uncompressed and JPEG 2000, from Orthanc on
# loopback to the volume record, side by side in one hyperfine run per syntax:
#   overlap      archive_retrieve: C-GET, each image read as it arrives (what the viewer does)
#   after        archive_retrieve: C-GET, the images read once all have arrived
#   qxviewer     `qxviewer --info dicom://...` (the program, its start included)
#   getscu+open  DCMTK's getscu into a folder, then `qxviewer --info` of that folder
# getscu proposes each compressed syntax beside the native ones in one context; Orthanc 1.10
# then chooses the native syntax and cannot transcode JPEG 2000 to it (0xC000, "Cannot
# transcode"): for JPEG 2000 getscu is not timed, and the script says so.
# Each syntax gets an Orthanc of its own (the series share their UIDs), started in the
# foreground with a configuration in a temporary folder and killed at the end. The series
# are bench-series/ in the build folder (target series_open_fixtures). hyperfine's tables
# go to archive_retrieve-<syntax>.md/.json in the build folder; the ratios are printed.
#
# Usage: bench/archive_retrieve.sh [--runs N (default 5)] [build folder (default build)]
set -eu

RUNS=5
if [ "${1:-}" = "--runs" ]; then
    [ $# -ge 2 ] || { echo "usage: archive_retrieve.sh [--runs N] [build folder]" >&2; exit 2; }
    RUNS=$2
    shift 2
fi
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)

for tool in hyperfine Orthanc storescu getscu echoscu; do
    command -v "$tool" >/dev/null ||
        { echo "archive_retrieve: $tool not found; run scripts/bootstrap and scripts/bootstrap-bench" >&2; exit 1; }
done
cmake --build "$BUILD" --target qxviewer archive_retrieve series_open_fixtures

SERIES=$BUILD/bench-series
QXVIEWER=$BUILD/bin/qxviewer
RETRIEVE=$BUILD/bin/archive_retrieve
STUDY=1.2.826.0.1.3680043.10.1143.1
SERIES_UID=1.2.826.0.1.3680043.10.1143.2
WORK=$(mktemp -d "$BUILD/archive_retrieve.XXXXXX")
ORTHANC_PID=""
stop_orthanc() {
    [ -n "$ORTHANC_PID" ] && kill "$ORTHANC_PID" 2>/dev/null && wait "$ORTHANC_PID" 2>/dev/null
    ORTHANC_PID=""
}
trap 'stop_orthanc; rm -rf "$WORK"' EXIT

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# name:storescu's proposal:getscu's preference ("-": getscu cannot retrieve it as stored)
for row in uncompressed:-x=:+x= jpeg2000:-xv:-; do
    name=${row%%:*}
    rest=${row#*:}
    propose=${rest%%:*}
    prefer=${rest#*:}
    port=$(free_port)
    move_port=$(free_port)
    mkdir -p "$WORK/$name/storage"
    cat >"$WORK/$name/orthanc.json" <<JSON
{ "Name": "qx-bench", "StorageDirectory": "$WORK/$name/storage", "IndexDirectory": "$WORK/$name/storage",
  "StorageCompression": false, "HttpServerEnabled": false, "RemoteAccessAllowed": false,
  "DicomAet": "ORTHANC", "DicomPort": $port, "DicomAlwaysAllowEcho": true, "DicomAlwaysAllowStore": true,
  "DicomAssociationCloseDelay": 0,
  "DicomModalities": { "viewer": [ "QXVIEWER", "127.0.0.1", $move_port ] }, "Plugins": [] }
JSON
    Orthanc "$WORK/$name/orthanc.json" >"$WORK/$name/orthanc.log" 2>&1 &
    ORTHANC_PID=$!
    tries=0
    until echoscu -aet QXVIEWER -aec ORTHANC 127.0.0.1 "$port" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || { echo "archive_retrieve: Orthanc did not start" >&2; exit 1; }
        sleep 0.1
    done
    storescu "$propose" -R -aet QXVIEWER -aec ORTHANC 127.0.0.1 "$port" "$SERIES/$name"/*.dcm
    URL=dicom://ORTHANC@127.0.0.1:$port/$STUDY/$SERIES_UID

    # The retrieved series must be the folder's, voxel for voxel, before it is timed.
    XDG_CACHE_HOME=$WORK/xdg "$QXVIEWER" --info "$URL" >"$WORK/$name/retrieved.txt"
    "$QXVIEWER" --info "$SERIES/$name" >"$WORK/$name/folder.txt"
    cmp -s "$WORK/$name/retrieved.txt" "$WORK/$name/folder.txt" ||
        { echo "archive_retrieve: the retrieved $name series differs from its folder" >&2; exit 1; }

    echo "== $name" >&2
    set -- --warmup 1 --runs "$RUNS" \
        --prepare "rm -rf '$WORK/cache' '$WORK/xdg' '$WORK/get' && mkdir '$WORK/get'" \
        --export-json "$BUILD/archive_retrieve-$name.json" --export-markdown "$BUILD/archive_retrieve-$name.md" \
        -n overlap "'$RETRIEVE' '$URL' overlap '$WORK/cache'" \
        -n after "'$RETRIEVE' '$URL' after '$WORK/cache'" \
        -n qxviewer "XDG_CACHE_HOME='$WORK/xdg' '$QXVIEWER' --info '$URL'"
    [ "$prefer" != - ] && set -- "$@" \
        -n getscu+open "getscu $prefer -aet QXVIEWER -aec ORTHANC 127.0.0.1 $port -k QueryRetrieveLevel=SERIES \
            -k StudyInstanceUID=$STUDY -k SeriesInstanceUID=$SERIES_UID -od '$WORK/get' &&
            '$QXVIEWER' --info '$WORK/get'"
    hyperfine "$@"
    stop_orthanc
done

python3 - "$BUILD" <<'PY'
import json, sys
build = sys.argv[1]
for name in ("uncompressed", "jpeg2000"):
    results = {r["command"]: r for r in json.load(open(f"{build}/archive_retrieve-{name}.json"))["results"]}
    peer = results.get("getscu+open")
    print(f"{name}: " + ", ".join(f"{c} {r['mean']:.3f} s" + (f" ({r['mean'] / peer['mean']:.2f} of getscu+open)" if peer else "")
                                   for c, r in results.items())
          + ("" if peer else " (getscu cannot retrieve it as stored)")
          + f"; after/overlap {results['after']['mean'] / results['overlap']['mean']:.2f}")
PY
