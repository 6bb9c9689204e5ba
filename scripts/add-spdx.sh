#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# add-spdx.sh: puts the project's licence as an SPDX line into the first
# comment of every source file git knows (C++, CMake, shell) that lacks one:
# above the file's opening comment, after a script's #! line. A file that has
# the line is left alone, so running it again changes nothing. The licence
# itself is in COPYING.
set -euo pipefail
cd "$(git -C "$(dirname "$0")" rev-parse --show-toplevel)"
line='SPDX-License-Identifier: GPL-2.0-or-later'
changed=0
while IFS= read -r -d '' f; do
  [ -s "$f" ] || continue
  head -n 5 "$f" | grep -q 'SPDX-License-Identifier' && continue
  case "$f" in
    *.cpp | *.h | *.h.in) sed -i "1i // $line" "$f" ;;
    *) if head -n 1 "$f" | grep -q '^#!'; then sed -i "1a # $line" "$f"; else sed -i "1i # $line" "$f"; fi ;;
  esac
  changed=$((changed + 1))
done < <(git ls-files -z -- '*.cpp' '*.h' '*.h.in' '*CMakeLists.txt' '*.cmake' '*.sh' '*.bash')
echo "add-spdx: $changed files given the line"
