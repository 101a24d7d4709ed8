#!/bin/bash
# The table engine against libshp: opening a table of 10,000, 100,000 and
# 1,000,000 rows, sorting it by an index tag and walking it whole, beside
# libshp reading the same file in stored order, three runs in one go. Prints
# the mean times and the engine's time over libshp's (the walk alone beside
# it), and how the time per row grows from one table size to the next.
# The tables are written to a temporary folder and deleted at the end.
#   platform/dbf/bench/run.sh [build folder]     (default: <repo>/build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$repo/build}
bench=$build/bench/dbf_walk_bench
if ! cmake --build "$build" --target dbf_walk_bench >/dev/null 2>&1; then
    [ -x "$bench" ] || { echo "cannot build dbf_walk_bench in $build" >&2; exit 1; }
    echo "note: rebuild failed, timing the existing $bench" >&2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/dbf-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

for run in 1 2 3; do
    echo "run $run:"
    PD_TEST_TMP=$work "$bench" --benchmark_min_time=0.5 \
        --benchmark_out="$work/dbf.json" --benchmark_out_format=json >/dev/null 2>&1
    /usr/bin/python3 - "$work/dbf.json" <<'PY'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name, rows = b["name"].split("/")[:2]
    runs.setdefault(int(rows), {})[name] = b
prev = None
for rows in sorted(runs):
    r = runs[rows]
    shp = r["BM_LibshpSequentialRead"]["real_time"]
    ow = r["BM_OpenAndWalkByTag"]
    w = r["BM_WalkByTag"]
    line = ("  %9d rows: libshp %8.2f ms, open+sort+walk %8.2f ms (%.2fx libshp), walk alone %8.2f ms (%.2fx)"
            % (rows, shp, ow["real_time"], ow["real_time"] / shp, w["real_time"], w["real_time"] / shp))
    if prev:
        # time per row against the next smaller table's
        line += ("; per row %.2fx (libshp %.2fx) the %d-row figure"
                 % (ow["real_time"] / rows / (prev[1] / prev[0]), shp / rows / (prev[2] / prev[0]), prev[0]))
    prev = (rows, ow["real_time"], shp)
    print(line)
PY
done
