#!/usr/bin/env bash
# Builds everything with the tests and runs the whole suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check-format.sh

export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}time_macros"
# Paths inside the checkout count as relative, so another clone reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
jobs="$(nproc)"
build=build/tests

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCORVELLE_BUILD_TESTS=ON -DCORVELLE_BUILD_PLUGIN=ON -DCORVELLE_WERROR=ON
cmake --build "$build" -j "$jobs"

(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900)

# The window once more from a Debug build of the plug-in, where the framework's
# assertions and leak checks are compiled in: the real-window test fails on any.
debug=build/debug
cmake -S . -B "$debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCORVELLE_BUILD_TESTS=ON -DCORVELLE_BUILD_PLUGIN=ON -DCORVELLE_WERROR=ON
cmake --build "$debug" -j "$jobs" --target GrovaneCorvelle_VST3 editor_window_test
(cd "$debug" && ctest -R '^EditorInARealWindow$' --output-on-failure --timeout 900)

./scripts/validate-plugin.sh "$build"
