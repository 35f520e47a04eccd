# Sourced by the desktop benchmark scripts: resolves the build folder, checks the tools
# and the two programs, and starts one private Xvfb server at 1280x720 that every run of
# the script shares (killed, with the scratch folder $work, when the script ends).
#
#   name=<script name>; build=<BUILD_DIR>; . "$here/display.sh"
#
# Sets root, build (absolute), fps_bin, game_bin, work and DISPLAY.
root=$(cd "$here/../.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
fps_bin=$build/bench/desktop/ih_desktop_fps
game_bin=$build/app/ironhorse
for tool in Xvfb glxinfo; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "$name: $tool is missing (install xvfb and mesa-utils)" >&2
    exit 2
  fi
done
if [ ! -x "$game_bin" ] || [ ! -x "$fps_bin" ]; then
  echo "$name: build $game_bin and $fps_bin first (-DIRONHORSE_DESKTOP=ON)" >&2
  exit 2
fi
work=$(mktemp -d)
display=:$((90 + $$ % 900))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT INT TERM
export DISPLAY=$display
i=0
until glxinfo -B >/dev/null 2>&1; do
  i=$((i + 1))
  if [ $i -gt 50 ]; then
    echo "$name: Xvfb did not start on $display" >&2
    exit 2
  fi
  sleep 0.1
done
