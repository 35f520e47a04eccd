#!/usr/bin/env bash
# The art check: first the committed models' contract with the scenes (every
# named model exists, triangle budgets, painted parts, attachment points;
# budgets.py, no Blender needed), then it builds every model afresh into a
# scratch folder and has the desktop test program compare them with the
# committed ones (mesh statistics, bounds, materials, named nodes). Exit 77
# (skipped) without Blender once the first part has passed.
# Usage: tools/art/check.sh <ih_desktop_tests>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tests="${1:?usage: check.sh <ih_desktop_tests>}"
if command -v python3 >/dev/null; then
  python3 -B "$here/budgets.py"
else
  echo "art check: python3 is not installed; the budgets were not read"
fi
command -v blender >/dev/null || { echo "art check: blender is not installed; skipped"; exit 77; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
ART_OUT="$out" "$here/build.sh"
ART_FRESH="$out" "$tests" --gtest_filter='Models.AFreshBuildMatchesTheCommittedFiles'
