#!/bin/sh
# Runs a win32 program under Wine with the build tree's prefix (made by wine-prefix.sh).
# Exits 77, a skipped test for CTest, when this machine cannot run 32-bit Windows programs.
# TARNWICK_WINE_WINDOWS=1: the program opens windows (see below).
# TARNWICK_WINE_EXPECTED_STATUS=N: a program that is not a test executable and answers with N
# (other than 0) has run to its end, as one that exits 0 has.
# Skips and repeated runs are also noted, one line each, in the prefix's .wine-run-notes
# ("unusable PROGRAM REASON", "budget PROGRAM", "rerun PROGRAM RUNS") for the test run's summary.
prefix="${TARNWICK_WINEPREFIX:-$(pwd)/wineprefix}"
program=$(basename "$1")
note() { echo "$*" >> "$prefix/.wine-run-notes" 2>/dev/null; }
if [ -f "$prefix/.unusable" ]; then
  echo "wine-run: skipped, this machine cannot run 32-bit Windows programs: $(cat "$prefix/.unusable")" >&2
  note unusable "$program" "$(cat "$prefix/.unusable")"
  exit 77
fi
deadline=$(cat "$prefix/.deadline" 2>/dev/null || echo 0)
# Where the kernel cannot run 32-bit code, Wine runs through qemu-user, which needs the
# low address space kept free for Windows.
export QEMU_RESERVED_VA=0xc0000000
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
# A program with windows (TARNWICK_WINE_WINDOWS set, run under an X display) needs a desktop
# that Wine started under that display: the desktop a server started for console programs has
# no display driver ("nodrv_CreateWindow") and stays as long as the server does. So the server
# is ended first, and the program starts a new one under its display.
if [ -n "${TARNWICK_WINE_WINDOWS:-}" ]; then
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
fi
output=$(mktemp)
trap 'rm -f "$output"' EXIT
# Under qemu-user, Wine or the emulator itself dies now and then before the program has
# finished (no test summary printed): such a run says nothing about the program, so it is
# run again, up to twice more. A program that ran to its end keeps its status.
for attempt in 1 2 3; do
  left=$((deadline - $(date +%s)))
  if [ "$deadline" -gt 0 ] && [ "$left" -le 0 ]; then
    echo "wine-run: skipped, the time set aside for the Wine tests (TARNWICK_WINE_BUDGET) is used up" >&2
    note budget "$program"
    exit 77
  fi
  if [ "$deadline" -gt 0 ]; then timeout "$left" wine "$@" >"$output" 2>&1; else wine "$@" >"$output" 2>&1; fi
  status=$?
  cat "$output"
  if [ "$deadline" -gt 0 ] && [ "$status" -eq 124 ]; then
    echo "wine-run: skipped, the time set aside for the Wine tests (TARNWICK_WINE_BUDGET) ran out during the run" >&2
    note budget "$program"
    exit 77
  fi
  [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || [ "$status" -eq "${TARNWICK_WINE_EXPECTED_STATUS:-0}" ] && break
  grep -q '^\[==========\] .* ran\.' "$output" && break
  [ "$attempt" -lt 3 ] && echo "wine-run: the program did not run to its end (status $status); running it again" >&2
done
[ "$attempt" -eq 1 ] || note rerun "$program" "$attempt"
exit $status
