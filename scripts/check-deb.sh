#!/usr/bin/env bash
# check-deb.sh DEB: installs the Debian package on a fresh Debian 12 and starts
# both programs there, as a user who has nothing else installed would.
#
# The fresh root is a copy of the minimal Debian 12 root that
# ../shared/tools/fresh-machine-check keeps in $FRESH_CACHE/base (made there on
# its first run; this script never changes it). Inside the copy:
#     apt-get install --no-install-recommends ./glyphorizer_*.deb
# (so the package's own dependencies must be enough), then both programs'
# --version, the tool converting its built-in picture and one picture of every
# type it reads, and the window starting on the offscreen platform, then under
# Xvfb. The TIFF, EMF and WMF pictures come from the shared corpus
# (../shared/corpus, or $GLYPH_CORPUS) when it is there. Needs root (chroot)
# and the package archive apt on this machine uses.
# Exit 0 when every step passes; the output says what happened.
set -u
deb=$(realpath "${1:?usage: check-deb.sh path/to/glyphorizer_VERSION_ARCH.deb}")
[ -f "$deb" ] || { echo "no such package: $deb"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (chroot)"; exit 2; }
base=${FRESH_CACHE:-/var/tmp/fresh-machine}/base
[ -f "$base/.ready" ] || { echo "no fresh root in $base: run ../shared/tools/fresh-machine-check once"; exit 2; }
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
    dpkg -L glyphorizer | grep -E "bin/|\.desktop|metainfo|scalable|256x256|man1|completions"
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
