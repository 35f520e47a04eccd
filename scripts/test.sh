#!/usr/bin/env bash
# Sets everything up, builds, and runs the test suite: unit, scenario and window
# tests (window tests start their own Xvfb). With --sanitize the build and the
# run use AddressSanitizer and UndefinedBehaviorSanitizer.
#
# The plain pass runs every test. The sanitizer pass runs every test but the
# window tests labelled `window` (the plays, the window tour of every level and
# the HUD pictures): the headless scenario scripts still play every level there,
# and of the window tests only those labelled `window-san` run (the front end's
# own window tests and one play of each mode; tests/desktop/plays.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=build
select=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  select=(-LE '^window$')
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
fi
# The sources keep the project's format (.clang-format); scripts/format.sh fixes them.
scripts/format.sh --check
start=$(date +%s)
scripts/build.sh "$@"
echo "test.sh: built $dir in $(($(date +%s) - start)) s on $(nproc) cores"
# Tests without a timeout of their own get 5 minutes: the slowest takes a
# tenth of that under the sanitizers on two cores, so a hang ends early.
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300 "${select[@]}"
