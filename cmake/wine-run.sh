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
wine "$@"
status=$?
# A test that ran reports 0 or 1 (GoogleTest). Anything else is Wine or the emulator
# failing to run it at all, which qemu-user does now and then: one more try.
if [ "$status" -ne 0 ] && [ "$status" -ne 1 ] && [ "$status" -ne 77 ]; then
  echo "wine-run: the program did not run to completion (status $status); running it once more" >&2
  wine "$@"
  status=$?
fi
exit $status
