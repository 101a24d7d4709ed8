#!/usr/bin/env bash
# Runs the DXF reader fuzz target through the shared fuzz script, which builds
# it with the component's own sources (fuzz/run.sh dxf).
#   dxflib/fuzz/run.sh [seconds] [libFuzzer options...]     (default 180 s)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-180}
[ $# -gt 0 ] && shift
exec "$here/../../fuzz/run.sh" dxf "$seconds" "$@"
