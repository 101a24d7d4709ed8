#!/usr/bin/env bash
# Builds the text import fuzz target with libFuzzer (clang, ASan, UBSan) and
# runs it for a bounded time. Not part of the default build (ctest replays the
# corpus with a plain driver).
#   desktop/projectdb/fuzz/run.sh [seconds] [libFuzzer options...]     (default 180 s)
# New corpus entries and any crash files go to $FUZZ_OUT (default /tmp/import-fuzz).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$here/..
seconds=${1:-180}
[ $# -gt 0 ] && shift
out=${FUZZ_OUT:-/tmp/import-fuzz}
mkdir -p "$out/corpus"

CXX=${CXX_FUZZ:-clang++}
rt=$("$CXX" -print-resource-dir 2>/dev/null || true)
if ! command -v "$CXX" >/dev/null || ! ls "$rt"/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1; then
  echo "Installing clang and its run-time libraries"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

# Qt's headers want position-independent code.
"$CXX" -std=c++20 -O1 -g -fno-omit-frame-pointer -fPIC \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" $(pkg-config --cflags Qt6Core) \
  "$here/fuzz_import.cpp" "$src/ImportUtils.cpp" \
  $(pkg-config --libs Qt6Core) \
  -o "$out/fuzz_import"

cd "$out"
exec ./fuzz_import corpus "$here/corpus" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$@"
