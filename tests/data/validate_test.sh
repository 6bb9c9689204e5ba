#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The desktop entry and the AppStream metadata pass the freedesktop and
# AppStream validators. Skipped (77) when a validator is not installed.
#   validate_test.sh DESKTOP_FILE METAINFO_FILE
set -uo pipefail
missing=()
command -v desktop-file-validate >/dev/null || missing+=(desktop-file-validate)
command -v appstreamcli >/dev/null || missing+=(appstreamcli)
if [ ${#missing[@]} -gt 0 ]; then
  echo "skipped: ${missing[*]} not installed (Debian: desktop-file-utils, appstream)"
  exit 77
fi
rc=0
out=$(desktop-file-validate "$1" 2>&1) || rc=1
# It reports hints and warnings with a zero exit; the entry has none.
[ -z "$out" ] || { echo "desktop-file-validate $1:"; echo "$out"; rc=1; }
appstreamcli validate --no-net --explain "$2" || rc=1
exit $rc
