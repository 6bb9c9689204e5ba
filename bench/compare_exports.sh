#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Draws glyphorizer-cli's web page with headless Chromium and its drawing with
# librsvg (rsvg-convert), and compares each with the PNG of the same
# conversion, cell by cell (build/bench/cell_difference). The writers' speed
# is build/bench/bench_exports.
#
#   bench/compare_exports.sh [LETTERS [OPTIONS]]   (run from the source folder)
#
# LETTERS: letters per row (default 120); OPTIONS: more glyphorizer-cli
# options for every conversion, one word each (e.g. "--size 14 --style Regular").
#
# Needs the packages chromium and librsvg2-bin, which the build does not: CI
# does not run this (Chromium is too heavy for it).
set -eu
BUILD=${BUILD:-build}
LETTERS=${1:-120}
OPTIONS=${2:-}
CLI="$BUILD/cli/glyphorizer-cli"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$BUILD/bench/make_bench_pictures" "$tmp"
photo="$tmp/photo.jpg"
for colours in "Black|White" "Map To Source|White" "Steel Blue|Random Brush" "Map To Source|Map To Source"; do
    font=${colours%%|*}
    back=${colours#*|}
    # shellcheck disable=SC2086 # OPTIONS is split into words on purpose
    set -- -w "$LETTERS" --font-color "$font" --back-color "$back" --seed 1 $OPTIONS
    "$CLI" "$@" -o "$tmp/art.png" "$photo"
    "$CLI" "$@" -o "$tmp/art.svg" "$photo"
    "$CLI" "$@" -o "$tmp/art.html" "$photo"
    cell=$("$CLI" "$@" --info -o "$tmp/info.png" "$photo" | sed 's/.*cell=//')
    cw=${cell%x*}
    ch=${cell#*x}
    width=$(head -c 24 "$tmp/art.png" | od -An -tu1 -j16 -N4 | awk '{print $1*16777216+$2*65536+$3*256+$4}')
    height=$(head -c 24 "$tmp/art.png" | od -An -tu1 -j20 -N4 | awk '{print $1*16777216+$2*65536+$3*256+$4}')
    echo "== font $font, back $back $OPTIONS: ${width}x${height}, cells ${cw}x${ch}"
    if command -v rsvg-convert >/dev/null; then
        rsvg-convert -o "$tmp/svg.png" "$tmp/art.svg"
        printf 'rsvg-convert: '
        "$BUILD/bench/cell_difference" "$tmp/art.png" "$tmp/svg.png" "$cw" "$ch"
    else
        echo "rsvg-convert: not installed (librsvg2-bin)"
    fi
    chrome=$(command -v chromium || command -v chromium-browser || true)
    if [ -n "$chrome" ]; then
        "$chrome" --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 \
            --window-size="$width,$height" --screenshot="$tmp/html.png" "file://$tmp/art.html" 2>/dev/null
        printf 'chromium: '
        "$BUILD/bench/cell_difference" "$tmp/art.png" "$tmp/html.png" "$cw" "$ch"
    else
        echo "chromium: not installed"
    fi
done
