#!/usr/bin/env bash
# What the reader costs in a real window, against the least such a window
# can cost: on a private Xvfb, with the sample issue and the clock ticking,
# the share of one core the reader takes idle on the main menu, idle on a
# section page (the articles' contents, the longest page the menu opens), and
# while the mouse moves 50 times a second over the page (the rate is
# measured and printed); then its peak resident size. Each is measured with
# /nosound and with the music mixed (SDL's disk audio driver writing to
# /dev/null plays in real time), and beside each the floor: idle_floor, a
# bare SDL window of the same size that draws a pointer and changes a box
# once a second, with the same module through the same mixer settings in
# the music rows. Goals: idle at most 1.5x the floor, moving at most 2x.
# All from /proc: the time the scheduler counts for every thread of the
# process and of any child of it, in nanoseconds.
#
#   bench/reader_idle.sh [BUILD_DIR] [SECONDS [ROUNDS]]
#
# BUILD_DIR defaults to build-bench next to the sources (a release build is
# made there); SECONDS (default 60) is the length of each idle phase, the
# motion phase takes a third of it. The phases run for each size of the
# window on a 1920 x 1200 screen: the mode's own (1:1), twice the mode
# (1600 x 1200) and the whole screen (1920 x 1200, twice the mode on black,
# as full screen shows it), each row against the floor in a window of the
# same size. ROUNDS (default 3) rounds of each row, floor and reader taking
# turns; a line per round, then each ratio's min, median and max, the goals
# judged on the median. KELMO_IDLE_WINDOWS (say "screen") and
# KELMO_IDLE_SOUNDS (say "nosound") keep only some of the rows. Needs Xvfb
# and xdotool.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-bench
if [ $# -gt 0 ] && [ "${1#[0-9]}" = "$1" ]; then
  build=$1
  shift
fi
seconds=${1:-60}
rounds=${2:-3}
mkdir -p "$build"
build=$(cd "$build" && pwd)
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "reader_idle: $tool not found" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target kelmo magazine idle_floor >/dev/null
issue=$build/magazine/issue
[ -f "$issue/kelmo.dat" ] || { echo "reader_idle: no sample issue in $issue" >&2; exit 1; }

work=$(mktemp -d /tmp/kelmo-idle-XXXXXX)
xvfb=
reader=
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$issue"/kelmo.dat "$issue"/kelmo#1.it "$issue"/kelmo#2.it "$work"/

# A display number nobody uses.
display=
for n in $(seq 90 140); do
  if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "reader_idle: no free display" >&2; exit 1; }
