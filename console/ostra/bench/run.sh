#!/bin/bash
# Throughput of OSTRA: a concentration file of 100,000 cells x 31 solutes x 50
# save times (about 660 MB) is written to a temporary folder and searched for
# its last state, which OSTRA then writes as a data file. Reports MB/s of
# concentration file read against dd reading the same file. The data are
# deleted at the end.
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

# Three runs in one go, each OSTRA's search beside dd reading the same warm
# file into a 1 MB buffer: the time over dd's and the rate as a share of dd's.
cat "$work/FENMAR.UCN" >/dev/null
seconds() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f", e - s }'; }
for run in 1 2 3; do
    start=$(date +%s.%N)
    (cd "$work" && "$ostra" <OSTRA.IN >ostra.out)
    end=$(date +%s.%N)
    t_ostra=$(seconds "$start" "$end")
    start=$(date +%s.%N)
    dd if="$work/FENMAR.UCN" of=/dev/null bs=1M 2>/dev/null
    end=$(date +%s.%N)
    t_dd=$(seconds "$start" "$end")
    awk -v b="$bytes" -v o="$t_ostra" -v d="$t_dd" -v run="$run" 'BEGIN {
        printf "run %d: OSTRA %.3f s (%.0f MB/s), dd bs=1M %.3f s (%.0f MB/s): time ratio %.2f, rate %.0f %% of dd\n",
            run, o, b / 1e6 / o, d, b / 1e6 / d, o / d, 100 * d / o }'
done
lines=$(wc -l <"$work/S31_0050.DAT")
[ "$lines" = 1000 ] || { echo "unexpected data file: $lines lines"; exit 1; }
echo "goal: OSTRA's rate at least 70 % of dd's (file in page cache; OSTRA's time includes its start-up and the data file)"
