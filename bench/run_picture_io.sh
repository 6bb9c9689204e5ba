#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Decoding a 12-megapixel JPEG: our libjpeg-turbo path, Qt's reader and djpeg
# (libjpeg-turbo's own command-line decoder) on the same file, in one run.
# djpeg comes from libjpeg-turbo-progs, installed here only, not for the build.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v djpeg >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends libjpeg-turbo-progs >/dev/null
fi
cmake -S . -B build >/dev/null
cmake --build build -j2 --target bench_picture_io
build/bench/bench_picture_io --benchmark_repetitions="${REPETITIONS:-5}" --benchmark_report_aggregates_only=true "$@"
