#!/usr/bin/env bash
# The desktop program at rest: CPU time while it runs IC 6 for a while at 1x and at 50x, resident memory,
# and the time from start to the panel on screen. Runs oxa in a real X server (Xvfb).
# Then the alarm list at 50x: a run whose list already holds about 30,000 lines (a custom IC saved by
# oxa-sim) gets a line or two every tick; the program must still sleep between ticks.
#
#   bench/idle_gui.sh [BUILD_DIR] [SECONDS]
#
# Needs xvfb and xdotool (apt-get install xvfb xauth xdotool).
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
oxa="$build/app/oxa"
sim="$build/cli/oxa-sim"
[ -x "$oxa" ] && [ -x "$sim" ] || { echo "no $oxa or $sim: build first" >&2; exit 2; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs xvfb and xdotool" >&2; exit 2; }

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p -m700 "$XDG_RUNTIME_DIR"
display=:97
Xvfb $display -screen 0 1280x1024x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb
# The program's settings and caches go to a scratch home, so a remembered speed or mute does not count.
export HOME=$(mktemp -d)

clock_ticks=$(getconf CLK_TCK)
cpu_seconds() {  # utime + stime of a process, in seconds
  awk -v hz="$clock_ticks" '{ print ($14 + $15) / hz }' "/proc/$1/stat"
}

measure() {  # speed
  local speed=$1
  local start end pid cpu0 cpu1 rss
  start=$(date +%s.%N)
  "$oxa" --ic 6 --speed "$speed" >/dev/null 2>&1 &
  pid=$!
  # Poll every 10 ms (xdotool's own --sync waits half a second between looks).
  until xdotool search --onlyvisible --name "OXA NUCLEAR PLANT SIMULATOR" >/dev/null 2>&1; do sleep 0.01; done
  end=$(date +%s.%N)
  sleep 2  # let the start settle
  cpu0=$(cpu_seconds $pid)
  sleep "$seconds"
  cpu1=$(cpu_seconds $pid)
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
  kill $pid
  wait $pid 2>/dev/null || true
  awk -v s="$speed" -v a="$cpu0" -v b="$cpu1" -v t="$seconds" -v st="$start" -v en="$end" -v rss="$rss" \
    'BEGIN { printf "speed %sx: CPU %.2f%% of one core over %d s, start to panel %.3f s, RSS %.1f MB\n",
             s, 100 * (b - a) / t, t, en - st, rss / 1024 }'
}

measure 1
measure 50

# The alarm list: IC 1 with the mode switch turned from STARTUP to RUN and back every tick (at this
# pressure RUN scrams; from then on each turn posts a line or two), at 50x, from a custom IC whose list
# oxa-sim filled the same way. A program that falls behind its clock works without pause (100% of a
# core); one that keeps the speed the panel shows sleeps between ticks.
# Then IC 6 at 50x with two trend windows and the live map open.
alarm_list() {
  local fill=21000 ticks=$(((seconds + 5) * 50))
  local data script pid cpu0 cpu1 lines rss
  data=$(mktemp -d)
  cp -r "$build/app/Data/." "$data/"
  script="$data/toggle.txt"
  awk -v n="$fill" 'BEGIN { for (t = 0; t < n; ++t) print t, "click", (t % 2 ? "cmdStartup" : "cmdRun") }' \
    >"$script"
  "$sim" --ic 1 --ticks "$fill" --script "$script" --data "$data" --save-slot 1 --description "ALARM LIST" \
    >/dev/null 2>&1 || { echo "alarm list: oxa-sim could not save the custom IC" >&2; return 1; }
  lines=$("$sim" --ic 7 --slot 1 --ticks 0 --data "$data" --state - 2>/dev/null |
          grep -o '"AlarmLineCount": *[0-9]*' | grep -o '[0-9]*$')
  awk -v n="$ticks" 'BEGIN { for (t = 0; t < n; ++t) print t, "click", (t % 2 ? "cmdStartup" : "cmdRun") }' \
    >"$script"
  "$oxa" --data "$data" --ic 7 --slot 1 --speed 50 --script "$script" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "OXA NUCLEAR PLANT SIMULATOR" >/dev/null 2>&1; do sleep 0.01; done
  sleep 2  # let the start settle
  cpu0=$(cpu_seconds $pid)
  sleep "$seconds"
  cpu1=$(cpu_seconds $pid)
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
  kill $pid
  wait $pid 2>/dev/null || true
  rm -rf "$data"
  awk -v l="$lines" -v a="$cpu0" -v b="$cpu1" -v t="$seconds" -v rss="$rss" \
    'BEGIN { printf "alarm list from %d lines, a line or two a tick at 50x: CPU %.2f%% of one core over %d s, RSS %.1f MB\n",
             l, 100 * (b - a) / t, t, rss / 1024 }'
}
alarm_list

# Two trend windows and the live map at 50x: each redraws at most four times a second, reading the
# recorder one bucket a pixel column.
analysis_windows() {
  local pid cpu0 cpu1 rss panel
  "$oxa" --ic 6 --speed 50 >/dev/null 2>&1 &
  pid=$!
  until panel=$(xdotool search --onlyvisible --name "OXA NUCLEAR PLANT SIMULATOR" 2>/dev/null | head -1) &&
    [ -n "$panel" ]; do sleep 0.01; done
  sleep 1
  # Ctrl+T twice and Ctrl+M on the panel: its Simulator menu's shortcuts.
  xdotool windowfocus --sync "$panel" key ctrl+t
  xdotool windowfocus --sync "$panel" key ctrl+t
  xdotool windowfocus --sync "$panel" key ctrl+m
  sleep 2
  local windows
  windows=$(xdotool search --onlyvisible --name "OXA Trend|OXA Power-to-Flow Map" 2>/dev/null | wc -l)
  cpu0=$(cpu_seconds $pid)
  sleep "$seconds"
  cpu1=$(cpu_seconds $pid)
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
  kill $pid
  wait $pid 2>/dev/null || true
  awk -v w="$windows" -v a="$cpu0" -v b="$cpu1" -v t="$seconds" -v rss="$rss" \
    'BEGIN { printf "50x with %d trend and map windows open: CPU %.2f%% of one core over %d s, RSS %.1f MB\n",
             w, 100 * (b - a) / t, t, rss / 1024 }'
}
analysis_windows
