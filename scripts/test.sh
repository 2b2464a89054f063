#!/bin/sh
# Runs every test of both targets (the builds come from scripts/setup.sh).
set -eu
cd "$(dirname "$0")/.."
status=0
ctest --preset linux || status=1
# Win32 tests run under Wine, one process per test executable.
ctest --preset win32 --timeout 1800 || status=1
exit $status
