#!/bin/sh
# The Debian binary packages of a clean checkout (packaging/debian, dpkg-buildpackage) into OUT:
#   *_VERSION_amd64.deb (the machine's architecture), and with --arm64, where the cross toolchain
#   and the arm64 libraries are installed, arm64/*_VERSION_arm64.deb, cross-built the same way.
# debian-packages.sh SOURCE OUT VERSION [--arm64]   (TARNWICK_RELEASE_JOBS: parallel jobs, default 2)
# SOURCE gets a debian/ folder and the build's obj-* folders; OUT must be SOURCE's parent, where
# dpkg-buildpackage puts what it makes.
set -eu
src=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
version=$3
arm64=${4:-}
jobs="${TARNWICK_RELEASE_JOBS:-2}"
[ "$(dirname "$src")" = "$out" ] || { echo "debian-packages: $out is not the parent of $src" >&2; exit 2; }

echo "packages: Debian packages $version"
rm -rf "$src/debian"
cp -r "$src/packaging/debian" "$src/debian"
cat > "$src/debian/changelog" <<CHANGES
tarnwick ($version) unstable; urgency=medium

  * Release $version.

 -- Tarnwick developers <tarnwick@tarnwick.invalid>  $(git -C "$src" log -1 --format=%cD)
CHANGES
# The network server's package only where this checkout has the server.
profiles=""
[ -f "$src/escl/CMakeLists.txt" ] || profiles="pkg.tarnwick.noescl"
rm -f "$out"/*.deb "$out"/*.ddeb "$out"/*.changes "$out"/*.buildinfo
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs nocheck" dpkg-buildpackage -b -us -uc ${profiles:+-P$profiles} >"$out/dpkg-buildpackage.log" 2>&1) ||
  { tail -n 40 "$out/dpkg-buildpackage.log"; exit 1; }

[ "$arm64" = --arm64 ] || exit 0
# arm64 (a Raspberry Pi); the packages go to arm64/, apart from the ones of this machine.
rm -rf "$out/arm64"
if command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 &&
   (cd "$src" && dpkg-checkbuilddeps -aarm64 -Pcross${profiles:+,$profiles}) >"$out/arm64-builddeps.log" 2>&1; then
  echo "packages: Debian packages $version for arm64"
  (cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs nocheck" \
     dpkg-buildpackage -b -us -uc -aarm64 -Pcross,nocheck${profiles:+,$profiles} >"$out/dpkg-buildpackage-arm64.log" 2>&1) ||
    { tail -n 40 "$out/dpkg-buildpackage-arm64.log"; exit 1; }
  mkdir "$out/arm64"
  mv "$out"/*_arm64.deb "$out"/*_arm64.changes "$out"/*_arm64.buildinfo "$out/arm64/"
else
  echo "packages: SKIPPED arm64 packages: no cross toolchain or arm64 libraries (README, Releases); $(tail -n 1 "$out/arm64-builddeps.log" 2>/dev/null)"
fi
