#!/bin/sh
# Frame rate of the busiest game scene as a share of an empty scene's, both drawn in the
# same run: one Xvfb server at 1280x720, the two programs taking turns, at quality 0 and
# 5. The empty scene is the fps program's (a camera, nothing else); the busy one is the
# game's TrainRacescene (or SCENE) started with the quality in its store.
#
#   bench/desktop/share.sh [BUILD_DIR] [FRAMES] [ROUNDS] [SCENE]
#
# Each figure is the median over ROUNDS of the mean of the once-a-second --stats lines
# after the first (which holds shader compiles). The busy scene's last --stats line is
# printed beside it: the frame's cost by pass (logic, physics, drawing), and its last
# "passes:" line: the drawing by pass (sky, meshes, blobs, shadow map, see-through, copy
# to the window, UI), from sampled frames that wait for the driver after each pass.
set -eu
build=${1:-build}
frames=${2:-600}
rounds=${3:-3}
scene=${4:-TrainRacescene}
here=$(cd "$(dirname "$0")" && pwd)
name=share
. "$here/display.sh"
export IRONHORSE_CACHE_DIR="$work/cache"

# mean_fps FILE: the mean fps of its "stats:" lines, the first left out; fails loudly
# when there are none (the program did not draw).
mean_fps() {
  awk '/^stats:/ { n++; if (n > 1) { s += $2; k++ } } END { if (k) printf "%.1f", s / k; else exit 1 }' "$1"
}
median() { sort -n | sed -n "$(((rounds + 1) / 2))p"; }

echo "frame rate share, 1280x720, Xvfb + $(glxinfo -B | sed -n 's/.*Device: //p' | head -n1)"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for q in 0 5; do
  : >"$work/empty"
  : >"$work/busy"
  r=0
  while [ $r -lt "$rounds" ]; do
    # The empty scene runs many times faster: ten times the frames give it as many
    # once-a-second lines to average.
    "$fps_bin" --empty 1 --quality "$q" --frames $((frames * 10)) >"$work/e.txt" 2>"$work/log.txt" || {
      echo "share: the empty scene failed; its log:" >&2
      tail -n 20 "$work/log.txt" >&2
      exit 1
    }
    printf '{"QualitySetting": %s}\n' "$q" >"$work/prefs.json"
    "$game_bin" --assets "$root/assets" --prefs "$work/prefs.json" --scene "$scene" \
      --frames "$frames" --stats >"$work/b.txt" 2>"$work/log.txt" || {
      echo "share: $scene failed; its log:" >&2
      tail -n 20 "$work/log.txt" >&2
      exit 1
    }
    mean_fps "$work/e.txt" >>"$work/empty" || { echo "share: no stats from the empty scene" >&2; exit 1; }
    echo >>"$work/empty"
    mean_fps "$work/b.txt" >>"$work/busy" || { echo "share: no stats from $scene" >&2; exit 1; }
    echo >>"$work/busy"
    r=$((r + 1))
  done
  e=$(median <"$work/empty")
  b=$(median <"$work/busy")
  awk -v q="$q" -v s="$scene" -v e="$e" -v b="$b" 'BEGIN {
    printf "  quality %s: %s %.1f fps, empty scene %.1f fps: share %.2f\n", q, s, b, e, b / e }'
  printf '    %s\n' "$(grep '^stats:' "$work/b.txt" | tail -n 1)"
  grep '^passes:' "$work/b.txt" | tail -n 1 | sed 's/^/    /'
  grep '^passes:' "$work/e.txt" | tail -n 1 | sed 's/^/    empty /'
done
