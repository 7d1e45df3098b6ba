#!/usr/bin/env bash
# kelmo --preview against its goal: from a save to the frame that shows it,
# at most 200 ms for a page of the sample's size.
#
#   bench/preview_bench.sh [BUILD_DIR] [ROUNDS]
#
# The sample issue's tree is copied as a source folder and previewed headless
# at 800x600 with the articles section open. Each round the bench saves the
# section's first page with one more sentence, takes the time, and lets the
# script go on (await); the script's next snapshot is written once the
# reader has built the issue again and drawn the page, and its modification
# time is the frame's. The await's own polling (10 ms) is part of the figure.
# BUILD_DIR defaults to build-bench next to the sources (a release build).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
rounds=${2:-10}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target kelmo kelmodat magazine >/dev/null
build=$(cd "$build" && pwd)
work=$(mktemp -d /tmp/kelmo-preview-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$build/magazine/tree" "$work/src"
page="$work/src/ARTICLES/article.#00"
{
  echo "wait 1000"
  echo "move 734 240"
  echo "click left"
  echo "wait 300"
  echo "snap $work/start.png"
  for i in $(seq "$rounds"); do
    echo "await $work/go$i"
    echo "wait 1"
    echo "snap $work/frame$i.png"
  done
} > "$work/script.txt"
KELMO_PLATFORM=headless KELMO_SCRIPT="$work/script.txt" HOME="$work" \
  "$build/kelmo" --preview "$work/src" /800 /nosound > "$work/out.txt" 2>&1 &
reader=$!
appear() { for _ in $(seq 6000); do [ -e "$1" ] && return 0; sleep 0.01; done; return 1; }
appear "$work/start.png" || { echo "preview_bench: the reader did not start" >&2; cat "$work/out.txt" >&2; exit 1; }
times=()
for i in $(seq "$rounds"); do
  printf '<p>Saved again, round %d.</p>\n' "$i" >> "$page"
  saved=$(date +%s.%N)
  touch "$work/go$i"
  appear "$work/frame$i.png" || { echo "preview_bench: no frame after save $i" >&2; exit 1; }
  shown=$(stat -c %.9Y "$work/frame$i.png")
  times+=("$(awk -v a="$saved" -v b="$shown" 'BEGIN { print (b - a) * 1000 }')")
done
wait "$reader"
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
worst=$(echo "$sorted" | tail -1)
printf 'preview: save to frame over %d saves of %s (%d bytes): median %.0f ms, worst %.0f ms (goal 200 ms)\n' \
  "$rounds" "ARTICLES\\article.#00" "$(stat -c %s "$page")" "$median" "$worst"
