#!/bin/sh
# Heap allocations per steady frame in the window: the fps program's busy scene (a
# driven train, its track, a town, lamps, particles and a full driving panel) drawn at
# 1280x720 under Xvfb for SHORT and then LONG frames; the difference of the two runs'
# totals over the difference of their lengths leaves start-up and shut-down out. Then
# the game's own busiest stretches (passenger level 1 driving, cargo level 3, race
# stage 0, traffic level 0) through ih_desktop_steady, which counts 300 frames after a
# warm-up of 600, at the quality a fresh store gives (the lowest: every land tile and
# track chunk is made when the scene first shows; at the top two levels they are made
# when first seen, so a frame that brings a new one into view builds it).
#
#   bench/desktop/allocations.sh [BUILD_DIR] [SHORT] [LONG] [QUALITY]
#
# Where they come from: ih_desktop_steady --play P --sites 30 (a table by call stack).
set -eu
build=${1:-build}
short=${2:-120}
long=${3:-1120}
quality=${4:-3}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
fps_bin=$build/bench/desktop/ih_desktop_fps
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "allocations: xvfb-run is missing (install xvfb)" >&2
  exit 2
fi
if [ ! -x "$fps_bin" ]; then
  echo "allocations: $fps_bin is not built (configure with -DIRONHORSE_DESKTOP=ON)" >&2
  exit 2
fi
count() {
  n=$(xvfb-run -a -s "-screen 0 1280x720x24" "$fps_bin" --frames "$1" --quality "$quality" 2>/dev/null |
    sed -n 's/^allocations: //p')
  if [ -z "$n" ]; then
    echo "allocations: the busy scene gave no count for $1 frames" >&2
    exit 1
  fi
  echo "$n"
}
a=$(count "$short")
b=$(count "$long")
# Two columns: every malloc in the process (the GL driver's own included), then the
# C++ allocations (the game, ImGui's C++ side, the standard library).
echo "$a $b" | awk -v s="$short" -v l="$long" -v q="$quality" '{
  printf "window, busy bench scene, quality %s, per 1000 steady frames (frames %d..%d):\n", q, s, l
  printf "  %.1f heap allocations in all, %.1f of them operator new\n",
    ($3 - $1) * 1000 / (l - s), ($4 - $2) * 1000 / (l - s) }'
steady_bin=$build/bench/desktop/ih_desktop_steady
if [ -x "$steady_bin" ]; then
  echo "window, the game's scenes at 1280x720, per 1000 steady frames (all / operator new / ImGui):"
  for play in passenger cargo race traffic; do
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" "$steady_bin" --play "$play" \
      --warm 600 --frames 300 2>/dev/null | sed -n 's/^steady: /  /p'
  done
fi
