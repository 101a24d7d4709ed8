#!/bin/bash
# KALDORIN's start-up against a bare Qt main window: three runs in one go,
# with the machine's load before and after.
#   desktop/bench/startup.sh [build folder] [launches per run]   (default: <repo>/build, 10)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build}
bench=$build/bench/startup_bench
if ! cmake --build "$build" --target startup_bench kaldorin_startup_probe bare_startup_probe >/dev/null 2>&1; then
    [ -x "$bench" ] || { echo "cannot build startup_bench in $build" >&2; exit 1; }
    echo "note: rebuild failed, timing the existing programs" >&2
fi
echo "load before: $(uptime)"
"$bench" 3 "${2:-10}"
echo "load after:  $(uptime)"
