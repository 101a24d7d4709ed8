#!/usr/bin/env bash
# Times VESK's tracking step against a plain RK4 (Boost.Odeint) on the same field,
# three runs in one go; each prints the time ratios of the step with its trace
# lines and of the bare step. Installs libboost-dev for this benchmark only.
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! dpkg-query -W -f='${Status}' libboost-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends libboost-dev
fi
BUILD_DIR=${PD_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DPD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD_DIR" --target vesk_track_bench -j 4
for run in 1 2 3; do
  echo "run $run:"
  "$BUILD_DIR/bench/vesk_track_bench"
done
