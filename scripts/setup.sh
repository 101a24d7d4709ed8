#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, then configures and builds in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg-dev libgtest-dev libgmock-dev
          libbenchmark-dev libshp-dev fonts-liberation libqt6svg6 poppler-utils mold)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  # Another install holding a package lock is waited for (up to 10 minutes),
  # not an error: apt-get waits for dpkg's lock itself, not for the lists'.
  apt_waiting() {
    local out
    for _ in $(seq 120); do
      if out=$("$@" 2>&1); then
        [ -n "$out" ] && echo "$out"
        return 0
      fi
      grep -qE "Could not get lock|Unable to lock|Unable to acquire" <<<"$out" || { echo "$out" >&2; return 1; }
      sleep 5
    done
    echo "$out" >&2
    return 1
  }
  APT=(apt-get -o DPkg::Lock::Timeout=600)
  apt_waiting $SUDO "${APT[@]}" update -qq
  apt_waiting $SUDO env DEBIAN_FRONTEND=noninteractive "${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# PD_BUILD_TARGET names what to build (default: everything, tests included).
# The build folder is configured when it is new or options are given; after
# that the build itself notices changed build files.
BUILD_DIR=${PD_BUILD_DIR:-build}
if [ $# -gt 0 ] || [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build "$BUILD_DIR" -j "${PD_BUILD_JOBS:-$(nproc)}" --target "${PD_BUILD_TARGET:-all}"
