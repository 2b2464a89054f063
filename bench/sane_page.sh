#!/bin/sh
# The SANE path against tarnscan: an A4 colour page at 600 dpi from the simulated scanner through
# scanimage (with the backend as its libsane) and through tarnscan, both to PNM, in the same run.
# Reports the median elapsed and CPU time of each and their ratio (goal: the SANE path within
# 1.2 x tarnscan), and the peak memory of scanimage for the A4 page and for a page twice as tall
# (it must not grow with the page height).
# Usage: bench/sane_page.sh [BUILD_DIR] [RUNS]   (default build/linux, 5 runs)
set -eu
cd "$(dirname "$0")/.."
build="${1:-build/linux}"
runs="${2:-5}"
scanimage="${SCANIMAGE:-build/sane-frontend/usr/bin/scanimage}"
tarnscan="$build/tools/tarnscan/tarnscan"
work="${TMPDIR:-/tmp}/sane_page.$$"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
[ -x "$scanimage" ] || { echo "scanimage missing at $scanimage (scripts/setup.sh extracts it)" >&2; exit 1; }
printf 'sim esc-b8,area=8.5x11.7\nsim fs-b8,area=8.5x11.7\nsim esc-b8,area=8.5x23.4\nsim fs-b8,area=8.5x23.4\n' > "$work/tarnwick.conf"

# "elapsed cpu peak_kib" of one run of a program.
measure() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" 2>/dev/null
    read -r elapsed user system peak < "$work/time"
    awk -v e="$elapsed" -v u="$user" -v s="$system" -v p="$peak" 'BEGIN { printf "%s %.2f %s\n", e, u + s, p }'
}

# One page each way; they print what measure prints.
sane() {  # profile height_mm
    measure env LD_LIBRARY_PATH="$build/tests/sane/as-libsane" SANE_CONFIG_DIR="$work" \
        "$scanimage" -d "tarnwick:sim:$1" --format=pnm --mode Color --resolution 600 -x 210 -y "$2" -o "$work/sane.pnm"
}

direct() {  # profile height_mm
    measure "$tarnscan" -d "$1" --format pnm --mode Color --resolution 600 -x 210 -y "$2" -o "$work/tarnscan.pnm"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for engine in esc-b8 fs-b8; do
    profile="$engine,area=8.5x11.7"
    : > "$work/sane.runs"
    : > "$work/direct.runs"
    # Interleaved, so that a change in the machine's load hits both alike.
    i=0
    while [ "$i" -lt "$runs" ]; do
        sane "$profile" 297 >> "$work/sane.runs"
        direct "$profile" 297 >> "$work/direct.runs"
        i=$((i + 1))
    done
    sane_elapsed=$(cut -d' ' -f1 "$work/sane.runs" | median)
    sane_cpu=$(cut -d' ' -f2 "$work/sane.runs" | median)
    direct_elapsed=$(cut -d' ' -f1 "$work/direct.runs" | median)
    direct_cpu=$(cut -d' ' -f2 "$work/direct.runs" | median)
    sane_peak=$(cut -d' ' -f3 "$work/sane.runs" | median)
    set -- $(sane "$engine,area=8.5x23.4" 594)
    tall_peak=$3
    printf '%-7s A4 600 dpi colour (%d MB): scanimage %ss (cpu %ss), tarnscan %ss (cpu %ss), ratio %s elapsed, %s cpu\n' \
        "$engine" $(($(wc -c < "$work/tarnscan.pnm") / 1000000)) "$sane_elapsed" "$sane_cpu" "$direct_elapsed" "$direct_cpu" \
        "$(ratio "$sane_elapsed" "$direct_elapsed")" "$(ratio "$sane_cpu" "$direct_cpu")"
    printf '        scanimage peak RSS: %d KiB for 210x297 mm, %d KiB for 210x594 mm\n' "$sane_peak" "$tall_peak"
done
