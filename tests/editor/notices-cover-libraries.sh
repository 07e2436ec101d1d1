#!/usr/bin/env bash
# Every shared library the built plug-in needs, apart from the C and C++
# runtime, has its entry in the licence notices the window shows, and every
# library file the notices name is one the plug-in needs.
#   notices-cover-libraries.sh <plug-in .so> <THIRD-PARTY-NOTICES.txt>
set -euo pipefail
plugin="$1"
notices="$2"

listed="$(sed -n 's/^Library file: //p' "$notices" | tr ',' '\n' | sed 's/^ *//')"
missing=0
while read -r lib; do
  case "$lib" in
    libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.* | ld-linux*.so.* | libpthread.so.* | libdl.so.* | librt.so.*) continue ;;
  esac
  if grep -qxF "$lib" <<<"$listed"; then
    echo "listed: $lib"
  else
    echo "NOT LISTED in the notices: $lib (add it to tools/notices/make-notices.sh and run it)"
    missing=1
  fi
done < <(readelf -d "$plugin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
needed="$(readelf -d "$plugin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
while read -r lib; do
  [ -z "$lib" ] || [ "$lib" = "compiled into the plug-in" ] && continue
  if ! grep -qxF "$lib" <<<"$needed"; then
    echo "LISTED but not linked: $lib (drop it from tools/notices/make-notices.sh and run it)"
    missing=1
  fi
done <<<"$listed"
exit "$missing"
