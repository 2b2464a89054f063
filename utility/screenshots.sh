#!/bin/sh
# Pictures of the utility page and of the calibration dialog as a user in Japan sees them, taken
# under Xvfb from the win32 build (the page talks to the fake scanner of the tests).
#   utility/screenshots.sh [win32-build-dir] [output-dir] [view...]
# The views are "page" and "calibration" (both when none is named).
# Needs xvfb-run, ImageMagick (import, convert), Wine and the ja_JP.UTF-8 locale; Wine's prefix is
# TARNWICK_WINEPREFIX, else the build tree's (made by the win32 tests' "wine" fixture).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
out=${2:-$root/docs}
views="page calibration"
if [ $# -gt 2 ]; then
  shift 2
  views="$*"
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
bin="$build/tests/utility"
[ -f "$bin/ostrel_showcase.exe" ] || { echo "build the win32 preset first ($bin/ostrel_showcase.exe)" >&2; exit 1; }

# OSTREL_SCREENSHOT_DISPLAY names a running X server (e.g. one that already hosts a warm Wine
# prefix given by TARNWICK_WINEPREFIX); otherwise a fresh Xvfb is started.
if [ -n "${OSTREL_SCREENSHOT_DISPLAY:-}" ]; then
  export DISPLAY="$OSTREL_SCREENSHOT_DISPLAY" LANG=ja_JP.UTF-8
elif [ "${OSTREL_INSIDE_XVFB:-}" != 1 ]; then
  export OSTREL_INSIDE_XVFB=1 LANG=ja_JP.UTF-8
  exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$build" "$out" $views
fi

export TARNWICK_WINEPREFIX="${TARNWICK_WINEPREFIX:-$build/wineprefix}"
cd "$bin"
for view in $views; do
  rm -f "ready.$view" "done.$view"
  sh "$root/cmake/wine-run.sh" ostrel_showcase.exe "$view" &
  shown=$!
  waited=0
  while [ ! -f "ready.$view" ] && kill -0 "$shown" 2>/dev/null && [ "$waited" -lt 1200 ]; do
    sleep 2
    waited=$((waited + 2))
  done
  if [ -f "ready.$view" ]; then
    sleep 3
    import -window root "$out/.ostrel-$view-screen.png"
    convert "$out/.ostrel-$view-screen.png" -trim +repage "$out/ostrel-$view.png"
    rm -f "$out/.ostrel-$view-screen.png"
    echo "wrote $out/ostrel-$view.png"
  else
    echo "the $view did not show within ${waited}s" >&2
  fi
  touch "done.$view"
  wait "$shown" || true
  rm -f "ready.$view" "done.$view"
done
