#!/usr/bin/env bash
# The desktop program at rest: CPU time while it runs IC 6 for a while at 1x and at 50x, resident memory,
# and the time from start to the panel on screen. Runs oxa in a real X server (Xvfb).
#
#   bench/idle_gui.sh [BUILD_DIR] [SECONDS]
#
# Needs xvfb and xdotool (apt-get install xvfb xauth xdotool).
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
oxa="$build/app/oxa"
[ -x "$oxa" ] || { echo "no $oxa: build first" >&2; exit 2; }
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
