#!/bin/bash
# The text import of 50,000 values against libshp writing the same rows:
# three runs in one go, then the means and the ratio of the means.
# The project and files are written to a temporary folder and deleted at the end.
#   desktop/bench/import_run.sh [build folder] [missing]     (default: <repo>/build)
# "missing": the events' tables are left out and the import creates them.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build}
bench=$build/bench/import_run_bench
if ! cmake --build "$build" --target import_run_bench >/dev/null 2>&1; then
    [ -x "$bench" ] || { echo "cannot build import_run_bench in $build" >&2; exit 1; }
    echo "note: rebuild failed, timing the existing $bench" >&2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/import-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
PD_TEST_TMP=$work "$bench" 3 ${2:+"$2"}
