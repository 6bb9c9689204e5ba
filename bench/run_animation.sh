#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Animated GIF in and out: whole glyphorizer-cli runs that turn an animated GIF
# of a bouncing ball (480 x 270, made by make_bench_pictures --animation) into
# an animated GIF at 120 letters per row, on two cores (taskset -c 0,1):
#   black100   100 frames, black on white (the target: at most 1 s)
#   map100     100 frames, "Map To Source" (frames of many colours: the
#              changed rectangle, the last reduced palette while it fits)
#   black400   400 frames, black on white: peak memory as for 100, since the
#              frames are decoded, converted and encoded one at a time
# Printed per case: the median wall time of the rounds, the median processor
# time (user and system) and the largest peak memory, with the load seen.
#
#   bench/run_animation.sh [ROUNDS]      (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}

cmake -S . -B build >/dev/null
cmake --build build -j2 --target glyphorizer-cli make_bench_pictures >/dev/null
export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d /tmp/glyphorizer-animation.XXXXXX)
trap 'rm -rf "$out"' EXIT
build/bench/make_bench_pictures --animation "$out/ball100.gif" 100 480 270 2>/dev/null
build/bench/make_bench_pictures --animation "$out/ball400.gif" 400 480 270 2>/dev/null
cli=$PWD/build/cli/glyphorizer-cli

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load: $(uptime | sed 's/.*load average: //')"
printf '%-10s %8s %8s %10s %6s\n' case wall-s cpu-s peak-MiB frames
declare -A args=([black100]="" [map100]="--font-color|Map To Source" [black400]="")
declare -A source=([black100]=ball100 [map100]=ball100 [black400]=ball400)
for c in black100 map100 black400; do : >"$out/$c.times"; done
# The cases take turns, round after round, so each sees the same machine state.
for ((r = 0; r < rounds; r++)); do
  for c in black100 map100 black400; do
    IFS='|' read -r -a extra <<<"${args[$c]}"
    taskset -c 0,1 /usr/bin/time -f '%e %U %S %M' -a -o "$out/$c.times" \
      "$cli" -w 120 "${extra[@]}" -o "$out/$c.gif" "$out/${source[$c]}.gif" >/dev/null
  done
done
for c in black100 map100 black400; do
  wall=$(awk '{ print $1 }' "$out/$c.times" | median)
  cpu=$(awk '{ print $2 + $3 }' "$out/$c.times" | median)
  peak=$(awk '{ if ($4 > m) m = $4 } END { printf "%.1f", m / 1024 }' "$out/$c.times")
  frames=$(grep -c . <(identify -format '%s\n' "$out/$c.gif" 2>/dev/null) || echo "?")
  printf '%-10s %8s %8s %10s %6s\n' "$c" "$wall" "$cpu" "$peak" "$frames"
done
