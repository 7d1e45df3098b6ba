#!/usr/bin/env bash
# Builds one fuzz target and runs it for a while:
#
#   fuzz/run.sh TARGET SECONDS [libFuzzer options...]
#
# The build directory is build-fuzz beside the sources (shared by every
# target; KELMO_FUZZ_BUILD overrides it), configured with clang-14 and
# -DKELMO_FUZZ=ON the first time. Only TARGET is built. The corpus lives in
# BUILD/fuzz/corpus/TARGET and is seeded by fuzz/seeds.sh when empty; crashes
# are written to BUILD/fuzz/findings/TARGET/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]}
seconds=${2:?usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]}
shift 2
build=${KELMO_FUZZ_BUILD:-$here/build-fuzz}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DKELMO_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
cmake --build "$build" --target "$target"
corpus=$build/fuzz/corpus/$target
findings=$build/fuzz/findings/$target
mkdir -p "$corpus" "$findings"
if [ -z "$(ls -A "$corpus")" ] && [ -x "$here/fuzz/seeds.sh" ]; then
  if cmake --build "$build" --target kelmodat >/dev/null 2>&1; then
    "$here/fuzz/seeds.sh" "$build/tools/kelmodat/kelmodat" "$target" "$corpus" || true
  fi
fi
exec "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@"
