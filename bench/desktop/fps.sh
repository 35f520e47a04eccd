#!/bin/sh
# Frame rate of the desktop front end at 1280x720 under Xvfb with Mesa's
# software renderer, drawing included: the busy bench scene at quality 3 and 5,
# then the game's own scenes when the `ironhorse` program is built.
#
#   bench/desktop/fps.sh [BUILD_DIR] [FRAMES]
#
# Frames run unpaced on a fixed 60 Hz game clock; the figure is the mean of the
# once-a-second --stats lines after the first (which holds shader compiles).
set -eu
build=${1:-build}
frames=${2:-600}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
fps_bin=$build/bench/desktop/ih_desktop_fps
game_bin=$build/app/ironhorse
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "fps: xvfb-run is missing (install xvfb)" >&2
  exit 2
fi
if [ ! -x "$fps_bin" ]; then
  echo "fps: $fps_bin is not built (configure with -DIRONHORSE_DESKTOP=ON)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

mean_fps() {
  # The mean of the fps column of "stats:" lines, the first one left out.
  awk '/^stats:/ { n++; if (n > 1) { s += $2; k++ } } END { if (k) printf "%.1f", s / k; else print "n/a" }'
}

run() {
  xvfb-run -a -s "-screen 0 1280x720x24" "$@" 2>/dev/null | mean_fps
}

renderer=$(xvfb-run -a glxinfo -B 2>/dev/null | sed -n 's/.*Device: //p' | head -n1)
echo "desktop frame rate, 1280x720, Xvfb + ${renderer:-Mesa (glxinfo not installed)}"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for q in 3 5; do
  printf '  busy bench scene, quality %s: %s fps\n' "$q" "$(run "$fps_bin" --frames "$frames" --quality "$q")"
done
if [ -x "$game_bin" ]; then
  for scene in SampleScene Secondscene Thirdscene TrainRacescene MainMenu; do
    printf '  game scene %s: %s fps\n' "$scene" \
      "$(run "$game_bin" --assets "$root/assets" --prefs "$work/prefs.json" --scene "$scene" --frames "$frames" --stats)"
  done
fi
