#!/usr/bin/env bash
# Builds a fuzz target with libFuzzer (clang, ASan, UBSan) and runs it for a
# bounded time, starting from its committed corpus. Not part of the default
# build (which only replays the corpora in ctest).
#   fuzz/run.sh <dbf|basemap|import|model|chartfile|dxf> [seconds] [libFuzzer options...]   (default 600 s)
# The build lies in $FUZZ_OUT/build-<target>; new corpus entries and crash
# files go to $FUZZ_OUT/<target> (default FUZZ_OUT=/tmp/pd-fuzz).
# Every target is built as the CMake target of its component, from that
# component's own source lists.
#   fuzz/run.sh --plan <target>   prints the CMake target, corpus and components, builds nothing
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
plan=""
if [ "${1:-}" = "--plan" ]; then plan=1; shift; fi
target=${1:?usage: fuzz/run.sh <dbf|basemap|import|model|chartfile|dxf> [seconds] [libFuzzer options...]}
shift
seconds=${1:-600}
[ $# -gt 0 ] && shift

dict=""
case $target in
  dxf) name=fuzz_dxf; corpus=$root/dxflib/fuzz/corpus; components="platform;dxflib"; dict=$root/dxflib/fuzz/dxf.dict ;;
  dbf) name=fuzz_dbf; corpus=$root/platform/dbf/fuzz/corpus; components="platform" ;;
  basemap) name=fuzz_basemap; corpus=$root/desktop/maps/fuzz/corpus; components="platform;dxflib;desktop" ;;
  import) name=fuzz_import; corpus=$root/desktop/projectdb/fuzz/corpus; components="platform;dxflib;desktop" ;;
  model) name=fuzz_model; corpus=$root/desktop/model/fuzz/corpus; components="platform;dxflib;desktop" ;;
  chartfile) name=fuzz_chartfile; corpus=$root/desktop/charts/fuzz/corpus; components="platform;dxflib;desktop" ;;
  *) echo "unknown fuzz target $target (dbf, basemap, import, model, chartfile, dxf)" >&2; exit 2 ;;
esac
if [ -n "$plan" ]; then
  printf 'target %s\ncorpus %s\ncomponents %s\n' "$name" "$corpus" "$components"
  exit 0
fi
out=${FUZZ_OUT:-/tmp/pd-fuzz}
build=$out/build-$target
mkdir -p "$out/$target/corpus"

rt=$(clang++ -print-resource-dir 2>/dev/null || true)
if ! command -v clang++ >/dev/null || ! ls "$rt"/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1; then
  echo "Installing clang and its run-time libraries"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPD_FUZZ=ON -DPD_SANITIZE=ON -DPD_TESTS=OFF -DPD_BENCHMARKS=OFF "-DPD_COMPONENTS=$components" >/dev/null
cmake --build "$build" --target "$name" -j "${FUZZ_JOBS:-4}"

cd "$out/$target"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$out/runtime
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
options=()
[ -n "$dict" ] && options=("-dict=$dict")
exec "$build/fuzz/$name" corpus "$corpus" "${options[@]}" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$@"
