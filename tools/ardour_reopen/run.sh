#!/usr/bin/env bash
# Saves and reopens a session in Ardour 7's headless Lua session tool (Debian's
# `ardour` package, not part of the build) with the VST3 bundle installed in
# ~/.vst3: a factory program chosen, TUNE changed, the session reopened. Ardour's
# settings and caches go to a scratch folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"

# The dummy audio backend is hidden unless the settings show it.
mkdir -p "$XDG_CONFIG_HOME/ardour7"
cat > "$XDG_CONFIG_HOME/ardour7/config" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML

LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/Grovane Corvelle Effect.vst3"

session="$scratch/session"
ardour7-lua "$here/save.lua" "$session" 2>&1 | grep -E "Error" || true
ardour7-lua "$here/reopen.lua" "$session" 2>&1 | grep -E "TUNE|Error" || true
python3 "$here/plugin_values.py" "$session/reopen.ardour" "$session/reopened.ardour" "$session/other.ardour"
