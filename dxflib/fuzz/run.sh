#!/usr/bin/env bash
# Builds the DXF reader fuzz target with libFuzzer (clang, ASan, UBSan) and runs
# it for a bounded time. Not part of the default build.
#   dxflib/fuzz/run.sh [seconds] [libFuzzer options...]     (default 180 s)
# New corpus entries and any crash files go to $FUZZ_OUT (default /tmp/crellin-fuzz).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$here/../src
seconds=${1:-180}
[ $# -gt 0 ] && shift
out=${FUZZ_OUT:-/tmp/crellin-fuzz}
mkdir -p "$out/corpus"

CXX=${CXX_FUZZ:-clang++}
rt=$("$CXX" -print-resource-dir 2>/dev/null || true)
if ! command -v "$CXX" >/dev/null || ! ls "$rt"/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1; then
  echo "Installing clang and its run-time libraries"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

"$CXX" -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" -I"$here/../include" \
  "$here/fuzz_dxf.cpp" \
  "$src/LineReader.cpp" "$src/Keywords.cpp" "$src/Numbers.cpp" "$src/MapFormat.cpp" \
  "$src/DxfEntities.cpp" "$src/DxfReader.cpp" \
  -o "$out/fuzz_dxf"

cd "$out"
exec ./fuzz_dxf corpus "$here/corpus" \
  -dict="$here/dxf.dict" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$@"
