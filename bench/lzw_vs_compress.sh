#!/usr/bin/env bash
# Our LZW codec against the classic compress and uncompress of ncompress
# (compress -b14 and compress -d: Debian's /usr/bin/uncompress is gzip's
# script) on the same data, in one run: first the codecs alone in one process
# (ours against ncompress's compress42.c, which the build fetches as
# Debian's source package and compiles as Debian does: bench/build_ncompress.sh),
# then the archive tool as whole processes beside them (kelmodat pack --lzw
# against compress -b14, kelmodat cat of the compressed member against
# compress -d), with wall and cpu times and each process's peak memory:
#
#   bench/lzw_vs_compress.sh [BUILD_DIR] [-- lzw_bench options]
#
# BUILD_DIR defaults to build-bench next to this repository's sources (a
# release build is made there, with the sample issue when it can be built;
# lzw_bench --tree DIR takes the members from another tree). Data: text (the
# project's own sources), 52 MB of the machine's manual pages, the sample
# issue's members, random bytes. Prints MB/s of the uncompressed bytes for
# each side and the ratios round by round (min, median, max), then the
# processes' times, speed ratios and peaks per set, and the peaks once more on
# a file three times as large. Needs the ncompress package, and Debian's
# archive reachable for the source (without it the peer in process is
# compress as a child process, and the bench says so).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-bench
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build=$1
  shift
fi
[ "${1:-}" = "--" ] && shift
command -v compress >/dev/null || { echo "lzw_vs_compress: compress not found (apt-get install ncompress)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake -S "$here" -B "$build" -DKELMO_NCOMPRESS_PEER=ON >/dev/null
if ! cmake --build "$build" --target lzw_bench kelmodat >/dev/null; then
  echo "(ncompress's source could not be built: the peer runs as a child process)"
  cmake -S "$here" -B "$build" -DKELMO_NCOMPRESS_PEER=OFF >/dev/null
  cmake --build "$build" --target lzw_bench kelmodat >/dev/null
fi
# The sample issue's members, when the magazine can be built there.
cmake --build "$build" --target magazine >/dev/null 2>&1 || echo "(the sample issue could not be built in $build)"
exec "$build/bench/lzw_bench" --kelmodat "$build/tools/kelmodat/kelmodat" "$@"
