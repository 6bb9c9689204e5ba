#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes data/screenshots/example-animation.gif, the animation the README
# shows: the bouncing ball the animation benchmark converts (48 frames of
# 240 x 135, make_bench_pictures --animation), turned by glyphorizer-cli into
# an animated GIF of characters, each in its cell's colour on black, the
# character set reversed for the dark background.
#   data/make_example_animation.sh [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-data/screenshots/example-animation.gif}
cmake -S . -B build >/dev/null
cmake --build build -j2 --target glyphorizer-cli make_bench_pictures >/dev/null
export QT_QPA_PLATFORM=offscreen
source=$(mktemp /tmp/glyphorizer-ball.XXXXXX.gif)
trap 'rm -f "$source"' EXIT
build/bench/make_bench_pictures --animation "$source" 48 240 135 2>/dev/null
build/cli/glyphorizer-cli -w 80 --font-color "Map To Source" --back-color Black --invert -o "$output" "$source"
