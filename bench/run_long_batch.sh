#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A long batch run through the window: 10,000 small pictures in 100 folders
# converted to PNG pictures (40 letters per row), stopped with Stop half-way,
# then started again over the same output folder. Checks after each run:
#   - as many files as the run's closing box counts (a Stop within a picture
#     ends the run without that box: then as the status line counts), each a
#     whole PNG (it ends in an IEND chunk), no name written twice (no numbered
#     second name), no temporary file left in the output folder;
# and prints each run's time and peak memory, with the memory sampled every
# second during the run (flat: the last samples no higher than the first).
#
#   bench/run_long_batch.sh [FOLDERS [PICTURES]]    (default 100 x 100)
# The pictures are made once under /tmp (make_bench_pictures.cpp); the output
# folder is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=${1:-100}
pictures=${2:-100}
total=$((folders * pictures))

cmake -S . -B build >/dev/null
cmake --build build -j2 --target batch_window_run make_bench_pictures >/dev/null
export QT_QPA_PLATFORM=offscreen
tree=${GLYPH_LONG_TREE:-/tmp/glyphorizer-long-tree-${folders}x$pictures}
if [ "$(find "$tree" -name '*.png' 2>/dev/null | wc -l)" -ne "$total" ]; then
  rm -rf "$tree"
  build/bench/make_bench_pictures "$tree" "$folders" "$pictures"
fi
out=$(mktemp -d /tmp/glyphorizer-long-out.XXXXXX)
trap 'rm -rf "$out"' EXIT

# run NAME [STOP_AT]: one window run into $out/pictures; its boxes in $out/NAME.log.
run() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$out/$name.time" \
    build/bench/batch_window_run "$tree" "$out/pictures" .png 40 "$@" >"$out/$name.log" 2>/dev/null &
  local pid=$! child
  : >"$out/$name.rss"
  while kill -0 "$pid" 2>/dev/null; do
    child=$(pgrep -P "$pid" batch_window_ru || true)
    [ -n "$child" ] && awk '/^VmRSS/ { print $2 }' "/proc/$child/status" 2>/dev/null >>"$out/$name.rss" || true
    sleep 1
  done
  wait "$pid"
}

# check NAME: the files against the run's closing box.
check() {
  local name=$1 counted files whole others
  counted=$(sed -n 's/.*Total images processed: \([0-9]*\).*/\1/p' "$out/$name.log")
  [ -n "$counted" ] || counted=$(sed -n 's/^status: Files converted: \([0-9]*\) of .*/\1/p' "$out/$name.log")
  files=$(find "$out/pictures" -maxdepth 1 -type f -name 'Runeprint_p[0-9][0-9][0-9][0-9][0-9].png' | wc -l)
  others=$(find "$out/pictures" -mindepth 1 ! -name 'Runeprint_p[0-9][0-9][0-9][0-9][0-9].png' | wc -l)
  whole=$(find "$out/pictures" -maxdepth 1 -type f -name '*.png' -exec sh -c '
    for f; do [ "$(tail -c 12 "$f" | od -An -tx1 | tr -d " \n")" = 0000000049454e44ae426082 ] && echo; done' sh {} + |
    wc -l)
  read -r seconds peak <"$out/$name.time"
  awk -v n="$name" -v s="$seconds" -v p="$peak" -v c="${counted:-none}" -v f="$files" -v w="$whole" -v o="$others" \
    'BEGIN { printf "%s: %.1f s, peak %.1f MiB; converted %s, files %d, whole PNGs %d, other entries %d\n",
             n, s, p / 1024, c, f, w, o }'
  awk -v n="$name" '{ v[NR] = $1 } END { if (NR >= 4) {
      q = int(NR / 4); a = 0; b = 0
      for (i = 1; i <= q; i++) { a += v[i]; b += v[NR - q + i] }
      printf "%s: resident memory over %d samples: first quarter %.1f MiB, last quarter %.1f MiB\n",
             n, NR, a / q / 1024, b / q / 1024 } }' "$out/$name.rss"
  [ "${counted:-x}" = "$files" ] && [ "$files" = "$whole" ] && [ "$others" = 0 ] || {
    echo "$name: MISMATCH" >&2
    return 1
  }
}

echo "== $total pictures in $folders folders, to PNG; stopped at half, then run again ($(uptime | sed 's/.*load/load/'))"
run stopped 0.5
check stopped
run again
check again
[ "$(sed -n 's/.*Total images processed: \([0-9]*\).*/\1/p' "$out/again.log")" = "$total" ] || {
  echo "the second run did not convert all $total pictures" >&2
  exit 1
}
