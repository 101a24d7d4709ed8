#!/usr/bin/env bash
# Installs, builds and starts KALDORIN from its program folder build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec "${PD_BUILD_DIR:-build}/bin/KALDORIN" "$@"