Xvfb :$display -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Nanoseconds run by the process's threads and those of its children, from
# the scheduler's own count (/proc/PID/task/TID/schedstat), which is not
# rounded to clock ticks as the times of /proc/PID/stat are.
cpu_ns() {
  local pid
  for pid in "$1" $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    cat /proc/"$pid"/task/*/schedstat 2>/dev/null || true
  done | awk '{ t += $1 } END { printf "%.0f", t }'
}
# The share of one core over a phase of $2 seconds, in percent, to four
# places: an idle window takes about a hundredth of a percent, and the
# ratios are taken from these figures.
measure() {
  local before after from to
  before=$(cpu_ns "$1")
  from=$(date +%s%N)
  sleep "$2"
  to=$(date +%s%N)
  after=$(cpu_ns "$1")
  awk -v t=$((after - before)) -v ns=$((to - from)) 'BEGIN { printf "%.4f", 100 * t / ns }'
}
# Moves the pointer 50 times a second for $1 seconds, over the page, from
# one xdotool process; prints the moves made a second, measured.
move_mouse() {
  local count=$(($1 * 50)) args=() i from to
  for ((i = 0; i < count; i++)); do
    args+=(mousemove $((wx + ox + n * (300 + (i % 10) * 20))) $((wy + oy + n * (250 + (i / 10 % 2) * 40))) sleep 0.0195)
  done
  from=$(date +%s%N)
  xdotool "${args[@]}" 2>/dev/null
  to=$(date +%s%N)
  awk -v c="$count" -v ns=$((to - from)) 'BEGIN { printf "%.1f", c / (ns / 1e9) }'
}
# The share of one core while the pointer moves for $2 seconds; the rate
# measured goes to $work/rate.
measure_moving() {
  local before after from to
  before=$(cpu_ns "$1")
  from=$(date +%s%N)
  move_mouse "$2" >"$work/rate"
  to=$(date +%s%N)
  after=$(cpu_ns "$1")
  awk -v t=$((after - before)) -v ns=$((to - from)) 'BEGIN { printf "%.4f", 100 * t / ns }'
}
# Waits for a window named $1; sets wid, wx, wy (resized to $size first).
find_window() {
  wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "reader_idle: no window $1" >&2; exit 1; }
  if [ -n "$size" ]; then
    xdotool windowmove "$wid" 0 0
    xdotool windowsize "$wid" $size
  fi
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  wx=$X
  wy=$Y
}

motion_seconds=$((seconds / 3 > 5 ? seconds / 3 : 5))
printf '%-7s %-8s %5s %9s %9s %9s %11s %9s %9s %7s  %s\n' window sound round "menu %" "page %" "moving %" "moves/s" \
  "floor %" "floor mv%" "peak MiB" "menu/floor page/floor moving/floor"
verdicts=
# min, median and max of the numbers on standard input, one a line.
spread() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%.2f %.2f %.2f", v[1], v[int((NR + 1) / 2)], v[NR] }'
}
for presenter in ${KELMO_IDLE_WINDOWS:-1:1 2x screen}; do
  case $presenter in
    1:1) size= n=1 ox=0 oy=0 ;;
    2x) size="1600 1200" n=2 ox=0 oy=0 ;;
    screen) size="1920 1200" n=2 ox=160 oy=0 ;;
  esac
  for sound in ${KELMO_IDLE_SOUNDS:-nosound music}; do
    menu_ratios=() page_ratios=() moving_ratios=()
    for round in $(seq "$rounds"); do
      # The floor first: idle, then moving.
      if [ $sound = music ]; then
        floor_args=("$work/kelmo#1.it")
      else
        floor_args=()
      fi
      (exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$build/bench/idle_floor" "${floor_args[@]}" >/dev/null 2>&1) &
      reader=$!
      find_window '^Kelmo floor$'
      xdotool mousemove $((wx + ox + n * 100)) $((wy + oy + n * 100))
      sleep 1
      floor_idle=$(measure $reader "$seconds")
      floor_moving=$(measure_moving $reader "$motion_seconds")
      floor_rate=$(cat "$work/rate")
      kill $reader
      wait $reader 2>/dev/null || true
      reader=

      if [ $sound = nosound ]; then
        reader_args=(/nosound)
      else
        reader_args=()
      fi
      (cd "$work" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$build/kelmo" "${reader_args[@]}" >/dev/null 2>&1) &
      reader=$!
      find_window '^Kelmo$'
      sleep 3
      # The pointer off the menu, then the menu idle.
      xdotool mousemove $((wx + ox + n * 100)) $((wy + oy + n * 100))
      sleep 1
      menu=$(measure $reader "$seconds")
      # The articles section.
      xdotool mousemove $((wx + ox + n * 729)) $((wy + oy + n * 270)) click 1
      sleep 2
      xdotool mousemove $((wx + ox + n * 300)) $((wy + oy + n * 300))
      sleep 1
      page=$(measure $reader "$seconds")
      moving=$(measure_moving $reader "$motion_seconds")
      rate=$(cat "$work/rate")
      peak=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' /proc/$reader/status)
      kill $reader
      wait $reader 2>/dev/null || true
      reader=
      # Both sides are held to at least a microsecond a second, so that
      # nothing against nothing reads as 1x.
      ratios=$(awk -v m="$menu" -v p="$page" -v v="$moving" -v f="$floor_idle" -v g="$floor_moving" 'BEGIN {
        t = 0.0001
        m = m > t ? m : t; p = p > t ? p : t; f = f > t ? f : t; v = v > t ? v : t; g = g > t ? g : t
        printf "%.2f %.2f %.2f", m / f, p / f, v / g }')
      printf '%-7s %-8s %5s %9s %9s %9s %11s %9s %9s %7s  %s\n' $presenter $sound "$round" "$menu" "$page" "$moving" \
        "$rate/$floor_rate" "$floor_idle" "$floor_moving" "$peak" "$ratios"
      read -r m p v <<<"$ratios"
      menu_ratios+=("$m")
      page_ratios+=("$p")
      moving_ratios+=("$v")
    done
    read -r m0 m1 m2 <<<"$(printf '%s\n' "${menu_ratios[@]}" | spread)"
    read -r p0 p1 p2 <<<"$(printf '%s\n' "${page_ratios[@]}" | spread)"
    read -r v0 v1 v2 <<<"$(printf '%s\n' "${moving_ratios[@]}" | spread)"
    verdicts+=$(awk -v w=$presenter -v s=$sound -v m0=$m0 -v m1=$m1 -v m2=$m2 -v p0=$p0 -v p1=$p1 -v p2=$p2 \
      -v v0=$v0 -v v1=$v1 -v v2=$v2 'BEGIN {
      printf "  %-6s %-7s menu %.2f/%.2f/%.2fx the floor (goal 1.5x) %s, page %.2f/%.2f/%.2fx %s, moving %.2f/%.2f/%.2fx (goal 2x) %s\n",
        w, s, m0, m1, m2, m1 <= 1.5 ? "met" : "MISSED", p0, p1, p2, p1 <= 1.5 ? "met" : "MISSED", v0, v1, v2,
        v1 <= 2 ? "met" : "MISSED" }')$'\n'
  done
done
echo "moves/s: the reader's measured rate / the floor's. Ratios min/median/max over $rounds rounds, goals on the"
echo "median, against the floor of the same window and sound:"
printf '%s' "$verdicts"
