#!/bin/sh
# The TWAIN path against tarnscan under Wine: an A4 colour page at 300 dpi from the simulated
# scanner as a native transfer through TWAINDSM and tarnwick.ds (twain_native_page.exe), and
# through tarnscan.exe to a PNM file, interleaved. Both are whole Wine processes, so both times
# hold a program's start under Wine; the Wine server is kept running through the runs and each
# program runs once untimed first, so that no time holds the start of a Wine session (minutes
# under qemu-user). Reports the median elapsed time of each and their ratio (goal: the TWAIN
# path within 1.2 x tarnscan).
# Usage: bench/twain_page.sh [BUILD_DIR] [RUNS]   (default build/win32, 5 runs; the prefix is the
# one the win32 tests made, build/win32/wineprefix)
set -eu
cd "$(dirname "$0")/.."
build="$(cd "${1:-build/win32}" && pwd)"
runs="${2:-5}"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all QEMU_RESERVED_VA=0xc0000000 WINEDLLOVERRIDES="mscoree,mshtml="
work="${TMPDIR:-/tmp}/twain_page.$$"
mkdir -p "$work"
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
wineserver -p

elapsed() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The same scanner as the data source's (its scanners.conf names this profile).
profile="esc-b8,adf,sheets=3"
scan_twain() { (cd "$build/tests/twain" && elapsed wine twain_native_page.exe); }
scan_tarnscan() {
    (cd "$build/tools/tarnscan" && elapsed wine tarnscan.exe -d "$profile" --format pnm --mode Color --resolution 300 \
        -x 210 -y 297 -o "$work/page.pnm")
}
scan_twain >/dev/null
scan_tarnscan >/dev/null
i=0
while [ "$i" -lt "$runs" ]; do
    scan_twain >> "$work/twain.runs"
    scan_tarnscan >> "$work/tarnscan.runs"
    i=$((i + 1))
done
twain=$(median < "$work/twain.runs")
tarnscan=$(median < "$work/tarnscan.runs")
printf 'A4 300 dpi colour under Wine, median of %s: TWAIN native %ss, tarnscan.exe %ss, ratio %s\n' "$runs" "$twain" \
    "$tarnscan" "$(awk -v a="$twain" -v b="$tarnscan" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
