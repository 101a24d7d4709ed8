#!/bin/bash
# Throughput of OSTRA: a concentration file of 100,000 cells x 31 solutes x 50
# save times (about 660 MB) is written to a temporary folder and searched for
# its last state, which OSTRA then writes as a data file. Reports MB/s of
# concentration file read. The data are deleted at the end.
#   console/ostra/bench/run.sh [build folder]     (default: <repo>/build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$repo/build}
ostra=$build/bin/OSTRA
gen=$build/bench/ostra_bench_data
if [ ! -x "$ostra" ] || [ ! -x "$gen" ]; then
    echo "building OSTRA and ostra_bench_data in $build"
    cmake --build "$build" --target OSTRA ostra_bench_data
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ostra-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "writing the model run to $work"
"$gen" "$work"
bytes=$(stat -c %s "$work/FENMAR.UCN")
printf 'FENMAR.SDB\nFENMAR.RDB\nFENMAR.UCN\nFENMAR.CNF\n50\n1,1,1\n1000,1,1\n2\n31\n1\nS31_0050.DAT\nN\n' >"$work/OSTRA.IN"

best=0
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1e6 }')
for run in 1 2 3; do
    start=$(date +%s.%N)
    (cd "$work" && "$ostra" <OSTRA.IN >ostra.out)
    end=$(date +%s.%N)
    rate=$(awk -v b="$bytes" -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", b / 1e6 / (e - s) }')
    secs=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
    echo "run $run: $mb MB in $secs s = $rate MB/s"
    [ "$rate" -gt "$best" ] && best=$rate
done
lines=$(wc -l <"$work/S31_0050.DAT")
[ "$lines" = 1000 ] || { echo "unexpected data file: $lines lines"; exit 1; }
echo "OSTRA search throughput (file in page cache): best $best MB/s"
