#!/usr/bin/env bash
# Benchmark (not a test): ZENDRIL on a 2000 x 2000 head grid, elapsed time and
# peak memory, and reading the same grid with GDAL's gdal_translate in the same
# run as a reference ratio.
#   usage: run.sh [program folder]   (default: build/bin of the repository)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="${1:-$here/../../../build/bin}"
bin="$(cd "$bin" && pwd)"
[ -x "$bin/ZENDRIL" ] || { echo "ZENDRIL not found in $bin" >&2; exit 1; }

# The reference reader is installed here only, never by the project set-up.
if ! command -v gdal_translate >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends gdal-bin >/dev/null
fi
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

n=2000
# Strict-form head grid: five header lines, rows from YMIN upward, one empty
# line between rows; a plane with small ripples.
awk -v n=$n 'BEGIN {
  print "DSAA"; print n, n; print "1000.0", 1000.0 + 10 * (n - 1); print "5000.0", 5000.0 + 10 * (n - 1);
  print "80.0", "120.0";
  for (r = 1; r <= n; r++) {
    if (r > 1) print "";
    line = "";
    for (i = 1; i <= n; i++) {
      z = 100.0 - 0.004 * i + 0.003 * r + 0.01 * sin(i * 0.1) * cos(r * 0.07);
      line = line sprintf(i < n ? "%.4f " : "%.4f", z);
    }
    print line;
  }
}' > GWELEVS.grd
printf '2.5\n1\n0.0 10.0\nGWELEVS.grd\nVESK.ftl\n' > ZENDRIL.in

measure() {  # measure <label> <command...>: prints "label seconds maxrss_kB"
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null
  read -r secs kb < time.txt
  echo "$label $secs $kb"
}

echo "grid: ${n} x ${n} nodes, $(du -m GWELEVS.grd | cut -f1) MB of text"
best_z=""; best_g=""
for run in 1 2 3; do
  rz=$(measure ZENDRIL "$bin/ZENDRIL")
  rg=$(measure gdal_translate gdal_translate -q -of ENVI GWELEVS.grd gdal_out.bin)
  echo "run $run: $rz | $rg"
  z=$(echo "$rz" | cut -d' ' -f2); g=$(echo "$rg" | cut -d' ' -f2)
  if [ -z "$best_z" ] || awk -v a="$z" -v b="$best_z" 'BEGIN{exit !(a<b)}'; then best_z=$z; mz=$(echo "$rz" | cut -d' ' -f3); fi
  if [ -z "$best_g" ] || awk -v a="$g" -v b="$best_g" 'BEGIN{exit !(a<b)}'; then best_g=$g; mg=$(echo "$rg" | cut -d' ' -f3); fi
done
[ -s VESK.ftl ] || { echo "ZENDRIL wrote no link file" >&2; exit 1; }
echo "link file: $(stat -c %s VESK.ftl) bytes"
echo "ZENDRIL        best ${best_z} s, peak ${mz} kB"
echo "gdal_translate best ${best_g} s, peak ${mg} kB"
awk -v a="$best_z" -v b="$best_g" 'BEGIN { if (b > 0) printf "ratio ZENDRIL / gdal_translate: %.2f\n", a / b }'
