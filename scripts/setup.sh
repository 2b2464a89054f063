#!/bin/sh
# Sets up a Debian 12 machine (as root) to build and test both targets, then builds them.
# Idempotent: what is already there is left alone, so a second run only rebuilds.
set -eu
cd "$(dirname "$0")/.."

packages="cmake ninja-build g++ googletest libbenchmark-dev clang libclang-rt-14-dev
  g++-mingw-w64-i686 wine wine32:i386 xvfb xauth fonts-ipafont-gothic
  libpng-dev libtiff-dev libjpeg62-turbo-dev zlib1g-dev poppler-utils libtiff-tools imagemagick libyuv-dev valgrind
  qemu-user-static binfmt-support locales libpng16-16 libjpeg62-turbo zlib1g
  libusb-1.0-0-dev umockdev libumockdev-dev libwine-dev
  nsis build-essential debhelper lintian mmdebstrap pkgconf libjpeg-dev
  libcpp-httplib-dev libpugixml-dev libavahi-client-dev curl iproute2 libxml2 libgnutls30 libavahi-client3"

# Wine's 32-bit half needs the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt_update_needed=1
fi

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
elif [ "${apt_update_needed:-0}" = 1 ]; then
  apt-get update -qq
fi

# scanimage, the SANE frontend the backend's tests drive: Debian's program alone, unpacked from
# the downloaded sane-utils archive with dpkg-deb -x; that package is never installed, so no
# scanner library comes with it. The tests run it with the backend as its libsane.so.1. Its other
# libraries are the packages above.
frontend=build/sane-frontend
if [ ! -x "$frontend/usr/bin/scanimage" ]; then
  mkdir -p "$frontend/deb"
  # A machine set up before has no fresh package lists: fetch them when the download fails.
  (cd "$frontend/deb" && { apt-get download -qq sane-utils || { apt-get update -qq && apt-get download -qq sane-utils; }; })
  # Only scanimage is kept: the package's other programs are of no use here.
  dpkg-deb -x "$frontend"/deb/sane-utils_*.deb "$frontend/deb/tree"
  mkdir -p "$frontend/usr/bin"
  cp "$frontend/deb/tree/usr/bin/scanimage" "$frontend/usr/bin/scanimage"
  rm -rf "$frontend/deb"
fi

# The network scanner server's tests use a client nobody here wrote: Debian's sane-airscan
# backend library, taken alone out of its downloaded package like scanimage above (it is never
# installed: that would pull other drivers). The tests load it into scanimage; its own libraries are the packages above.
airscan=build/sane-frontend/airscan
if [ ! -f "$airscan/libsane-airscan.so.1" ]; then
  mkdir -p "$airscan/deb"
  (cd "$airscan/deb" && { apt-get download -qq sane-airscan || { apt-get update -qq && apt-get download -qq sane-airscan; }; })
  dpkg-deb -x "$airscan"/deb/sane-airscan_*.deb "$airscan/deb/tree"
  cp "$airscan"/deb/tree/usr/lib/*/sane/libsane-airscan.so.1 "$airscan/libsane-airscan.so.1"
  rm -rf "$airscan/deb"
fi

# The dialog tests run Wine with the Japanese code page.
locale -a 2>/dev/null | grep -qi '^ja_JP.utf-\?8$' || localedef -i ja_JP -f UTF-8 ja_JP.UTF-8

# Some virtual machines cannot execute 32-bit code; Wine then runs through qemu-user.
sh scripts/enable-i386.sh

for preset in linux win32; do
  [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
done
