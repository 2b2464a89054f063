#!/bin/sh
# Runs every test of both targets (the builds come from scripts/setup.sh), the Debian packages'
# install test, the fuzzer for a minute, and the linux suite again under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer. Ends with one line per target (passed, failed
# and skipped counts, and what the Wine runs skipped or ran again) and a last line
# `total: N passed, N failed, N skipped`.
# The exit status is non-zero when anything failed.
set -eu
cd "$(dirname "$0")/.."
results="$(pwd)/build/test-results"
mkdir -p "$results"
rm -f "$results"/*.log "$results"/summary
wine_notes=build/win32/wineprefix/.wine-run-notes

# ctest of PRESET, its output kept; its counts become the preset's summary line.
run_ctest() {
  preset="$1"
  shift
  ctest --preset "$preset" "$@" 2>&1 | tee "$results/$preset.log" || true
  summarise_ctest "$preset" "$results/$preset.log" "$(wine_remarks "$preset")"
}

# "PRESET: P passed, F failed, S skipped[ (REMARKS)]" from ctest's closing lines. ctest counts a
# skipped test among the passed ones and lists it (and disabled ones) under "did not run"; a
# preset whose tests did not run at all counts as one failure.
summarise_ctest() {
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$2" 2>/dev/null | tail -n 1)
  if [ -z "$counts" ]; then
    record "$1" 0 1 0 "no test results${3:+; $3}"
    return
  fi
  set -- "$1" "$2" "$3" $counts
  # Skipped tests are among ctest's total, disabled ones are not.
  set -- "$@" $(awk '/^The following tests did not run:/ { listed = 1; next }
                    listed && /^$/ { listed = 0 }
                    listed && / \(Skipped\)$/ { skipped++ }
                    listed && / \(Disabled\)$/ { disabled++ }
                    END { print skipped + 0, disabled + 0 }' "$2")
  record "$1" $(($5 - $4 - $6)) "$4" $(($6 + $7)) "$3"
}

# What cmake/wine-run.sh noted: Wine tests skipped (Wine unusable, time budget used up) and
# programs run again after Wine or qemu ended them early.
wine_remarks() {
  [ "$1" = win32 ] && [ -f "$wine_notes" ] || return 0
  unusable=$(grep -c '^unusable ' "$wine_notes" || true)
  budget=$(grep -c '^budget ' "$wine_notes" || true)
  reruns=$(sed -n 's/^rerun \([^ ]*\) \([0-9]*\)$/\1 (\2 runs)/p' "$wine_notes" | paste -s -d, - | sed 's/,/, /g')
  remarks=""
  [ "$unusable" -eq 0 ] || remarks="Wine tests skipped, Wine unusable here ($(sed -n 's/^unusable [^ ]* //p' "$wine_notes" | head -n 1)): $unusable programs"
  [ "$budget" -eq 0 ] || remarks="${remarks:+$remarks; }Wine tests skipped, time budget used up: $budget programs"
  [ -z "$reruns" ] || remarks="${remarks:+$remarks; }run again: $reruns"
  echo "$remarks"
}

# One summary line: target, passed, failed, skipped, remarks.
record() {
  echo "$1: $2 passed, $3 failed, $4 skipped${5:+ ($5)}" >> "$results/summary"
}

# The Debian packages of this commit, from a clean checkout, built on one core while the Wine
# tests (one Wine process at a time) leave the other idle, then installed into a throwaway Debian
# 12 root, used and purged (tests/release/debian_install_test.sh), in the background as well.
packages=build/test-packages
packages_log=build/test-results/debian-packages.log
start_packages() {
  (sh scripts/clean-checkout.sh . "$packages/source" &&
   TARNWICK_RELEASE_JOBS=1 sh scripts/debian-packages.sh "$packages/source" "$packages" "$(cat build/linux/tarnwick-version.txt)" ||
     exit 1
   sh tests/release/debian_install_test.sh "$packages" build/release-cache) >"$packages_log" 2>&1 &
  packages_job=$!
}
finish_packages() {
  status=0
  wait "$packages_job" || status=$?
  case "$status" in
    0) record debian_install 1 0 0 ;;
    77) record debian_install 0 0 1 "$(grep 'SKIPPED' "$packages_log" | tail -n 1)" ;;
    *) record debian_install 0 1 0 "see $packages_log" ;;
  esac
}

rm -f "$wine_notes"
# debian_install runs once, below, on the packages this run builds.
run_ctest linux -E '^debian_install$'
start_packages
# Win32 tests run under Wine, one process per test executable.
run_ctest win32 --timeout 1800
finish_packages
# What a scanner sends, fuzzed (clang, libFuzzer): a bounded run; findings go to build/fuzz/findings/.
if sh fuzz/run.sh 60; then record fuzz 1 0 0; else record fuzz 0 1 0 "findings in build/fuzz/findings/"; fi
# The sanitizer build: every test, the fault injection's thousands of failing port calls included.
[ -f build/linux-asan/CMakeCache.txt ] || cmake --preset linux-asan >/dev/null
if cmake --build --preset linux-asan -j"$(nproc)"; then
  run_ctest linux-asan -E '^debian_install$'
else
  record linux-asan 0 1 0 "build failed"
fi

echo
cat "$results/summary"
awk '{ passed += $2; failed += $4; skipped += $6 }
     END { printf "total: %d passed, %d failed, %d skipped\n", passed, failed, skipped; exit failed > 0 }' \
  "$results/summary"
