#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite (unit, scenario and
# window tests; window tests start their own Xvfb). With --sanitize the build and
# the run use AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=build
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
fi
scripts/build.sh "$@"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 900
