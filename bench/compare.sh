#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole runs of glyphorizer-cli against jp2a and chafa: text output at 200
# letters per row, for one 4000 x 3000 JPEG photo and for a folder of 200
# smaller ones (jp2a and chafa take the folder's files one after another).
#
#   bench/compare.sh [RUNS] [OTHER_CLI]     (default 10 rounds)
#
# The commands run in rounds, each command once per round in turn, so a
# machine that speeds up or slows down during the call moves all of them
# alike. Each command's ratio to jp2a is taken round by round, and the median
# of those ratios is printed beside the median wall time. OTHER_CLI, another
# build of glyphorizer-cli (an earlier commit, say), joins the same rounds, so
# a change is measured before and after in one call.
#
# Installs jp2a and chafa (Debian packages) when they are missing. The
# pictures are made once in $GLYPH_BENCH_DIR (default /tmp/glyphorizer-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
other=${2:-}
[ -n "$other" ] && other=$(realpath "$other")

missing=()
for tool in jp2a chafa; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S . -B build >/dev/null
cmake --build build -j2 --target glyphorizer-cli make_bench_pictures >/dev/null
cli=$PWD/build/cli/glyphorizer-cli

work=${GLYPH_BENCH_DIR:-/tmp/glyphorizer-bench}
if [ ! -f "$work/photo.jpg" ] || [ "$(find "$work/album" -name '*.jpg' 2>/dev/null | wc -l)" -ne 200 ]; then
  echo "Making the pictures in $work ..." >&2
  build/bench/make_bench_pictures "$work"
fi
cd "$work"
export QT_QPA_PLATFORM=offscreen

# The commands, each a function so that timing it starts no extra shell.
photo-glyphorizer() { "$cli" -w 200 photo.jpg; }
photo-other() { "$other" -w 200 photo.jpg; }
photo-jp2a() { jp2a --width=200 photo.jpg; }
photo-chafa() { chafa -f symbols --symbols ascii -s 200x photo.jpg; }
folder-glyphorizer() { "$cli" -w 200 album; }
folder-glyphorizer-j1() { "$cli" -j 1 -w 200 album; }
folder-other() { "$other" -w 200 album; }
folder-jp2a() { jp2a --width=200 album/*.jpg; }
folder-chafa() { chafa -f symbols --symbols ascii -s 200x album/*.jpg; }

times=$(mktemp -d)
trap 'rm -rf "$times"' EXIT

# time-once COMMAND: wall seconds of one whole run, its output thrown away.
time-once() {
  local start=$EPOCHREALTIME
  "$1" >/dev/null 2>&1 || { echo "compare.sh: $1 failed" >&2; exit 1; }
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

# rounds BASELINE COMMAND...: one warm-up round, then RUNS rounds; appends each
# command's time to $times/COMMAND and its ratio to the baseline's time of the
# same round to $times/COMMAND.ratio.
rounds() {
  local base=$1 round name t
  declare -A took
  for ((round = 0; round <= runs; round++)); do
    for name in "$@"; do took[$name]=$(time-once "$name"); done
    [ "$round" -eq 0 ] && continue
    for name in "$@"; do
      echo "${took[$name]}" >>"$times/$name"
      awk -v t="${took[$name]}" -v b="${took[$base]}" 'BEGIN { printf "%.6f\n", t / b }' >>"$times/$name.ratio"
    done
  done
}

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

photo=(photo-jp2a photo-glyphorizer)
folder=(folder-jp2a folder-glyphorizer folder-glyphorizer-j1)
if [ -n "$other" ]; then
  photo+=(photo-other)
  folder+=(folder-other)
fi
rounds "${photo[@]}" photo-chafa
rounds "${folder[@]}" folder-chafa

printf '%-40s %10s %16s\n' "run ($(nproc) processors, $runs rounds)" "median s" "x jp2a (median)"
row() {
  printf '%-40s %10.3f %16.2f\n' "$1" "$(median "$times/$2")" "$(median "$times/$2.ratio")"
}
row "photo: glyphorizer-cli" photo-glyphorizer
[ -n "$other" ] && row "photo: OTHER_CLI" photo-other
row "photo: jp2a --width=200" photo-jp2a
row "photo: chafa -s 200x" photo-chafa
row "folder: glyphorizer-cli" folder-glyphorizer
row "folder: glyphorizer-cli -j 1" folder-glyphorizer-j1
[ -n "$other" ] && row "folder: OTHER_CLI" folder-other
row "folder: jp2a --width=200" folder-jp2a
row "folder: chafa -s 200x" folder-chafa
if [ -n "$other" ]; then echo "OTHER_CLI: $other"; fi
