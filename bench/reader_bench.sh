#!/usr/bin/env bash
# The reader's figures against their goals, in one run, on the sample issue:
#
#   bench/reader_bench.sh [BUILD_DIR] [--soak EVENTS HOURS]
#
# 1. Start-up to the main menu's first frame, each a fresh process from its
#    exec, with and without music, beside a fresh process that only decodes
#    what start-up reads; the page latency through the headless platform
#    (bench/reader_bench.cpp); and the whole process started and ended at
#    once beside them.
# 2. Peak resident size of a headless run through every section with the
#    music written to a WAV, and the largest parts of it (from /proc).
# 3. The long soak: a seeded random script (bench/soak_events.h) of 100,000
#    events over 10 virtual hours by default, in one run; its status, real
#    time, and its peak resident size and heap in use after its first minute
#    against the same at its end (noted by the script on the main menu).
#
# BUILD_DIR defaults to build-bench next to the sources (a release build is
# made there). The idle and pointer costs in a real window are measured by
# bench/reader_idle.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-bench
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build=$1
  shift
fi
events=100000
hours=10
if [ "${1:-}" = "--soak" ]; then
  events=$2
  hours=$3
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target kelmo reader_bench soak_script magazine >/dev/null
build=$(cd "$build" && pwd)
issue=$build/magazine/issue
[ -f "$issue/kelmo.dat" ] || { echo "reader_bench: no sample issue in $issue" >&2; exit 1; }
work=$(mktemp -d /tmp/kelmo-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$issue"/kelmo.dat "$issue"/kelmo#1.it "$issue"/kelmo#2.it "$work"/
cd "$work"

echo "== start-up and page latency =="
"$build/bench/reader_bench" "$issue" 15
: > empty.txt
times=()
for _ in $(seq 15); do
  start=$(date +%s%N)
  KELMO_PLATFORM=headless KELMO_SCRIPT=empty.txt "$build/kelmo" /nosound >/dev/null
  times+=($((($(date +%s%N) - start) / 1000)))
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "whole process, started and ended at once, /nosound: median %.2f ms\n", t[int((NR + 1) / 2)] / 1000 }'

# A run with its peak resident size and the largest parts at that peak:
# smaps is read every 20 ms and the fullest reading kept.
peak_run() {
  local script=$1 out=$2
  shift 2
  env KELMO_PLATFORM=headless KELMO_SCRIPT="$script" "$@" "$build/kelmo" >"$out" 2>&1 &
  local pid=$! best=0
  while kill -0 $pid 2>/dev/null; do
    if total=$(awk '/^Rss:/ { t += $2 } END { print t + 0 }' /proc/$pid/smaps 2>/dev/null) && [ "$total" -gt "$best" ]; then
      best=$total
      awk '/^[0-9a-f]+-/ { name = $6 == "" ? "[anonymous]" : $6 } /^Rss:/ { rss[name] += $2 }
           END { for (n in rss) print rss[n], n }' /proc/$pid/smaps 2>/dev/null | sort -rn | head -6 >parts.txt || true
    fi
    sleep 0.02
  done
  wait $pid
}

echo "== peak memory, headless, every section, music to a WAV =="
{
  echo "wait 500"
  for s in 0 1 2 3; do
    echo "move 729 $((240 + 30 * s))"; echo "click left"; echo "wait 300"
    echo "move 24 50"; echo "click left"; echo "wait 300"
    echo "key pgdn"; echo "key down"; echo "wait 300"
    echo "move 700 18"; echo "click left"; echo "wait 300"
    echo "key n"; echo "wait 300"; echo "key k"; echo "wait 100"
    echo "key $((s % 2 + 1))"; echo "wait 300"
    echo "click right"; echo "wait 200"
  done
} > tour.txt
peak_run tour.txt tour.out env KELMO_AUDIO_OUT=m.wav
tail -1 tour.out | grep -q "Thank you for reading Kelmo" || { echo "the tour did not end normally:"; cat tour.out; }
/usr/bin/time -f "%M" -o tour.peak env KELMO_PLATFORM=headless KELMO_SCRIPT=tour.txt KELMO_AUDIO_OUT=m.wav "$build/kelmo" >/dev/null
echo "peak resident size: $(awk '{ printf "%.1f MiB", $1 / 1024 }' tour.peak) (goal 30 MB); music written: $(($(stat -c %s m.wav) / 176400)) s"
echo "largest parts at the peak (KiB):"
sed 's/^/  /' parts.txt

echo "== soak: $events events over $hours virtual hours =="
ms=$((hours * 3600 * 1000))
# One run, its memory noted on the main menu after the first virtual minute
# and at the end (heap in use, peak resident size so far).
"$build/bench/soak_script" 20261220 "$events" "$ms" --noted 60000 "$work/memory.txt" > soak.txt
set +e
/usr/bin/time -f "%M %e" -o soak.peak env KELMO_PLATFORM=headless KELMO_SCRIPT=soak.txt "$build/kelmo" >soak.out 2>&1
status=$?
set -e
read -r soakKb soakSeconds < soak.peak
echo "status $status, $(tail -c 40 soak.out | tr -d '\n' | sed 's/^.*\(Thank.*\)$/\1/'), $soakSeconds s real, peak resident $soakKb KiB"
if [ "$(wc -l < memory.txt)" -eq 2 ]; then
  read -r _ heap1 _ peak1 < <(sed -n 1p memory.txt)
  read -r _ heap2 _ peak2 < <(sed -n 2p memory.txt)
  echo "peak after the first minute: $peak1 KiB; at the end: $peak2 KiB; growth $((peak2 - peak1)) KiB (goal at most 1024)"
  echo "heap in use after the first minute: $heap1 bytes; at the end: $heap2 bytes; growth $((heap2 - heap1)) bytes"
else
  echo "the soak did not note its memory twice"
fi
