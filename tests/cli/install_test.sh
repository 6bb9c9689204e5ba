#!/usr/bin/env bash
# glyphorizer-cli installed into a fresh prefix runs from there, away from
# the build folder: it converts the built-in picture and writes a file.
#   install_test.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
cli=$prefix/bin/glyphorizer-cli
[ -x "$cli" ] || { echo "not installed: $cli"; exit 1; }
cd "$prefix"
text=$(QT_QPA_PLATFORM=offscreen "$cli" -w 20 --placeholder)
[ "$(printf '%s\n' "$text" | head -1 | wc -m)" -eq 21 ] || { echo "unexpected text:"; echo "$text"; exit 1; }
QT_QPA_PLATFORM=offscreen "$cli" -w 20 -o "$prefix/out.png" --placeholder
[ -s "$prefix/out.png" ] || { echo "no picture written"; exit 1; }
