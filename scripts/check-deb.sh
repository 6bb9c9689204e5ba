#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# check-deb.sh DEB: checks the Debian package as a distribution would, then
# installs it on a fresh Debian 12 and starts both programs there, as a user
# who has nothing else installed would.
#
# First lintian (when installed) on the package: no errors. The fresh root is
# a copy of a minimal Debian 12 root (debootstrap --variant=minbase) kept in
# $FRESH_CACHE/base, default /var/tmp/fresh-machine/base, the one
# ../shared/tools/fresh-machine-check keeps; made there when missing, never
# changed. Inside the copy:
#     apt-get install --no-install-recommends ./glyphorizer_*.deb
# (so the package's own dependencies must be enough), then both programs'
# --version, the tool converting its built-in picture and one picture of every
# type it reads, the metafiles through the helper program, neither main
# program linking the metafile libraries (ldd), and the window starting on
# the offscreen platform, then under Xvfb. The TIFF, EMF and WMF pictures come
# from the shared corpus (../shared/corpus, or $GLYPH_CORPUS) when it is
# there. Needs root (debootstrap, chroot) and the package archive apt on this
# machine uses.
# Exit 0 when every step passes; the output says what happened.
set -u
deb=$(realpath "${1:?usage: check-deb.sh path/to/glyphorizer_VERSION_ARCH.deb}")
[ -f "$deb" ] || { echo "no such package: $deb"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (chroot)"; exit 2; }
cache=${FRESH_CACHE:-/var/tmp/fresh-machine}
base=$cache/base

if command -v lintian >/dev/null; then
  echo "== lintian $(basename "$deb")"
  lintian --fail-on error --info "$deb" || { echo "fresh Debian 12: FAILED (lintian reports errors)"; exit 1; }
  echo "ok: no errors"
fi

if [ ! -f "$base/.ready" ]; then
  command -v debootstrap >/dev/null || { echo "debootstrap is missing (Debian: debootstrap)"; exit 2; }
  rm -rf "$base" && mkdir -p "$cache"
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
  [ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  echo "building a minimal Debian 12 root in $base ..."
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 \
    || { echo "debootstrap failed: see $cache/debootstrap.log"; exit 2; }
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$base/etc/apt/sources.list.d/" && rm -f "$base/etc/apt/sources.list"
  fi
  touch "$base/.ready"
fi
corpus=${GLYPH_CORPUS:-$(dirname "$(realpath "$0")")/../../shared/corpus}
run=$(mktemp -d /var/tmp/glyphorizer-deb-check.XXXXXX)

unmount_all() { for m in dev/pts dev sys proc; do umount -l "$run/root/$m" 2>/dev/null; done; }
cleanup() { unmount_all; rm -rf --one-file-system "$run"; }
trap cleanup EXIT
cp -a "$base" "$run/root"
cp /etc/resolv.conf "$run/root/etc/resolv.conf" 2>/dev/null
mkdir -p "$run/root/check"
cp "$deb" "$run/root/check/"
# Pictures the tool cannot write itself, when the shared corpus is there.
for f in tiff/image-rs/fax4.tiff emf/libemf2svg/test-034.emf wmf/libwmf/Eg.wmf; do
  [ -f "$corpus/$f" ] && cp "$corpus/$f" "$run/root/check/"
done
mount -t proc proc "$run/root/proc" && mount --rbind /sys "$run/root/sys" && mount --rbind /dev "$run/root/dev"

chroot "$run/root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive bash -c '
    cd /check; failed=0
    step() { echo "== $*"; }
    check() { if "$@"; then echo "ok"; else echo "FAILED (exit $?)"; failed=1; fi; }
    deb=$(ls -- *.deb)
    step "package $deb"
    dpkg-deb -f "$deb" Package Version Architecture Depends
    step "apt-get install --no-install-recommends ./$deb"
    apt-get update -qq >/dev/null 2>&1
    if apt-get install -y -q --no-install-recommends "./$deb" >/tmp/apt.log 2>&1; then
      grep -E "^(Setting up|[0-9]+ upgraded)" /tmp/apt.log | grep -E "upgraded|glyphorizer"
      echo "ok: $(grep -c "^Setting up" /tmp/apt.log) packages set up"
    else
      tail -n 20 /tmp/apt.log; echo "FAILED"; exit 1
    fi
    step "installed files"
    dpkg -L glyphorizer | grep -E "bin/|libexec/|\.desktop|metainfo|scalable|256x256|man1|completions|doc/"
    step "glyphorizer --version"; check glyphorizer --version
    step "glyphorizer-cli --version"; check glyphorizer-cli --version
    step "glyphorizer-cli --placeholder -w 60"; check glyphorizer-cli --placeholder -w 60
    for f in bmp jpg gif png; do
      glyphorizer-cli --placeholder -o "made.$f" >/dev/null 2>&1
    done
    for f in made.* fax4.tiff test-034.emf Eg.wmf; do
      [ -f "$f" ] || continue
      step "glyphorizer-cli --info $f"; check glyphorizer-cli --info "$f"
    done
    for f in test-034.emf Eg.wmf; do
      [ -f "$f" ] || continue
      step "glyphorizer-cli -w 60 -o $f.png $f (through the helper)"
      check glyphorizer-cli -w 60 -o "$f.png" "$f"
    done
    for p in /usr/bin/glyphorizer /usr/bin/glyphorizer-cli; do
      step "ldd $p: no metafile library"
      if ldd "$p" | grep -E "libemf2svg|libwmf|libuemf|libQt6Svg|not found"; then echo "FAILED"; failed=1; else echo "ok"; fi
    done
    step "ldd of the helper: every library found"
    if ldd /usr/libexec/glyphorizer/glyphorizer-metafile | grep "not found"; then echo "FAILED"; failed=1; else echo "ok"; fi
    step "glyphorizer (the window) on the offscreen platform for 5 seconds"
    QT_QPA_PLATFORM=offscreen timeout 5 glyphorizer made.png 2>/tmp/gui.err; rc=$?
    cat /tmp/gui.err
    if [ $rc -eq 124 ]; then echo "ok: still running after 5 seconds"; else echo "FAILED (exit $rc)"; failed=1; fi
    step "glyphorizer under Xvfb (xcb) for 5 seconds"
    apt-get install -y -q --no-install-recommends xvfb xauth >/dev/null 2>&1 || echo "could not install xvfb"
    xvfb-run -a timeout 5 glyphorizer made.png 2>/tmp/gui.err; rc=$?
    cat /tmp/gui.err
    if [ $rc -eq 124 ]; then echo "ok: still running after 5 seconds"; else echo "FAILED (exit $rc)"; failed=1; fi
    exit $failed'
rc=$?
if [ $rc -eq 0 ]; then echo "fresh Debian 12: the package installs and both programs start"; else echo "fresh Debian 12: FAILED"; fi
exit $rc
