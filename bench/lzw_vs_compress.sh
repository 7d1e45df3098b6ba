#!/usr/bin/env bash
# Our LZW codec against the classic compress/uncompress (ncompress, -b14) on
# the same data, in one run:
#
#   bench/lzw_vs_compress.sh [BUILD_DIR] [-- lzw_bench options]
#
# BUILD_DIR defaults to build-bench next to this repository's sources (a
# release build is made there). Data: text (the project's own sources), the
# sample issue's members when the build has made them, random bytes: at least
# 32 MB in all. Prints MB/s of the uncompressed bytes for each side and ours as
# a ratio to theirs. Needs the ncompress package.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
command -v compress >/dev/null || { echo "lzw_vs_compress: compress not found (apt-get install ncompress)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target lzw_bench >/dev/null
exec "$build/bench/lzw_bench" "$@"
