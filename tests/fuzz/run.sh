#!/usr/bin/env bash
# Builds the fuzz targets with clang, makes a target's seed corpus with the
# product's own code and runs that target for a bounded time. Exits non-zero on
# a crash, a sanitizer report, a timeout or a failed check in the target; the
# input that did it is kept in <build>/artifacts-<target>.
#   tests/fuzz/run.sh <build folder> [seconds, default 60] [presets|update_list]
# presets: host state and preset files; update_list: the signed update list.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run.sh <build folder> [seconds] [presets|update_list]}"
seconds="${2:-60}"
target="${3:-presets}"
jobs="${CORVELLE_FUZZ_JOBS:-4}"
# A fixed seed keeps the suite repeatable; set CORVELLE_FUZZ_SEED=0 for a fresh one.
seed="${CORVELLE_FUZZ_SEED:-1}"

case "$target" in
  presets)
    program=corvelle_fuzz_presets; seeder=corvelle_fuzz_seeds
    dict="$here/presets.dict"; max_len=16384 ;;
  update_list)
    program=corvelle_fuzz_update_list; seeder=corvelle_fuzz_list_seeds
    dict="$here/update_list.dict"; max_len=8192 ;;
  *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac

export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}time_macros"
# The framework's modules compile the same in any build folder: let ccache reuse
# them across folders and clones.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

cmake -S "$here/clang" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$jobs" --target "$program" "$seeder"

seeds="$build/seeds-$target" corpus="$build/corpus-$target" artifacts="$build/artifacts-$target"
rm -rf "$seeds" "$corpus" "$artifacts"
mkdir -p "$seeds" "$corpus" "$artifacts"

ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" "$build/$seeder" "$seeds"
echo "fuzz $target: $(ls "$seeds" | wc -l) seeds, running for ${seconds}s"

"$build/$program" \
  -seed="$seed" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len="$max_len" \
  -dict="$dict" -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "$corpus" "$seeds"
