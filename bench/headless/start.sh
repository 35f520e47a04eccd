#!/bin/sh
# Process start of `ironhorse`: wall time of `--help` (the program loaded and
# gone again) and of `--headless` with an empty script (the first scene loaded,
# no frame asked for), each the best and median of RUNS.
#
#   bench/headless/start.sh [BUILD_DIR] [RUNS]
#
# Run it under taskset on a few quiet cores; other builds disturb it.
set -eu
build=${1:-build}
runs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
bin=${IRONHORSE_BIN:-$build/app/ironhorse}
if [ ! -x "$bin" ]; then
  echo "start: $bin is not built" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
: >"$work/empty.txt"
now_us() { date +%s%6N; }
measure() {
  label=$1
  shift
  : >"$work/walls"
  i=0
  while [ $i -lt "$runs" ]; do
    rm -f "$work/prefs.json"
    t0=$(now_us)
    if ! "$@" >/dev/null 2>"$work/log.txt"; then
      echo "start: $label failed; its log:" >&2
      tail -n 20 "$work/log.txt" >&2
      exit 1
    fi
    t1=$(now_us)
    echo $((t1 - t0)) >>"$work/walls"
    i=$((i + 1))
  done
  sort -n "$work/walls" -o "$work/walls"
  best=$(head -n 1 "$work/walls")
  median=$(sed -n "$(((runs + 1) / 2))p" "$work/walls")
  awk -v n="$label" -v b="$best" -v m="$median" 'BEGIN {
    printf "  %s: median %.1f ms, best %.1f ms\n", n, m / 1000, b / 1000 }'
}
echo "ironhorse start, $runs runs, load $(cut -d' ' -f1-3 /proc/loadavg), $(ldd "$bin" | wc -l) shared libraries"
measure "--help" "$bin" --help
measure "--headless, empty script" "$bin" --headless --strict --assets "$root/assets" \
  --prefs "$work/prefs.json" --script "$work/empty.txt"
