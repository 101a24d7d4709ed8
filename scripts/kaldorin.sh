#!/usr/bin/env bash
# Installs, builds what the program needs (no tests, no benchmarks) and starts
# KALDORIN from its program folder build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
PD_BUILD_TARGET=program bash scripts/setup.sh
exec "${PD_BUILD_DIR:-build}/bin/KALDORIN" "$@"
