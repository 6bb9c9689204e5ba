#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The batch converter's speed targets, measured:
#   1. both passes of the folder walk over 100,000 files in 1,000 folders,
#      against `find DIR -type f` on the same tree (warm cache);
#   2. the natural sort of 100,000 paths;
#   3. 200 JPEG photos to text files through the window, against
#      `glyphorizer-cli -j 1 -o OUT/ FOLDER` with the same (default) settings.
#
#   bench/run_batch.sh [RUNS]      (default 5 runs per command; needs hyperfine)
#
# The tree and the photos are made once under /tmp (see bench_batch.cpp and
# make_bench_pictures.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 2; }

cmake -S . -B build >/dev/null
cmake --build build -j2 --target bench_batch batch_window_run glyphorizer-cli make_bench_pictures >/dev/null
export QT_QPA_PLATFORM=offscreen
tree=${GLYPH_BATCH_TREE:-/tmp/glyphorizer-batch-tree}
photos=${GLYPH_BENCH_DIR:-/tmp/glyphorizer-bench}
export GLYPH_BATCH_TREE=$tree

# mean NAME COMMAND: mean seconds of whole runs.
mean() {
  local csv
  csv=$(mktemp)
  hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$csv" "$@" >/dev/null
  awk -F, 'NR==2 { print $2 }' "$csv"
  rm -f "$csv"
}

echo "== Walk and sort (Google Benchmark, in process)"
build/bench/bench_batch --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=console | tee /tmp/glyphorizer-bench-batch.txt
walk=$(awk '/BM_WalkBothPasses_mean/ { print $2 }' /tmp/glyphorizer-bench-batch.txt)
find_s=$(mean "find $tree -type f >/dev/null")
awk -v w="$walk" -v f="$find_s" 'BEGIN { printf "find -type f: %.1f ms; both passes: %.1f ms; ratio %.2f (target <= 2)\n", f*1000, w, w/(f*1000) }'

echo "== 200 photos to text: window against glyphorizer-cli -j 1"
if [ "$(find "$photos/album" -name '*.jpg' 2>/dev/null | wc -l)" -ne 200 ]; then
  build/bench/make_bench_pictures "$photos"
fi
out=$(mktemp -d)
window=$(mean --prepare "rm -rf $out/w" "build/bench/batch_window_run $photos/album $out/w")
cli=$(mean --prepare "rm -rf $out/c" "build/cli/glyphorizer-cli -j 1 -o $out/c/ $photos/album")
rm -rf "$out"
awk -v w="$window" -v c="$cli" 'BEGIN { printf "window: %.2f s; glyphorizer-cli -j 1: %.2f s; ratio %.2f (target <= 1.3)\n", w, c, w/c }'
