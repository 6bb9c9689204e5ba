#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages the build, the tests and the program need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6
  # the tests write their TIFF pictures with Qt's TIFF writer
  qt6-image-formats-plugins
  libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libgif-dev libimagequant-dev libpng-dev
  # libwmf draws text with the URW base-35 Type 1 fonts
  libemf2svg-dev libwmf-dev fonts-urw-base35
  # every library `pkg-config --libs libwmf` names, whether or not libwmf-dev pulls it in
  libfreetype-dev libx11-dev libexpat1-dev zlib1g-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth
  # installing: the tool's manual page is made from its --help; the tests check
  # the desktop entry and the AppStream metadata with their validators
  help2man desktop-file-utils appstream
  # the TIFF decoder uses libtiff directly
  libtiff-dev
  # the PNG encoder deflates with libdeflate
  libdeflate-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing missing packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
