#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds, and starts Glyphorizer. Without a display it
# converts the built-in picture with glyphorizer-cli and prints the text.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/app/glyphorizer ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/app/glyphorizer "$@"
elif [ -x build/cli/glyphorizer-cli ]; then
  exec build/cli/glyphorizer-cli --placeholder "$@"
else
  echo "Built. The program and its command line tool are not part of this build yet."
fi
