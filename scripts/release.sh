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
export TARNWICK_RELEASE_JOBS="$jobs"

echo "release: clean checkout of $(git -C "$root" rev-parse --short HEAD) in $src"
sh "$root/scripts/clean-checkout.sh" "$root" "$src"

echo "release: Windows"
(cd "$src" && cmake --preset win32 -DBUILD_TESTING=OFF -DTARNWICK_RELEASE_DIR="$out" >/dev/null &&
  cmake --build --preset win32 -j"$jobs" --target windows_release >/dev/null)
version=$(cat "$src/build/win32/tarnwick-version.txt")

sh "$root/scripts/debian-packages.sh" "$src" "$out" "$version" --arm64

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
