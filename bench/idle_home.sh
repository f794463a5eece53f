#!/usr/bin/env bash
# The idle home screen in a window: the share of one core the program takes while it shows the home
# screen and nobody touches it, as CPU time (user + system, all threads, from /proc) over wall time,
# measured over 10 s once the title card is gone. Needs a display: $DISPLAY, or Xvfb (scripts/setup
# bench installs it), which this starts on a free display number and stops again.
#
#   bench/idle_home.sh [PROGRAM [OPTIONS...]]   default build/bench/rowfall (a Release build);
#                                               OPTIONS go to the program
#   REDUCED_MOTION=1 bench/idle_home.sh         the same with the player's reduced motion on
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bench/rowfall}
shift || true
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "idle_home.sh: no \$DISPLAY and no Xvfb (scripts/setup bench)" >&2; exit 1; }
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  done
fi
# A one-frame script: after it the window runs as a player's does (a running script keeps every
# frame at the display's rate) until it is told to quit.
printf 'wait 1\n' >"$work/idle.txt"
mkdir -p "$work/data"
[ "${REDUCED_MOTION:-0}" = 1 ] && printf '{"REDUCED_MOTION": "True"}\n' >"$work/data/settings.json"
"$program" --seed 5 --data-dir "$work/data" --script "$work/idle.txt" "$@" >/dev/null 2>&1 &
pid=$!
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 6
c0=$(cpu)
t0=$(date +%s.%N)
# Instructions too where perf may count them: a figure the machine's load does not move.
if perf stat -x, -e instructions -o "$work/perf.txt" -p "$pid" -- sleep 10 2>/dev/null; then
  instructions=$(awk -F, '$3 == "instructions" || $3 ~ /^instructions/ { print $1 }' "$work/perf.txt")
else
  sleep 10
fi
c1=$(cpu)
t1=$(date +%s.%N)
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || true
awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v ins="${instructions:-}" 'BEGIN {
  printf "idle home screen: %.1f%% of one core (%.2f s CPU over %.2f s)", 100 * (c1 - c0) / hz / (t1 - t0), (c1 - c0) / hz, t1 - t0
  if (ins != "" && ins + 0 > 0) printf ", %.0f million instructions a second", ins / 1e6 / (t1 - t0)
  printf "\n" }'
