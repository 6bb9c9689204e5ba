#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz harnesses with clang and libFuzzer in build-fuzz/ and runs
# one of them, or each in turn, for the given number of seconds.
#   fuzz/run.sh                   the list of harnesses
#   fuzz/run.sh NAME SECONDS      one harness (loader, jpeg_rows, cli_options, ...)
#   fuzz/run.sh all SECONDS       every harness, one after the other
# The harness's corpus is build-fuzz/inputs/NAME; findings (crash-*, oom-*,
# timeout-*) go to build-fuzz/findings/NAME. Seeds: fuzz/seeds/NAME,
# fuzz/regressions/NAME, the pictures the tests' fixtures make, and the shared
# corpus's files of the harness's kind (GLYPH_CORPUS, by default
# ../shared/corpus). While the corpus is empty, the seeds that add coverage are
# merged into it first (one pass over them, which libFuzzer would otherwise
# repeat at every start without counting it in SECONDS); delete the folder to
# merge again. Then the corpus and the findings kept are fuzzed for SECONDS.
# Runs one job at the lowest priority; FUZZ_FLAGS adds libFuzzer flags.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-fuzz
harnesses=$(sed -n 's/^glyph_add_fuzzer(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt)
if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh NAME|all SECONDS; harnesses:" $harnesses >&2
  exit 2
fi
name=$1 seconds=$2
if [ "$name" = all ]; then names=$harnesses; else names=$name; fi

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGLYPH_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(make_fuzz_seeds)
for n in $names; do targets+=("fuzz_$n"); done
nice -n 19 cmake --build "$build" -j2 --target "${targets[@]}"
QT_QPA_PLATFORM=offscreen "$build/fuzz/make_fuzz_seeds" "$build/fixture-seeds" >/dev/null

corpus=${GLYPH_CORPUS:-$root/../shared/corpus}
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:detect_leaks=0:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
for n in $names; do
  seeds=("$root/fuzz/seeds/$n" "$root/fuzz/regressions/$n" "$build/fixture-seeds")
  case $n in
    loader) seeds+=("$corpus/bmp" "$corpus/gif" "$corpus/ico" "$corpus/jpeg" "$corpus/png" "$corpus/tiff"
                    "$corpus/emf" "$corpus/wmf") ;;
    jpeg_rows) seeds+=("$corpus/jpeg") ;;
    rtf*) seeds+=("$corpus/rtf") ;;
  esac
  existing=()
  for s in "${seeds[@]}"; do [ -d "$s" ] && existing+=("$s"); done
  # Pictures and rich text are cut to 100 kB: their headers and first records
  # are what the parsers make choices on, and long inputs only slow each run.
  case $n in loader|jpeg_rows|rtf*) limits=(-max_len=100000) ;; *) limits=() ;; esac
  # -timeout is wall-clock time, and at the lowest priority on a busy machine
  # a run of a few hundred milliseconds can take many seconds.
  common=(-timeout=60 -rss_limit_mb=2560 "${limits[@]}")
  mkdir -p "$build/inputs/$n" "$build/findings/$n"
  if [ -z "$(ls -A "$build/inputs/$n")" ]; then
    echo "merging the seeds of $n; log: $build/findings/$n/merge.log" >&2
    (cd "$build/findings/$n" &&
      nice -n 19 "$build/fuzz/fuzz_$n" -merge=1 "${common[@]}" "$build/inputs/$n" "${existing[@]}" \
        >merge.log 2>&1 || true)
  fi
  kept=()
  [ -d "$root/fuzz/regressions/$n" ] && kept+=("$root/fuzz/regressions/$n")
  echo "fuzzing $n for $seconds s; log: $build/findings/$n/fuzz-0.log" >&2
  # One job (libFuzzer runs it in a child; a finding ends it),
  # its log and findings in the findings folder.
  (cd "$build/findings/$n" &&
    nice -n 19 "$build/fuzz/fuzz_$n" "$build/inputs/$n" "${kept[@]}" -jobs=1 -workers=1 \
      -max_total_time="$seconds" "${common[@]}" -print_final_stats=1 \
      -artifact_prefix="$build/findings/$n/" ${FUZZ_FLAGS:-} >/dev/null 2>&1 || true)
  grep -E '^(#[0-9]+ *DONE|stat::|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' \
    "$build/findings/$n/fuzz-0.log" | tail -20 || true
  ls "$build/findings/$n" | grep -E '^(crash|oom|timeout|leak|slow-unit)-' || echo "$n: no findings"
done
