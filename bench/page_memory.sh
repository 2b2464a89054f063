#!/bin/sh
# Peak memory of tarnscan (the program, the driver and the simulated scanner in one process) for
# an A4-wide colour page at 600 dpi and for a page twice as tall: the peak must not grow with the
# page height, since lines are streamed from the scanner to the file.
# Usage: bench/page_memory.sh [path/to/tarnscan]   (default: build/linux/tools/tarnscan/tarnscan)
set -eu
cd "$(dirname "$0")/.."
tarnscan="${1:-build/linux/tools/tarnscan/tarnscan}"
out="${TMPDIR:-/tmp}/page_memory.$$.pnm"
trap 'rm -f "$out"' EXIT

peak_kib() {  # profile, height in mm
    /usr/bin/time -f '%M' -o "$out.rss" "$tarnscan" -d "$1" --mode Color --resolution 600 -x 210 -y "$2" \
        --format pnm -o "$out" 2>/dev/null
    size=$(wc -c < "$out")
    echo "$(cat "$out.rss") $size"
    rm -f "$out.rss"
}

status=0
for engine in esc-b8 fs-b8; do
    set -- $(peak_kib "$engine,area=8.5x11.7" 297)
    single_kib=$1 single_bytes=$2
    set -- $(peak_kib "$engine,area=8.5x23.4" 594)
    double_kib=$1 double_bytes=$2
    printf '%-7s page 210x297 mm: %4d MB written, peak RSS %6d KiB | page 210x594 mm: %4d MB written, peak RSS %6d KiB\n' \
        "$engine" $((single_bytes / 1000000)) "$single_kib" $((double_bytes / 1000000)) "$double_kib"
    # Allow 10 % for allocator noise; a page held in memory would double the peak.
    if [ "$double_kib" -gt $((single_kib + single_kib / 10)) ]; then
        echo "  peak memory grows with the page height" >&2
        status=1
    fi
done
exit $status
