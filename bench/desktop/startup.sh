#!/bin/sh
# Window start to first presented frame, in ms: the whole process (start, window and
# context, scene, one frame drawn and swapped, exit) under one Xvfb server at
# 1280x720, for the game's MainMenu and the fps program's empty scene, with
# `glxinfo -B` on the same display beside them (the floor: opening the display).
#
#   bench/desktop/startup.sh [BUILD_DIR] [RUNS]
#
# The sound cache is a fresh folder: the first run fills it (a first start), the rest
# read it (every later start). Lines give the first run and the median of the others.
set -eu
build=${1:-build}
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
name=startup
. "$here/display.sh"
now_ms() { date +%s%3N; }

# time_runs NAME CMD...: the first run with an empty sound cache, then RUNS-1 more.
time_runs() {
  name=$1
  shift
  export IRONHORSE_CACHE_DIR="$work/cache-$name"
  rm -rf "$IRONHORSE_CACHE_DIR" "$work/prefs.json"
  : >"$work/walls"
  first=""
  i=0
  while [ $i -lt "$runs" ]; do
    rm -f "$work/prefs.json"
    t0=$(now_ms)
    "$@" >/dev/null 2>"$work/log.txt" || {
      echo "startup: $name failed; its log:" >&2
      tail -n 20 "$work/log.txt" >&2
      exit 1
    }
    t1=$(now_ms)
    if [ -z "$first" ]; then first=$((t1 - t0)); else echo $((t1 - t0)) >>"$work/walls"; fi
    i=$((i + 1))
  done
  n=$(wc -l <"$work/walls")
  median=$(sort -n "$work/walls" | sed -n "$(((n + 1) / 2))p")
  printf '  %s: %s ms first start, %s ms with the sound cache (median of %s)\n' \
    "$name" "$first" "${median:-n/a}" "$n"
}

echo "start to first frame, 1280x720, Xvfb + $(glxinfo -B | sed -n 's/.*Device: //p' | head -n1)"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
# Mesa keeps compiled shaders here between starts (every run after the first reads them).
mesa_cache=${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-}/.cache}/mesa_shader_cache}
if [ "${MESA_SHADER_CACHE_DISABLE:-false}" != false ] || [ "${MESA_GLSL_CACHE_DISABLE:-false}" != false ]; then
  echo "Mesa shader cache: turned off"
else
  echo "Mesa shader cache: $mesa_cache"
fi
time_runs "glxinfo -B" glxinfo -B
time_runs "empty scene" "$fps_bin" --empty 1 --frames 1
time_runs "MainMenu" "$game_bin" --assets "$root/assets" --prefs "$work/prefs.json" --scene MainMenu --frames 1
# The game's own account of its phases (--stats, main() to the first frame shown, in
# the main thread's order; the first scene loads on a second thread meanwhile) and of
# the first frame's passes, RUNS more times with the sound cache filled: each figure
# is its median over the runs (one slow run on a busy machine moves none of them).
: >"$work/stats"
i=0
while [ $i -lt "$runs" ]; do
  rm -f "$work/prefs.json"
  "$game_bin" --assets "$root/assets" --prefs "$work/prefs.json" --scene MainMenu --frames 1 \
    --stats 2>/dev/null >>"$work/stats"
  i=$((i + 1))
done
# medians PREFIX: the figures of the lines that start with PREFIX ("name 1.5" items),
# each the median over the lines, in the lines' order.
medians() {
  grep "^$1" "$work/stats" |
    sed "s/^$1//; s/ (ms each; \([0-9.]*\) ms in all)/ in all \1/; s/; [0-9]* draw calls//; s/ ms//g; s/, /,/g; s/\([0-9]\) \([a-z]\)/\1,\2/g" |
    awk -F, '
      { for (k = 1; k <= NF; k++) {
          name[k] = $k; sub(/ [^ ]*$/, "", name[k])
          value[k, NR] = $k; sub(/.* /, "", value[k, NR])
        }
        n = NF; runs = NR }
      END {
        for (k = 1; k <= n; k++) {
          for (r = 1; r <= runs; r++) a[r] = value[k, r] + 0
          for (x = 2; x <= runs; x++)
            for (y = x; y > 1 && a[y - 1] > a[y]; y--) { t = a[y]; a[y] = a[y - 1]; a[y - 1] = t }
          printf " %s %.1f%s", name[k], a[int((runs + 1) / 2)], k < n ? "," : ""
        }
      }'
}
printf '  MainMenu phases (ms, median of %s):%s\n' "$runs" "$(medians 'start: ')"
printf '  MainMenu first frame (ms, median of %s):%s\n' "$runs" "$(medians 'first frame passes: ')"
# The same with the cache turned off: what every start cost before it.
export IRONHORSE_CACHE_DIR=
for name in "empty scene" MainMenu; do
  : >"$work/walls"
  i=0
  while [ $i -lt "$runs" ]; do
    rm -f "$work/prefs.json"
    t0=$(now_ms)
    if [ "$name" = MainMenu ]; then
      "$game_bin" --assets "$root/assets" --prefs "$work/prefs.json" --scene MainMenu --frames 1 >/dev/null 2>&1
    else
      "$fps_bin" --empty 1 --frames 1 >/dev/null 2>&1
    fi
    t1=$(now_ms)
    echo $((t1 - t0)) >>"$work/walls"
    i=$((i + 1))
  done
  printf '  %s, no sound cache: %s ms (median of %s)\n' "$name" \
    "$(sort -n "$work/walls" | sed -n "$(((runs + 1) / 2))p")" "$runs"
done
