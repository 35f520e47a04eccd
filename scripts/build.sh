#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize), with
# warnings as errors as CI builds.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
# The builds are most of CI's time; the flags below are the cheapest measured
# for what each pass runs (CPU time of the build and its tests together).
# The plain build is optimised without debug info (-g costs a third of every
# compile); the test programs are built at -O1 in unity batches
# (cmake/BuildSpeed.cmake). Configure by hand (RelWithDebInfo, Debug) to debug.
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DIRONHORSE_DESKTOP=ON
      -DIRONHORSE_BENCH=ON -DIRONHORSE_WERROR=ON -DIRONHORSE_UNITY_TESTS=ON -DIRONHORSE_UNITY_LIBS=ON -DIRONHORSE_TEST_OPT=-O1)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  # -Og with line tables only: the sanitizers' reports still name file and
  # line, the build costs a fifth less than -O0 -g and the instrumented tests
  # run in half the time. The test programs are built in unity batches here too.
  args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g1" -DIRONHORSE_SANITIZE=ON -DIRONHORSE_DESKTOP=ON
        -DIRONHORSE_BENCH=OFF -DIRONHORSE_WERROR=ON -DIRONHORSE_UNITY_TESTS=ON -DIRONHORSE_UNITY_LIBS=ON)
fi
jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
ninja -C "$dir" -j "$jobs"
