#!/usr/bin/env bash
# Builds the fuzz target over host state and preset files with clang, makes
# its seed corpus with the processor itself and runs it for a bounded time.
# Exits non-zero on a crash, a sanitizer report, a timeout or a failed check
# in the target; the input that did it is kept in <build>/artifacts.
#   tests/fuzz/run.sh <build folder> [seconds, default 60]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run.sh <build folder> [seconds]}"
seconds="${2:-60}"
jobs="${CORVELLE_FUZZ_JOBS:-4}"
# A fixed seed keeps the suite repeatable; set CORVELLE_FUZZ_SEED=0 for a fresh one.
seed="${CORVELLE_FUZZ_SEED:-1}"

export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}time_macros"
# The framework's modules compile the same in any build folder: let ccache reuse
# them across folders and clones.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

cmake -S "$here/clang" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$jobs"

rm -rf "$build/seeds" "$build/corpus" "$build/artifacts"
mkdir -p "$build/seeds" "$build/corpus" "$build/artifacts"

ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" "$build/corvelle_fuzz_seeds" "$build/seeds"
echo "fuzz: $(ls "$build/seeds" | wc -l) seeds, running for ${seconds}s"

"$build/corvelle_fuzz_presets" \
  -seed="$seed" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=16384 \
  -dict="$here/presets.dict" -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
  "$build/corpus" "$build/seeds"
