#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the build into a fresh prefix and checks what a desktop finds there:
# both programs run from P/bin with nothing set and print the same version, the
# tool converts, metafiles through the helper in P/libexec/glyphorizer (which
# alone links the metafile libraries), the desktop entry, icons, metadata,
# manual pages, bash completion and documentation are where a distribution
# puts them.
#   install_test.sh BUILD_DIR VERSION APP_ID PICTURES   (PICTURES holds drawing.emf and drawing.wmf)
set -uo pipefail
build=$1 version=$2 id=$3 pictures=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

for f in bin/glyphorizer bin/glyphorizer-cli libexec/glyphorizer/glyphorizer-metafile; do
  [ -x "$prefix/$f" ] || fail "$f is not installed"
done
for f in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg \
         share/man/man1/glyphorizer.1.gz share/man/man1/glyphorizer-cli.1.gz \
         share/bash-completion/completions/glyphorizer-cli share/doc/glyphorizer/copyright \
         share/doc/glyphorizer/README.md share/doc/glyphorizer/changelog.gz; do
  [ -s "$prefix/$f" ] || fail "$f is missing"
done

# Every icon picture is a PNG of the size its folder names.
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  read -r -a head < <(od -An -tu1 -N24 "$png" 2>/dev/null | tr '\n' ' ')
  if [ "${head[1]:-}${head[2]:-}${head[3]:-}" != "807871" ]; then   # "PNG"
    fail "$png is not a PNG"
  else
    width=$(((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19]))
    height=$(((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23]))
    [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height"
  fi
done

# The installed programs, with no library path and no display.
clean_env=(env -i PATH=/usr/bin:/bin HOME="$prefix" QT_QPA_PLATFORM=offscreen
           ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}")
gui=$("${clean_env[@]}" "$prefix/bin/glyphorizer" --version) || fail "glyphorizer --version exits $?"
cli=$("${clean_env[@]}" "$prefix/bin/glyphorizer-cli" --version) || fail "glyphorizer-cli --version exits $?"
[ "$gui" = "glyphorizer $version" ] || fail "glyphorizer --version prints '$gui'"
"${clean_env[@]}" "$prefix/bin/glyphorizer" --help | grep -q '^Usage: glyphorizer ' || fail "glyphorizer --help"
# The version first, the licence's lines after it, as GNU tools print them.
[ "${cli%%$'\n'*}" = "glyphorizer-cli $version" ] || fail "glyphorizer-cli --version prints '$cli'"
grep -q '^License GPLv2+' <<<"$cli" || fail "glyphorizer-cli --version names no licence: '$cli'"
text=$("${clean_env[@]}" "$prefix/bin/glyphorizer-cli" --placeholder -w 40 2>&1) \
  || fail "glyphorizer-cli --placeholder from the prefix exits $?: $text"
[ "$(printf '%s\n' "$text" | grep -c .)" -ge 5 ] || fail "glyphorizer-cli --placeholder printed: $text"
[ "$(printf '%s\n' "$text" | head -1 | tr -d '\n' | wc -m)" -eq 40 ] \
  || fail "glyphorizer-cli -w 40 printed rows of another width: $text"
"${clean_env[@]}" "$prefix/bin/glyphorizer-cli" --placeholder -w 40 -o "$prefix/out.png" \
  || fail "glyphorizer-cli -o out.png from the prefix exits $?"
[ -s "$prefix/out.png" ] || fail "glyphorizer-cli -o out.png wrote nothing"

# The metafile libraries are linked by the helper alone.
needed() { readelf -d "$1" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' '; }
for f in bin/glyphorizer bin/glyphorizer-cli; do
  case " $(needed "$prefix/$f")" in
    *" libemf2svg"* | *" libwmf"* | *" libQt6Svg"*) fail "$f links $(needed "$prefix/$f")" ;;
  esac
