#!/usr/bin/env bash
# What the reader costs in a real window: on a private Xvfb, with the sample
# issue, the clock ticking and the music mixed (SDL's disk audio driver
# writing to /dev/null plays in real time), the share of one core it takes
# idle on the main menu, idle on a section page, and while the mouse moves
# about 50 times a second over the page; then its peak resident size. All
# from /proc: user and system time of the reader's process (every thread)
# and of any child of it.
#
#   bench/reader_idle.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR defaults to build-bench next to the sources (a release build is
# made there); SECONDS (default 60) is the length of each idle phase, the
# motion phase takes a third of it. Each phase runs once for each size of
# the window on a 1920 x 1200 screen: the mode's own (1:1), twice the mode
# (1600 x 1200) and the whole screen (1920 x 1200, twice the mode on black,
# as full screen shows it), the scaled rows judged against the 1:1 row of the
# same run. Needs Xvfb and xdotool.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-bench
if [ $# -gt 0 ] && [ "${1#[0-9]}" = "$1" ]; then
  build=$1
  shift
fi
seconds=${1:-60}
mkdir -p "$build"
build=$(cd "$build" && pwd)
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "reader_idle: $tool not found" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target kelmo magazine >/dev/null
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

ticks=$(getconf CLK_TCK)
# utime + stime of the process and its threads, and of its children.
cpu_ticks() {
  local total=0 pid
  for pid in "$1" $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    [ -r /proc/$pid/stat ] || continue
    # Fields 14 and 15, after the command name in parentheses.
    total=$((total + $(sed 's/.*) //' /proc/$pid/stat | awk '{print $12 + $13}')))
  done
  echo $total
}
# The share of one core over a phase of $2 seconds, in percent.
measure() {
  local before after
  before=$(cpu_ticks "$1")
  sleep "$2"
  after=$(cpu_ticks "$1")
  awk -v t=$((after - before)) -v s="$2" -v hz="$ticks" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}
# About 50 moves a second for $1 seconds, in a circle over the page.
move_mouse() {
  local end=$((SECONDS + $1)) i=0
  while [ $SECONDS -lt $end ]; do
    for d in 0 1 2 3 4 5 6 7 8 9; do
      xdotool mousemove $((wx + ox + n * (300 + d * 20))) $((wy + oy + n * (250 + (i % 2) * 40))) 2>/dev/null
      sleep 0.02
    done
    i=$((i + 1))
  done
}

printf '%-10s %12s %12s %14s %10s %10s\n' window "menu idle %" "page idle %" "mouse 50/s %" "peak MiB" "Xvfb %"
base_menu= base_page= base_motion=
verdicts=
for presenter in 1:1 2x screen; do
  # The window's size, and where the frame's pixels stand in it.
  case $presenter in
    1:1) size= n=1 ox=0 oy=0 ;;
    2x) size="1600 1200" n=2 ox=0 oy=0 ;;
    screen) size="1920 1200" n=2 ox=160 oy=0 ;;
  esac
  (cd "$work" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$build/kelmo" >/dev/null 2>&1) &
  reader=$!
  wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Kelmo$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "reader_idle: the reader opened no window" >&2; exit 1; }
  if [ -n "$size" ]; then
    xdotool windowmove "$wid" 0 0
    xdotool windowsize "$wid" $size
  fi
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  wx=$X
  wy=$Y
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
  motion_seconds=$((seconds / 3 > 5 ? seconds / 3 : 5))
  x_before=$(cpu_ticks $xvfb)
  move_mouse "$motion_seconds" &
  mover=$!
  motion=$(measure $reader "$motion_seconds")
  wait $mover || true
  x_after=$(cpu_ticks $xvfb)
  xshare=$(awk -v t=$((x_after - x_before)) -v s="$motion_seconds" -v hz="$ticks" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
  peak=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' /proc/$reader/status)
  printf '%-10s %12s %12s %14s %10s %10s\n' $presenter "$menu" "$page" "$motion" "$peak" "$xshare"
  if [ $presenter = 1:1 ]; then
    base_menu=$menu base_page=$page base_motion=$motion
  else
    verdicts+=$(awk -v w=$presenter -v m=$menu -v p=$page -v v=$motion -v k=$peak \
      -v bm=$base_menu -v bp=$base_page -v bv=$base_motion 'BEGIN {
        r = (m > p ? m : p) / ((bm > bp ? bm : bp) > 0 ? (bm > bp ? bm : bp) : 0.01)
        q = v / (bv > 0 ? bv : 0.01)
        printf "  %s: idle %.2fx the 1:1 figure (goal 1.2x) %s, moving %.2fx (goal 1.5x) %s, peak %.1f MiB (goal 40) %s\n",
          w, r, r <= 1.2 ? "met" : "MISSED", q, q <= 1.5 ? "met" : "MISSED", k, k <= 40 ? "met" : "MISSED" }')$'\n'
  fi
  if [ $presenter = 1:1 ]; then
    echo "  largest parts of the window's resident size (KiB):"
    awk '/^[0-9a-f]+-/ { name = $6 == "" ? "[anonymous]" : $6 } /^Rss:/ { rss[name] += $2 }
         END { for (n in rss) print rss[n], n }' /proc/$reader/smaps | sort -rn | head -6 | sed 's/^/    /'
  fi
  kill $reader
  wait $reader 2>/dev/null || true
  reader=
done
echo "goals at 1:1: idle at most 1% on the menu and on a page, at most 10% while the mouse moves; peak at most 50 MB"
printf '%s' "$verdicts"
