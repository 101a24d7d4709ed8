#!/usr/bin/env bash
# Installs, builds and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
# CI builds with warnings as errors.
args=("$@")
[ "${CI:-}" = "true" ] && args=(-DPD_WERROR=ON "${args[@]}")
bash scripts/setup.sh "${args[@]}"
cd "${PD_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
