#!/usr/bin/env bash
# Whole runs of glyphorizer-cli against jp2a and chafa: text output at 200
# letters per row, for one 4000 x 3000 JPEG photo and for a folder of 200
# smaller ones (jp2a and chafa take the folder's files one after another).
# Prints each tool's mean wall time and its ratio to jp2a's.
#
#   bench/compare.sh [RUNS]        (default 10 runs per command)
#
# Installs jp2a, chafa and hyperfine (Debian packages) when they are missing.
# The pictures are made once in $GLYPH_BENCH_DIR (default /tmp/glyphorizer-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}

missing=()
for tool in jp2a chafa hyperfine; do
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

# bench NAME COMMAND...: mean seconds of whole runs, output thrown away.
declare -A mean
bench() {
  local name=$1 csv
  shift
  csv=$(mktemp)
  hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$csv" "$@" >/dev/null
  mean[$name]=$(awk -F, 'NR==2 { print $2 }' "$csv")
  rm -f "$csv"
}

bench photo-glyphorizer "$cli -w 200 photo.jpg >/dev/null"
bench photo-jp2a "jp2a --width=200 photo.jpg >/dev/null"
bench photo-chafa "chafa -f symbols --symbols ascii -s 200x photo.jpg >/dev/null"
bench album-glyphorizer "$cli -w 200 album >/dev/null"
bench album-glyphorizer-j1 "$cli -j 1 -w 200 album >/dev/null"
bench album-jp2a "jp2a --width=200 album/*.jpg >/dev/null"
bench album-chafa "chafa -f symbols --symbols ascii -s 200x album/*.jpg >/dev/null"

printf '%-34s %10s %12s\n' "run ($(nproc) processors)" "mean s" "x jp2a"
row() {
  awk -v n="$1" -v t="${mean[$2]}" -v b="${mean[$3]}" 'BEGIN { printf "%-34s %10.3f %12.2f\n", n, t, t / b }'
}
row "photo: glyphorizer-cli" photo-glyphorizer photo-jp2a
row "photo: jp2a --width=200" photo-jp2a photo-jp2a
row "photo: chafa -s 200x" photo-chafa photo-jp2a
row "folder: glyphorizer-cli" album-glyphorizer album-jp2a
row "folder: glyphorizer-cli -j 1" album-glyphorizer-j1 album-jp2a
row "folder: jp2a --width=200" album-jp2a album-jp2a
row "folder: chafa -s 200x" album-chafa album-jp2a
