#!/bin/sh
# Makes a release from a clean checkout of the current commit (uncommitted changes are not in
# it), into build/release/ or the folder given:
#   tarnwick-VERSION-win32.zip, -symbols.zip, -setup.exe   (the win32 preset's windows_release)
#   *_VERSION_amd64.deb                                     (dpkg-buildpackage on packaging/debian)
#   arm64/*_VERSION_arm64.deb                               (the same, cross-built, where the toolchain is)
# then checks the packages with lintian and installs them into a throwaway Debian 12 root
# (tests/release/debian_install_test.sh), and prints the sizes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/release}" && cd "${1:-$root/build/release}" && pwd)
src="$out/source"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}" CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
fi
jobs="${TARNWICK_RELEASE_JOBS:-2}"

echo "release: clean checkout of $(git -C "$root" rev-parse --short HEAD) in $src"
rm -rf "$src"
git clone -q --no-checkout "$root" "$src"
git -C "$src" checkout -q --detach "$(git -C "$root" rev-parse HEAD)"
# The tags of the repository, so the checkout names the same version.
git -C "$src" fetch -q --tags "$root"

echo "release: Windows"
(cd "$src" && cmake --preset win32 -DBUILD_TESTING=OFF -DTARNWICK_RELEASE_DIR="$out" >/dev/null &&
  cmake --build --preset win32 -j"$jobs" --target windows_release >/dev/null)
version=$(cat "$src/build/win32/tarnwick-version.txt")

echo "release: Debian packages $version"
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

# arm64 (a Raspberry Pi) built the same way where the cross toolchain and the arm64 libraries are
# there; the packages go to arm64/, apart from the ones installed below.
rm -rf "$out/arm64"
if command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 &&
   (cd "$src" && dpkg-checkbuilddeps -aarm64 -Pcross${profiles:+,$profiles}) >"$out/arm64-builddeps.log" 2>&1; then
  echo "release: Debian packages $version for arm64"
  (cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs nocheck" \
     dpkg-buildpackage -b -us -uc -aarm64 -Pcross,nocheck${profiles:+,$profiles} >"$out/dpkg-buildpackage-arm64.log" 2>&1) ||
    { tail -n 40 "$out/dpkg-buildpackage-arm64.log"; exit 1; }
  mkdir "$out/arm64"
  mv "$out"/*_arm64.deb "$out"/*_arm64.changes "$out"/*_arm64.buildinfo "$out/arm64/"
else
  echo "release: SKIPPED arm64 packages: no cross toolchain or arm64 libraries (README, Releases); $(tail -n 1 "$out/arm64-builddeps.log" 2>/dev/null)"
fi

echo "release: lintian"
lintian --fail-on error,warning "$out"/*.changes
[ ! -d "$out/arm64" ] || lintian --fail-on error,warning "$out"/arm64/*.changes

echo "release: installing the packages into a throwaway Debian 12 root"
status=0
sh "$root/tests/release/debian_install_test.sh" "$out" "$root/build/release-cache" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"

echo "release: files in $out"
for file in "$out"/*.deb "$out"/arm64/*.deb "$out"/*.zip "$out"/*.exe "$src"/build/win32/packaging/windows/stage/*/*.dll \
            "$src"/build/win32/packaging/windows/stage/*/*/*.dll "$src"/build/win32/packaging/windows/stage/*/*/*.ds \
            "$src"/build/win32/packaging/windows/stage/*/*.exe; do
  [ -f "$file" ] && printf '%10d  %s\n' "$(stat -c %s "$file")" "${file#"$out"/}"
done
