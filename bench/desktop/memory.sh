#!/bin/sh
# Peak resident set of the game's window (VmHWM of the process, read from
# /proc/PID/status while it runs) in each of the game's scenes at its heaviest
# levels, at 1280x720 under one Xvfb server, at quality 5 (the largest draw
# targets) and, for the busiest scene found, at quality 0 beside it. Fails
# (exit 1) when any run's peak passes the budget.
#
#   bench/desktop/memory.sh [BUILD_DIR] [FRAMES] [LIMIT_MB]
#
# Each run plays FRAMES frames (default 600: ten seconds of the fixed 60 Hz
# clock, the level's opening and its first moves) and ends.
set -eu
build=${1:-build}
frames=${2:-600}
limit=${3:-200}
here=$(cd "$(dirname "$0")" && pwd)
name=memory
. "$here/display.sh"
export IRONHORSE_CACHE_DIR="$work/cache"

# peak_kb SCENE LEVEL QUALITY: runs the game and prints its peak resident set in kB.
# VmHWM only grows, so the last reading before the process ends is its peak (the
# game draws its last frame well before it exits, and exiting only frees).
peak_kb() {
  printf '{"QualitySetting": %s}\n' "$3" >"$work/prefs.json"
  set -- --assets "$root/assets" --prefs "$work/prefs.json" --scene "$1" --frames "$frames" \
    $([ "$2" = - ] || echo --level "$2")
  "$game_bin" "$@" >/dev/null 2>"$work/log.txt" &
  pid=$!
  hwm=0
  while kill -0 "$pid" 2>/dev/null; do
    v=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$v" ] && hwm=$v
    sleep 0.05
  done
  wait "$pid" || {
    echo "memory: the game failed ($*); its log:" >&2
    tail -n 20 "$work/log.txt" >&2
    exit 1
  }
  echo "$hwm"
}

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
# "SampleScene level 11", or the scene alone for one without levels ("-").
label() { if [ "$2" = - ]; then echo "$1"; else echo "$1 level $2"; fi; }

echo "peak resident set of the window, 1280x720, $frames frames, Xvfb + $(glxinfo -B | sed -n 's/.*Device: //p' | head -n1)"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
over=0
busiest="" busiest_kb=0
# The levels with the most in them: passenger 11 and 13, cargo 12 and the finale 15,
# the traffic manager's finale, the race's bridge stage and its night stage.
for run in "MainMenu -" "SampleScene 11" "SampleScene 13" "Secondscene 12" "Secondscene 15" \
  "Thirdscene 13" "TrainRacescene 5" "TrainRacescene 9"; do
  set -- $run
  kb=$(peak_kb "$1" "$2" 5)
  printf '  %s, quality 5: %s MB\n' "$(label "$1" "$2")" "$(mb "$kb")"
  if [ "$kb" -gt "$busiest_kb" ]; then busiest="$run" busiest_kb=$kb; fi
  [ "$kb" -le $((limit * 1024)) ] || over=1
done
set -- $busiest
kb=$(peak_kb "$1" "$2" 0)
printf '  %s, quality 0: %s MB\n' "$(label "$1" "$2")" "$(mb "$kb")"
[ "$kb" -le $((limit * 1024)) ] || over=1
printf 'busiest: %s, %s MB at quality 5 (budget %s MB)\n' "$(label "$1" "$2")" "$(mb "$busiest_kb")" "$limit"
if [ "$over" -ne 0 ]; then
  echo "memory: over the budget of $limit MB" >&2
  exit 1
fi
