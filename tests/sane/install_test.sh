#!/bin/sh
# cmake --install (into a staging folder, DESTDIR) puts the backend where libsane finds it, a
# tarnwick line in dll.d/, tarnwick.conf naming the installed driver and simulator, and those.
# Usage: install_test.sh BUILD_DIR WORK_DIR
set -eu
build=$1
stage=$2/staged
rm -rf "$stage"
. "$build/sane/install_layout.sh"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

DESTDIR="$stage" cmake --install "$build" > "$2/install.log" || fail "cmake --install: $(cat "$2/install.log")"
[ -f "$stage$backend" ] || fail "no backend at $backend"
[ "$(grep -vc '^#' "$stage$config_dir/dll.d/tarnwick")" -eq 1 ] && grep -qx tarnwick "$stage$config_dir/dll.d/tarnwick" ||
  fail "dll.d/tarnwick does not name the backend"
grep -qx "driver $driver" "$stage$config_dir/tarnwick.conf" || fail "tarnwick.conf does not name the driver $driver"
grep -qx "simulator $simulator" "$stage$config_dir/tarnwick.conf" || fail "tarnwick.conf does not name the simulator $simulator"
grep -qx "sim esc-b8" "$stage$config_dir/tarnwick.conf" || fail "tarnwick.conf lists no simulated scanner"
[ -f "$stage$driver" ] && [ -f "$stage$simulator" ] || fail "the driver or the simulator is not installed"
# The backend exports the SANE entry points under both names, and nothing else.
nm -D --defined-only "$stage$backend" | awk '$2 ~ /^[TW]$/ { print $3 }' | sort > "$2/exports.txt"
grep -qx sane_tarnwick_init "$2/exports.txt" && grep -qx sane_init "$2/exports.txt" || fail "entry points missing"
! grep -v '^sane_' "$2/exports.txt" > /dev/null || fail "exports beyond the entry points: $(grep -v '^sane_' "$2/exports.txt")"
[ "$(wc -l < "$2/exports.txt")" -eq 28 ] || fail "not the 14 entry points under two names: $(cat "$2/exports.txt")"
echo "install: passed"
