#!/bin/sh
# A picture of the scan dialog (English, with a preview of the simulated scanner's chart and a
# dragged area), taken under Xvfb from the win32 build.
#   twain/dialog/screenshot.sh [win32-build-dir] [output-file]
# Needs xvfb-run, ImageMagick (import, convert) and Wine; Wine's prefix is TARNWICK_WINEPREFIX,
# else the build tree's (made by the win32 tests' "wine" fixture).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
out=${2:-$root/docs/twain-dialog.png}
bin="$build/tests/twain_dialog"
[ -f "$bin/twain_dialog_showcase.exe" ] || { echo "build twain_dialog_showcase in the win32 preset first" >&2; exit 1; }
if [ "${TWAIN_DIALOG_INSIDE_XVFB:-}" != 1 ]; then
  export TWAIN_DIALOG_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$build" "$out"
fi

export TARNWICK_WINEPREFIX="${TARNWICK_WINEPREFIX:-$build/wineprefix}" TARNWICK_WINE_WINDOWS=1
cd "$bin"
rm -f ready.dialog done.dialog
sh "$root/cmake/wine-run.sh" twain_dialog_showcase.exe &
shown=$!
waited=0
while [ ! -f ready.dialog ] && kill -0 "$shown" 2>/dev/null && [ "$waited" -lt 1200 ]; do
  sleep 2
  waited=$((waited + 2))
done
status=0
if [ -f ready.dialog ]; then
  sleep 3
  import -window root "$out.screen.png"
  convert "$out.screen.png" -trim +repage "$out"
  rm -f "$out.screen.png"
  echo "wrote $out"
else
  echo "the dialog did not show within ${waited}s" >&2
  status=1
fi
touch done.dialog
wait "$shown" || true
rm -f ready.dialog done.dialog
exit $status
