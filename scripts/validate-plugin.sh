#!/usr/bin/env bash
# Host validation of the built VST3 bundle: Steinberg's validator and pluginval
# at strictness 10 with its editor tests on a virtual display. Fails on any
# failure; skips, saying why, when the prebuilt tools are not beside the
# repository (../shared/tools/bin, or CORVELLE_TOOLS_DIR).
#   scripts/validate-plugin.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/tests}"
tools="${CORVELLE_TOOLS_DIR:-../shared/tools/bin}"
bundle="$build/GrovaneCorvelle_artefacts/Release/VST3/Grovane Corvelle Effect.vst3"

if [ ! -x "$tools/validator" ] || [ ! -x "$tools/pluginval" ]; then
  echo "host validation SKIPPED: no validator and pluginval in $tools (they come prebuilt beside the repository; set CORVELLE_TOOLS_DIR to use another folder)"
  exit 0
fi
if [ ! -d "$bundle" ]; then
  echo "host validation FAILED: no bundle at $bundle"
  exit 1
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "host validation FAILED: xvfb-run is missing (scripts/setup.sh installs it)"
  exit 1
fi

log="$build/validation"
mkdir -p "$log"
# The plug-in remembers its window size per user: keep the runs off the real home.
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT

echo "host validation: validator -e"
if ! "$tools/validator" -e "$bundle" >"$log/validator.txt" 2>&1; then
  tail -n 40 "$log/validator.txt"
  echo "host validation FAILED: validator (full output in $log/validator.txt)"
  exit 1
fi
grep -E "Result|passed|failed" "$log/validator.txt" | tail -n 3 || true

echo "host validation: pluginval --strictness-level 10 with its editor tests"
if ! xvfb-run -a "$tools/pluginval" --strictness-level 10 --timeout-ms 120000 \
  --vst3validator "$tools/validator" --validate "$bundle" >"$log/pluginval.txt" 2>&1; then
  tail -n 40 "$log/pluginval.txt"
  echo "host validation FAILED: pluginval (full output in $log/pluginval.txt)"
  exit 1
fi
tail -n 2 "$log/pluginval.txt"
echo "host validation passed"
