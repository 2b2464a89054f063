#!/bin/sh
# Runs every test of both targets (the builds come from scripts/setup.sh), the fuzzer for a
# minute, and the linux suite again under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer.
set -eu
cd "$(dirname "$0")/.."
status=0
ctest --preset linux || status=1
# Win32 tests run under Wine, one process per test executable.
ctest --preset win32 --timeout 1800 || status=1
# What a scanner sends, fuzzed (clang, libFuzzer): a bounded run; findings go to build/fuzz/findings/.
sh fuzz/run.sh 60 || status=1
# The sanitizer build: every test, the fault injection's thousands of failing port calls included.
[ -f build/linux-asan/CMakeCache.txt ] || cmake --preset linux-asan >/dev/null
if cmake --build --preset linux-asan -j"$(nproc)"; then
  ctest --preset linux-asan || status=1
else
  status=1
fi
exit $status
