#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds, and starts Glyphorizer. Without a display it
# converts the built-in picture with glyphorizer-cli and prints the text.
set -euo pipefail
cd "$(dirname "$0")"
# What installing and building say goes to standard error, so that
# ./run.sh > art.txt holds the art alone.
./scripts/install-deps.sh >&2
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" >&2
if [ -x build/app/glyphorizer ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/app/glyphorizer "$@"
elif [ -x build/cli/glyphorizer-cli ]; then
  exec build/cli/glyphorizer-cli --placeholder "$@"
else
  echo "Built. The program and its command line tool are not part of this build yet." >&2
fi
