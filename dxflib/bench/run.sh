#!/usr/bin/env bash
# Benchmark: dxf_2_bin on a large generated drawing (64 MB by default) against
# dxflib parsing the same drawing, three runs in one go; each prints CRELLIN's
# time over dxflib's. Installs libdxflib-dev for this only.
#   dxflib/bench/run.sh [megabytes]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${BENCH_BUILD:-$repo/build-bench}
work=${BENCH_DIR:-/tmp/crellin-bench}
mb=${1:-64}

if ! dpkg-query -W -f='${Status}' libdxflib-dev 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing libdxflib-dev"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends libdxflib-dev
fi

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPD_COMPONENTS="platform;dxflib" \
  -DPD_TESTS=OFF -DPD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target CRELLIN >/dev/null

mkdir -p "$work"
g++ -std=c++20 -O2 -I"$repo/dxflib" $(pkg-config --cflags dxflib) "$here/crellin_bench.cpp" \
  -L"$build/bin" -lCRELLIN -Wl,-rpath,"$build/bin" $(pkg-config --libs dxflib) -o "$work/crellin_bench"
for run in 1 2 3; do
  echo "run $run:"
  "$work/crellin_bench" "$mb" "$work"
done
