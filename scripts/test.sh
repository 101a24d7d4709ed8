#!/usr/bin/env bash
# Installs, builds and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh "$@"
cd "${PD_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
