#!/usr/bin/env bash
# Fails with the list of our C++ sources whose layout drifts from .clang-format.
# Generated sources keep the layout their generator writes.
set -euo pipefail
cd "$(dirname "$0")/.."

generated='^engine/VoicingTables\.cpp$'

mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v -E "$generated" || true)

drifted=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    drifted+=("$f")
  fi
done

if [ ${#drifted[@]} -gt 0 ]; then
  echo "format: these files differ from .clang-format (run: clang-format -i FILE):" >&2
  printf '  %s\n' "${drifted[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} sources follow .clang-format"
