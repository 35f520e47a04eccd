#!/bin/sh
# The garage drawn with its models: runs the main menu in a window for a few
# frames, saves a screenshot, and fails when a garage model was not drawn from
# its file (a missing or unreadable file logs "desktop: model ...").
# Usage: tools/art/garage_shot.sh <run_window.sh> <ironhorse> [PNG]
set -eu
run_window=$1
game=$2
shot=${3:-${TMPDIR:-/tmp}/ironhorse-garage.png}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$run_window" "$game" --scene MainMenu --frames 30 --screenshot "$shot" >"$log" 2>&1 || status=$?
[ "$status" -eq 77 ] && { cat "$log"; exit 77; }
[ "$status" -eq 0 ] || { cat "$log"; echo "garage shot: the game ended with $status"; exit 1; }
if grep -q "drawing a box instead" "$log"; then
  grep "desktop: model" "$log"
  echo "garage shot: a model fell back to its box"
  exit 1
fi
for style in shunter express freight bullet; do
  for car in loco coach; do
    grep -q "model trains/${style}_${car}.glb loaded" "$log" ||
      { echo "garage shot: trains/${style}_${car}.glb was not drawn"; exit 1; }
  done
done
[ -s "$shot" ] || { echo "garage shot: no picture at $shot"; exit 1; }
echo "garage shot: every garage model drawn; picture at $shot"
