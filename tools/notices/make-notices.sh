#!/usr/bin/env bash
# Writes resources/notices/THIRD-PARTY-NOTICES.txt, the licence notices the
# plug-in shows: for every component it ships or links, its name, version,
# library file and the copyright and licence statement as the Debian package
# that provides it carries it, then the full texts those statements refer to.
# Run it again when a library is added to or dropped from the plug-in.
#
#   tools/notices/make-notices.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

out=resources/notices/THIRD-PARTY-NOTICES.txt
doc=/usr/share/doc
licences=/usr/share/common-licenses
vst3=/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK/LICENSE.txt

version() { [ "$1" = - ] && return; dpkg-query -W -f='${Version}' "$1" | sed -e 's/^[0-9]*://' -e 's/[-+~].*$//' -e 's/\.dfsg$//'; }
title() { local v; v="$(version "$2")"; printf '%s%s' "$1" "${v:+ $v}"; }
rule() { printf '%s\n' "================================================================================"; }

sdk="$(dirname "$vst3")/pluginterfaces/vst/vsttypes.h"
sdkVersion="$(sed -n 's/^#define kVstVersionString[^"]*"VST \([0-9.]*\)".*/\1/p' "$sdk")"

# name | Debian package of the licence statement | library file(s) | what it does here
components=(
  "JUCE|juce-modules-source|compiled into the plug-in|the plug-in framework: windows, graphics, audio, the VST3 wrapper"
  "Steinberg VST 3 SDK $sdkVersion (the copy inside JUCE)|-|compiled into the plug-in|the VST3 plug-in interface"
  "libcurl|libcurl4|libcurl.so.4|the HTTPS connection of the update check"
  "libsodium|libsodium23|libsodium.so.23|the signature check of the update list"
  "FreeType|libfreetype6|libfreetype.so.6|glyph outlines of the fonts"
  "libpng|libpng16-16|libpng16.so.16|PNG images"
  "libjpeg-turbo|libjpeg62-turbo|libjpeg.so.62|JPEG images"
  "zlib|zlib1g|libz.so.1|compression"
  "FLAC|libflac12|libFLAC.so.12|FLAC audio files"
  "Vorbis|libvorbis0a|libvorbis.so.0, libvorbisenc.so.2, libvorbisfile.so.3|Ogg Vorbis audio files"
  "Ogg|libogg0|libogg.so.0|the Ogg container"
)

{
  echo "THIRD-PARTY NOTICES"
  echo
  echo "Grovane Corvelle Effect by Brennmark is built with the software and the font"
  echo "below. Each entry names the component, its version, how the plug-in carries"
  echo "it and its copyright and licence statement; the full texts of the licences"
  echo "these statements refer to by name (the GNU General Public License version 3,"
  echo "the SIL Open Font License 1.1, CC0 1.0) follow at the end."
  echo
  echo "Contents"
  n=1
  for c in "${components[@]}"; do
    IFS='|' read -r name package files role <<<"$c"
    printf '  %2d. %s\n' "$n" "$(title "$name" "$package")"
    n=$((n + 1))
  done
  printf '  %2d. DM Sans (font)\n' "$n"
  echo "      Licence texts: GNU General Public License version 3; SIL Open Font"
  echo "      License 1.1; CC0 1.0 Universal"
  echo

  n=1
  for c in "${components[@]}"; do
    IFS='|' read -r name package files role <<<"$c"
    rule
    echo "$n. $(title "$name" "$package")"
    echo "Used for: $role"
    echo "Library file: $files"
    rule
    echo
    if [ "$n" -eq 2 ]; then
      cat "$vst3"
      echo
      echo "This plug-in uses the SDK under the GNU General Public License version 3"
      echo "(text at the end); the files of its folder base/ are under the BSD-3-clause"
      echo "licence quoted in the JUCE entry above."
    else
      cat "$doc/$package/copyright"
    fi
    echo
    n=$((n + 1))
  done

  rule
  echo "$n. DM Sans (font), embedded as DMSans-Regular.ttf and DMSans-Bold.ttf"
  echo "Used for: every text of the window"
  rule
  echo
  # As the fonts' own copyright entry reads.
  echo "Copyright 2014 The DM Sans Project Authors (https://github.com/googlefonts/dm-fonts)"
  echo
  echo "This Font Software is licensed under the SIL Open Font License, Version 1.1"
  echo "(text at the end)."
  echo

  rule
  echo "GNU GENERAL PUBLIC LICENSE, Version 3"
  rule
  echo
  cat "$licences/GPL-3"
  echo
  rule
  echo "SIL OPEN FONT LICENSE, Version 1.1"
  rule
  echo
  cat tools/notices/OFL-1.1.txt
  echo
  rule
  echo "CC0 1.0 UNIVERSAL"
  rule
  echo
  cat "$licences/CC0-1.0"
} | tr -d '\r' >"$out"

echo "wrote $out ($(wc -c <"$out") bytes)"
