#!/usr/bin/env bash
# kelmodat on archives of 10, 1,000 and 100,000 small files against tar and
# compress on the same files, in one run, interleaved round by round:
#
#   bench/kelmodat_scale.sh [BUILD_DIR] [ROUNDS]
#
#   list      kelmodat list ARCHIVE            against  tar -tf TAR
#   cat       kelmodat cat ARCHIVE LAST        against  tar -xOf TAR LAST
#   pack      kelmodat pack TREE -o ARCHIVE    against  tar -cf TAR -C TREE . && compress -b14 TAR
#
# Sync policy: each side's final file is flushed to the disk once. kelmodat
# pack does it itself (fsync before the rename); for the peer it is
# `sync FILE` on the .Z that compress leaves. Outputs of list and cat go to
# /dev/null. Prints each ratio (kelmodat / peer) with min, median and max over
# the rounds, the goals (list and cat at most 2x, pack of 100,000 at most
# 1.5x) and whether the median meets them, and the peak memory of kelmodat
# list per member. BUILD_DIR defaults to build-bench next to the sources (a
# release build is made there). Needs ncompress and GNU tar.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
rounds=${2:-5}
command -v compress >/dev/null || { echo "kelmodat_scale: compress not found (apt-get install ncompress)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target kelmodat >/dev/null
kelmodat=$build/tools/kelmodat/kelmodat
work=$(mktemp -d "${TMPDIR:-/tmp}/kelmodat_scale.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Seconds a command takes, wall clock.
timed() {
  local from to
  from=$(date +%s%N)
  "$@" >/dev/null
  to=$(date +%s%N)
  echo "$(( (to - from) / 1000 ))" | awk '{ printf "%.6f\n", $1 / 1e6 }'
}
# min median max of the numbers on standard input.
stats() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.3f\n", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", a / b }'; }

peerPack() { # tree tar
  rm -f "$2" "$2.Z"
  tar -cf "$2" -C "$1" . && compress -b14 "$2" && sync "$2.Z"
}

printf '%-9s %8s  %-26s %-26s %-26s %s\n' command members "kelmodat s (min med max)" "peer s (min med max)" \
  "ratio (min med max)" "goal"
for n in 10 1000 100000; do
  tree=$work/tree$n
  folders=$(( n < 100 ? 1 : 100 ))
  for ((d = 0; d < folders; d++)); do mkdir -p "$(printf '%s/D%03d' "$tree" "$d")"; done
  awk -v n="$n" -v dir="$tree" -v folders="$folders" 'BEGIN {
    for (i = 0; i < n; i++) {
      f = sprintf("%s/D%03d/F%06d.HTM", dir, i % folders, i)
      printf "<html><title>Page %d</title><p>The text of small page %d of the issue.</p></html>\n", i, i > f
      close(f)
    }
  }'
  archive=$work/kelmo$n.dat
  tarfile=$work/tree$n.tar
  "$kelmodat" pack "$tree" -o "$archive" >/dev/null
  tar --sort=name -cf "$tarfile" -C "$tree" .
  last=$("$kelmodat" list "$archive" | tail -n 2 | head -n 1 | awk '{ print $1 }')
  lastTar=./$(echo "$last" | tr '\\' '/')
  for what in list cat pack; do
    : >"$work/ours" ; : >"$work/theirs" ; : >"$work/ratios"
    for ((r = 0; r < rounds; r++)); do
      case $what in
        list) a=$(timed "$kelmodat" list "$archive"); b=$(timed tar -tf "$tarfile") ;;
        cat) a=$(timed "$kelmodat" cat "$archive" "$last"); b=$(timed tar -xOf "$tarfile" "$lastTar") ;;
        pack) a=$(timed "$kelmodat" pack "$tree" -o "$work/packed.dat"); b=$(timed peerPack "$tree" "$work/peer.tar") ;;
      esac
      echo "$a" >>"$work/ours"; echo "$b" >>"$work/theirs"; ratio "$a" "$b" >>"$work/ratios"
    done
    read -r rmin rmed rmax < <(stats <"$work/ratios")
    goal=""
    case $what in
      list | cat) goal=$(awk -v m="$rmed" 'BEGIN { print (m <= 2 ? "<= 2x: met" : "<= 2x: NOT met") }') ;;
      pack) [ "$n" = 100000 ] && goal=$(awk -v m="$rmed" 'BEGIN { print (m <= 1.5 ? "<= 1.5x: met" : "<= 1.5x: NOT met") }') ;;
    esac
    printf '%-9s %8d  %-26s %-26s %-26s %s\n' "$what" "$n" "$(stats <"$work/ours")" "$(stats <"$work/theirs")" \
      "$rmin $rmed $rmax" "$goal"
  done
  # Peak memory of list: what the index holds per member, with the names.
  peak=$( { /usr/bin/time -f '%M' "$kelmodat" list "$archive" >/dev/null; } 2>&1 | tail -n 1)
  base=$( { /usr/bin/time -f '%M' "$kelmodat" list "$work/kelmo10.dat" >/dev/null; } 2>&1 | tail -n 1)
  names=$("$kelmodat" list "$archive" | sed '$d' | awk '{ s += length($1) + 1 } END { print s }')
  if [ "$n" = 100000 ]; then
    awk -v p="$peak" -v b="$base" -v n="$n" -v names="$names" 'BEGIN {
      per = (p - b) * 1024 / n; beyond = per - names / n
      printf "list peak memory: %d KiB, %.1f bytes a member above the 10-member archive, %.1f beyond the names: <= 64: %s\n",
        p, per, beyond, beyond <= 64 ? "met" : "NOT met"
    }'
  fi
done
