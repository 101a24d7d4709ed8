#!/usr/bin/env bash
# Kills the import's Accept and the station list editor's OK (with deletions)
# at random moments, KILLS times each (default 130), and checks after each
# kill that the project is all old or all new with no temporary file left.
# Prints the counts per commit. Needs a built tree (scripts/test.sh or
# cmake --build build --target kaldorin_CommitCrash_test).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PD_BUILD_DIR:-build}"
test="$build/tests/kaldorin_CommitCrash_test"
[ -x "$test" ] || { echo "$test is not built" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
unset DISPLAY
made=()
trap 'rm -rf "${made[@]}"' EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then XDG_RUNTIME_DIR=$(mktemp -d); made+=("$XDG_RUNTIME_DIR"); fi
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
if [ -z "${PD_TEST_TMP:-}" ]; then PD_TEST_TMP=$(mktemp -d); made+=("$PD_TEST_TMP"); fi
export PD_TEST_TMP
export XDG_CONFIG_HOME="$PD_TEST_TMP/config"
export PD_BIN_DIR="$build/bin"
PD_COMMIT_KILLS="${KILLS:-130}" "$test" | grep -E '^(import Accept|station list OK):|^\[  (PASSED|FAILED)'
