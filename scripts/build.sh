#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize), with
# warnings as errors as CI builds.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
# The plain build is optimised without debug info: on a two-core machine -g costs a
# third of every compile, and the builds are most of CI's time. Configure by hand
# (RelWithDebInfo, Debug) to debug.
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DIRONHORSE_DESKTOP=ON
      -DIRONHORSE_BENCH=ON -DIRONHORSE_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  args=(-DCMAKE_BUILD_TYPE=Debug -DIRONHORSE_SANITIZE=ON -DIRONHORSE_DESKTOP=ON -DIRONHORSE_BENCH=OFF
        -DIRONHORSE_WERROR=ON)
fi
jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
ninja -C "$dir" -j "$jobs"
