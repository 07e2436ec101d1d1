#!/usr/bin/env bash
# Builds the plug-in (Release) and installs the VST3 bundle into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh build

export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}time_macros"
# Paths inside the checkout count as relative, so another clone reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
build=build/release

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCORVELLE_BUILD_TESTS=OFF -DCORVELLE_BUILD_PLUGIN=ON
cmake --build "$build" -j "$(nproc)"

# The bundle of the GrovaneCorvelle target's VST3 format.
bundle="$build/GrovaneCorvelle_artefacts/Release/VST3/Grovane Corvelle Effect.vst3"
if [ ! -d "$bundle" ]; then
  echo "build: no VST3 bundle at $bundle" >&2
  exit 1
fi
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Grovane Corvelle Effect.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Grovane Corvelle Effect.vst3"
