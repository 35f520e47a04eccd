#!/bin/sh
# Headless playthrough multiple: game time over wall time of the whole `ironhorse`
# process (start, scene load, the script, exit) for passenger level scripts.
#
#   bench/headless/playthrough.sh [BUILD_DIR] [RUNS] [SCRIPT...]
#
# Each script runs RUNS times on a fresh store; the line gives the game seconds the
# script plays, the best and median wall time and the multiple at the median.
# Without scripts: the first, a middle and a late passenger level. IRONHORSE_BIN
# names another program to time (an older build, side by side in one run).
set -eu
build=${1:-build}
runs=${2:-3}
[ $# -ge 2 ] && shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
bin=${IRONHORSE_BIN:-$build/app/ironhorse}
if [ ! -x "$bin" ]; then
  echo "playthrough: $bin is not built" >&2
  exit 2
fi
if [ $# -eq 0 ]; then
  set -- "$root/tests/scenarios/passenger/level1.txt" "$root/tests/scenarios/passenger/level7.txt" \
    "$root/tests/scenarios/passenger/level13.txt"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
now_ms() { date +%s%3N; }
echo "headless playthrough, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for script in "$@"; do
  # The script as the scenario test runs it, then one question for the clock.
  cp "$script" "$work/play.txt"
  printf '\ntime\n' >>"$work/play.txt"
  level=$(basename "$script" .txt | sed -n 's/^level\([0-9][0-9]*\)$/\1/p')
  walls=""
  game=""
  i=0
  while [ $i -lt "$runs" ]; do
    rm -f "$work/prefs.json"
    t0=$(now_ms)
    if ! "$bin" --headless --strict --assets "$root/assets" --prefs "$work/prefs.json" --scene SampleScene \
      ${level:+--level "$level"} --script "$work/play.txt" >"$work/out.jsonl" 2>"$work/log.txt"; then
      echo "playthrough: $(basename "$script") failed; its log:" >&2
      tail -n 20 "$work/log.txt" >&2
      exit 1
    fi
    t1=$(now_ms)
    walls="$walls $((t1 - t0))"
    game=$(tail -n 1 "$work/out.jsonl" | sed -n 's/.*"time": *\([0-9.eE+-]*\).*/\1/p')
    i=$((i + 1))
  done
  if [ -z "$game" ]; then
    echo "playthrough: $(basename "$script") gave no game time" >&2
    exit 1
  fi
  echo "$walls" | tr ' ' '\n' | sed '/^$/d' | sort -n >"$work/walls"
  best=$(head -n 1 "$work/walls")
  median=$(sed -n "$(((runs + 1) / 2))p" "$work/walls")
  awk -v n="$(basename "$script")" -v g="$game" -v b="$best" -v m="$median" 'BEGIN {
    printf "  %s: %.1f s of game in %d ms (best %d ms): %.0fx real time\n", n, g, m, b, g * 1000 / m }'
done
