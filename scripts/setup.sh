#!/usr/bin/env bash
# Installs the Debian packages the build needs ("build") or the build and the
# whole test suite need ("test", the default). Safe to run again: it only calls
# apt when something is missing, and waits for another apt that holds the lock.
#   scripts/setup.sh [build|test]
set -euo pipefail

what="${1:-test}"

# The plug-in and its installation: compiler, framework, the libraries it links.
packages=(
  cmake ninja-build g++ pkg-config ccache git
  juce-modules-source juce-tools
  libsodium-dev libcurl4-openssl-dev
  libflac-dev libvorbis-dev libogg-dev
)
# The tests, benchmark and host validation on top of that.
if [ "$what" = "test" ]; then
  packages+=(
    libebur128-dev libgtest-dev libgmock-dev libbenchmark-dev
    xvfb x11-apps imagemagick libxtst-dev
    hydrogen-drumkits
    calf-plugins lsp-plugins-lv2 liblilv-dev
    clang libclang-rt-14-dev clang-format valgrind
    openssl python3 python3-cryptography util-linux iproute2
  )
elif [ "$what" != "build" ]; then
  echo "setup: usage: scripts/setup.sh [build|test]" >&2
  exit 2
fi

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

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# Runs apt-get, waiting up to ten minutes while another apt or an automatic
# update holds one of its locks (apt-get itself gives up at once on some).
apt_get() {
  local deadline=$((SECONDS + 600)) log
  log="$(mktemp)"
  while true; do
    if DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$log"; then
      cat "$log" >&2
      rm -f "$log"
      return 0
    fi
    cat "$log" >&2
    if ! grep -qiE 'could not get lock|unable to acquire|unable to lock' "$log" || [ $SECONDS -ge $deadline ]; then
      rm -f "$log"
      return 1
    fi
    echo "setup: another package manager holds the lock; waiting" >&2
    sleep 5
  done
}

echo "setup: installing ${missing[*]}"
apt_get update
apt_get install -y "${missing[@]}"
