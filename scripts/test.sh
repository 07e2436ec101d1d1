#!/usr/bin/env bash
# Builds everything with the tests and runs the whole suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check-format.sh

export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}time_macros"
jobs="$(nproc)"
build=build/tests

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCORVELLE_BUILD_TESTS=ON -DCORVELLE_BUILD_PLUGIN=ON -DCORVELLE_WERROR=ON
cmake --build "$build" -j "$jobs"

(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900)

./scripts/validate-plugin.sh "$build"
