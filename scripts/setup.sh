#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# it only calls apt when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache git
  juce-modules-source juce-tools
  libebur128-dev libsodium-dev libcurl4-openssl-dev
  libflac-dev libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-apps imagemagick libxtst-dev
  hydrogen-drumkits
  calf-plugins lsp-plugins-lv2 liblilv-dev
  clang libclang-rt-14-dev clang-format valgrind
  openssl python3 python3-cryptography util-linux iproute2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The fonts come from the npm registry at build time; a machine that already has
# a Node.js with npm keeps it (Debian's npm package conflicts with other builds).
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
