#!/bin/sh
# Runs a win32 program under Wine with the build tree's prefix (made by wine-prefix.sh).
# Exits 77, a skipped test for CTest, when this machine cannot run 32-bit Windows programs.
prefix="${TARNWICK_WINEPREFIX:-$(pwd)/wineprefix}"
if [ -f "$prefix/.unusable" ]; then
  echo "wine-run: skipped, this machine cannot run 32-bit Windows programs: $(cat "$prefix/.unusable")" >&2
  exit 77
fi
# Where the kernel cannot run 32-bit code, Wine runs through qemu-user, which needs the
# low address space kept free for Windows.
export QEMU_RESERVED_VA=0xc0000000
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