done
case " $(needed "$prefix/libexec/glyphorizer/glyphorizer-metafile")" in
  *" libemf2svg"*" libwmf"* | *" libwmf"*" libemf2svg"*) ;;
  *) fail "the helper does not link both metafile libraries: $(needed "$prefix/libexec/glyphorizer/glyphorizer-metafile")" ;;
esac
# Metafiles convert from the prefix through the helper; without it they fail
# with a message that names it, and other pictures still convert.
for f in drawing.emf drawing.wmf; do
  out=$("${clean_env[@]}" "$prefix/bin/glyphorizer-cli" -w 20 "$pictures/$f" 2>&1) \
    || fail "glyphorizer-cli $f from the prefix exits $?: $out"
done
mv "$prefix/libexec/glyphorizer/glyphorizer-metafile" "$prefix/helper-away"
out=$("${clean_env[@]}" "$prefix/bin/glyphorizer-cli" -w 20 "$pictures/drawing.wmf" 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "a metafile without the helper exits $rc"
case "$out" in
  *"glyphorizer-metafile, the program that draws metafiles, is not installed"*"$prefix/libexec/glyphorizer"*) ;;
  *) fail "a metafile without the helper says: $out" ;;
esac
"${clean_env[@]}" "$prefix/bin/glyphorizer-cli" -w 20 "$prefix/out.png" >/dev/null \
  || fail "a PNG picture without the metafile helper exits $?"
mv "$prefix/helper-away" "$prefix/libexec/glyphorizer/glyphorizer-metafile"

# The manual pages format without a warning.
if command -v groff >/dev/null; then
  for page in glyphorizer glyphorizer-cli; do
    warnings=$(zcat "$prefix/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -Wbreak -z 2>&1)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  done
fi
zgrep -q -- 'letters\\-per\\-row' "$prefix/share/man/man1/glyphorizer-cli.1.gz" \
  || fail "glyphorizer-cli.1 does not list the options of --help"
zgrep -q '^\.SH ENVIRONMENT' "$prefix/share/man/man1/glyphorizer-cli.1.gz" || fail "glyphorizer-cli.1 has no ENVIRONMENT"
# One date on both pages: the release's, not the day of the build.
dates=$(for page in glyphorizer glyphorizer-cli; do
  zcat "$prefix/share/man/man1/$page.1.gz" | sed -n 's/^\.TH [^ ]* "\{0,1\}1"\{0,1\} "\([^"]*\)".*/\1/p'
done | sort -u)
[ "$(wc -l <<<"$dates")" = 1 ] && [ -n "$dates" ] || fail "the manual pages carry the dates '$dates'"

# The completion, as bash calls it: options from --help, names of values
# quoted, pictures and folders as arguments.
complete_line() {
  "${clean_env[@]}" PATH="$prefix/bin:/usr/bin:/bin" bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _glyphorizer_cli; printf "%s\n" "${COMPREPLY[@]}"' _ \
    "$prefix/share/bash-completion/completions/glyphorizer-cli" glyphorizer-cli "$@" | sort | tr '\n' ' '
}
mkdir -p "$prefix/pics/sub" && touch "$prefix/pics/a.JPG" "$prefix/pics/b.txt"
for case in "--sty|--style --style2 " \
            "--style|B|Bold Bold\\ Italic " \
            "--back-color|Random|Random\\ Brush Random\\ Canvas " \
            "-f||bmp gif html jpg png rtf svg txt " \
            "$prefix/pics/|$prefix/pics/a.JPG $prefix/pics/sub "; do
  IFS='|' read -r -a words <<<"$case"
  expected=${words[-1]}; unset 'words[-1]'
  got=$(cd "$prefix" && complete_line "${words[@]}")
  [ "$got" = "$expected" ] || fail "completing '${words[*]}' gives '$got', not '$expected'"
done

[ $failures -eq 0 ] && echo "installed tree is complete"
exit $((failures > 0))
