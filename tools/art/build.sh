#!/usr/bin/env bash
# Regenerates every model under assets/models/ (or under ART_OUT, when set, for
# the check that compares a fresh build with the committed files).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
command -v blender >/dev/null || { echo "art: blender is not installed (tools/art/setup.sh)" >&2; exit 77; }
for script in trains wagons scenery vehicles cargo people; do
  [ -f "$here/$script.py" ] || continue
  blender -b --factory-startup --python-exit-code 1 -P "$here/$script.py" >"${TMPDIR:-/tmp}/art-$script.log" 2>&1 ||
    { tail -20 "${TMPDIR:-/tmp}/art-$script.log" >&2; echo "art: $script.py failed" >&2; exit 1; }
  grep '^art: wrote' "${TMPDIR:-/tmp}/art-$script.log" || true
done
