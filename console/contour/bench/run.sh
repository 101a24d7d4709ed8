#!/bin/sh
# Times contour in-process against contourpy on the same grids (the sizes the
# program accepts, up to 156 x 156) and prints the times per level and their
# ratios, three runs in one go.
#   console/contour/bench/run.sh [build folder]   (default: <repo>/build)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../../.." && pwd)
BUILD=${1:-$ROOT/build}

# Debian's own Python, where apt installs contourpy (not a python3 earlier in PATH).
PY=/usr/bin/python3
if ! "$PY" -c 'import contourpy' 2>/dev/null; then
    apt-get install -y -q python3-contourpy >/dev/null
fi

BENCH="$BUILD/bench/contour_bench"
if ! cmake --build "$BUILD" --target contour_bench >/dev/null 2>&1; then
    [ -x "$BENCH" ] || { echo "cannot build contour_bench in $BUILD" >&2; exit 1; }
    echo "note: rebuild failed, timing the existing $BENCH" >&2
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BENCH" --write-grids "$WORK"
for run in 1 2 3; do
    echo "run $run:"
    "$BENCH" --benchmark_min_time=0.3 \
        --benchmark_out="$WORK/contour.json" --benchmark_out_format=json >/dev/null 2>&1
    "$PY" "$HERE/compare.py" "$WORK/grids.txt" "$WORK/contour.json"
done
