#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Saving big character pictures: whole glyphorizer-cli runs on a 4000 x 3000
# photo-like JPEG at font size 6, written as BMP, JPEG, GIF and PNG:
#   map1000    "Map To Source", 1,000 letters per row (5000 x 3735 pixels)
#   map3000    "Map To Source", 3,000 letters per row (15000 x 11250 pixels)
#   black1000  black on white, 1,000 letters per row
#   black3000  black on white, 3,000 letters per row
# The formats of a case run in turn, round after round, so each round's
# ratio to BMP is taken on the same machine state; printed are the median
# wall time, the median of those ratios, the median processor time (user and
# system: what a busy machine does not stretch), the largest peak memory and
# the file size (the older program's row: its one run). The GIF's mean colour
# error is measured against the BMP (the same picture in 24 bits): the mean,
# over every pixel, of its largest component difference (0..255). Where
# ImageMagick is installed, the PNG's size is also given against ImageMagick's
# PNG of the BMP's pixels at zlib's level 9, and its pixels are compared with
# the BMP's (they must be the same).
#
#   bench/run_saving.sh [ROUNDS] [CASE...]     (default 3 rounds, every case)
#   OLD_CLI=PATH bench/run_saving.sh ...       also an older glyphorizer-cli's
#                                              PNG and GIF, for file size and
#                                              colour error
# The photo is made once under /tmp (make_bench_pictures.cpp); the outputs go
# to a folder under /tmp that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(map1000 map3000 black1000 black3000)

cmake -S . -B build >/dev/null
cmake --build build -j2 --target glyphorizer-cli make_bench_pictures cell_difference >/dev/null
export QT_QPA_PLATFORM=offscreen
photos=${GLYPH_BENCH_DIR:-/tmp/glyphorizer-bench}
[ -f "$photos/photo.jpg" ] || build/bench/make_bench_pictures "$photos"
out=$(mktemp -d /tmp/glyphorizer-saving.XXXXXX)
trap 'rm -rf "$out"' EXIT
cli=$PWD/build/cli/glyphorizer-cli

# run NAME CLI ARGS...: one timed run into $out/NAME; appends
# "seconds peak-KiB processor-seconds" to $out/NAME.times.
run() {
  local name=$1 program=$2
  shift 2
  rm -f "$out/$name"
  /usr/bin/time -f '%e %M %U %S' -a -o "$out/$name.times" "$program" "$@" -o "$out/$name" "$photos/photo.jpg" \
    >/dev/null 2>"$out/$name.err" || { echo "$name failed:" >&2; cat "$out/$name.err" >&2; exit 1; }
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for c in "${cases[@]}"; do
  case $c in
    map1000) args=(-w 1000 --size 6 --font-color "Map To Source") ;;
    map3000) args=(-w 3000 --size 6 --font-color "Map To Source") ;;
    black1000) args=(-w 1000 --size 6) ;;
    black3000) args=(-w 3000 --size 6) ;;
    *) echo "unknown case $c (map1000, map3000, black1000, black3000)" >&2; exit 2 ;;
  esac
  formats=(bmp jpg gif png)
  olds=()
  if [ -n "${OLD_CLI:-}" ]; then olds=(old.gif old.png); fi
  rm -f "$out"/*.times
  for ((r = 0; r < rounds; r++)); do
    for f in "${formats[@]}"; do run "$c.$f" "$cli" "${args[@]}"; done
    # The older program once: its size and colour error are what count.
    if [ "$r" -eq 0 ]; then for f in "${olds[@]}"; do run "$c.$f" "$OLD_CLI" "${args[@]}"; done; fi
  done
  echo "== $c: ${args[*]} ($rounds rounds; $(uptime | sed 's/.*load/load/'))"
  printf '%-8s %10s %12s %8s %10s %14s\n' file median-s ratio-to-bmp cpu-s peak-MiB bytes
  for f in "${formats[@]}" "${olds[@]}"; do
    t=$(awk '{ print $1 }' "$out/$c.$f.times" | median)
    ratio=$(paste -d' ' "$out/$c.$f.times" "$out/$c.bmp.times" | awk 'NF == 8 && $5 > 0 { print $1 / $5 }' | median)
    cpu=$(awk '{ print $3 + $4 }' "$out/$c.$f.times" | median)
    peak=$(awk '{ if ($2 > p) p = $2 } END { printf "%.0f", p / 1024 }' "$out/$c.$f.times")
    printf '%-8s %10.2f %12.2f %8.2f %10s %14s\n' "$f" "$t" "$ratio" "$cpu" "$peak" "$(stat -c %s "$out/$c.$f")"
  done
  echo "png largest pixel difference from the BMP: $(build/bench/cell_difference "$out/$c.png" "$out/$c.bmp" 1 1 |
    sed 's/.*largest \([0-9.]*\).*/\1/')"
  if command -v convert >/dev/null; then
    # Debian's policy for ImageMagick refuses pictures of 3,000 letters; this one lets it have them.
    mkdir -p "$out/magick"
    printf '<policymap>%s</policymap>\n' "$(for r in memory:8GiB map:8GiB area:2GP disk:16GiB width:64KP height:64KP; do
      printf '<policy domain="resource" name="%s" value="%s"/>' "${r%%:*}" "${r#*:}"; done)" >"$out/magick/policy.xml"
    if MAGICK_CONFIGURE_PATH="$out/magick" convert "$out/$c.bmp" -quality 95 "$out/$c.magick.png" 2>"$out/magick.err"; then
      echo "png bytes against ImageMagick's level 9 of the same pixels: $(stat -c %s "$out/$c.png") / $(stat -c %s "$out/$c.magick.png") = $(
        awk -v a="$(stat -c %s "$out/$c.png")" -v b="$(stat -c %s "$out/$c.magick.png")" 'BEGIN { printf "%.3f", a / b }')"
    else
      echo "ImageMagick could not write the PNG: $(head -1 "$out/magick.err")"
    fi
    rm -f "$out/$c.magick.png"
  fi
  for f in gif "${olds[@]}"; do
    case $f in *gif) ;; *) continue ;; esac
    echo "$f colour error against the BMP: $(build/bench/cell_difference "$out/$c.$f" "$out/$c.bmp" 1 1 |
      sed 's/.*mean difference \([0-9.]*\).*/\1/')"
  done
done
