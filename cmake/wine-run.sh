#!/bin/sh
# Runs a win32 program under Wine with the build tree's own prefix. Exits 77 (a skipped
# test for CTest) when this machine cannot run 32-bit Windows programs at all.
prefix="${TARNWICK_WINEPREFIX:-$(pwd)/wineprefix}"
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
if [ -f "$prefix/.unusable" ]; then
  echo "wine-run: this machine cannot run 32-bit Windows programs ($(cat "$prefix/.unusable"))" >&2
  exit 77
fi
exec wine "$@"
