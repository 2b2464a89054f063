#!/bin/sh
# The network scanner server against tarnscan: an A4 colour page at 300 dpi as JPEG from the
# simulated scanner, fetched with curl from tarnwick-escl on a loopback of its own, and written by
# tarnscan, in the same run. Reports the median elapsed time of each and their ratio (goal: the
# server within 1.2 x tarnscan), when the first bytes of the page came (goal: before a tenth of
# the page is scanned), and the server's CPU per page against tarnscan's.
# Usage: bench/escl_page.sh [BUILD_DIR] [RUNS]   (default build/linux, 5 runs; root, for unshare -n)
set -eu
cd "$(dirname "$0")/.."
if [ -z "${ESCL_BENCH_IN_NAMESPACE:-}" ]; then
    ESCL_BENCH_IN_NAMESPACE=1 exec unshare -n sh "$0" "$@"
fi
ip link set lo up
build="${1:-build/linux}"
runs="${2:-5}"
server="$build/escl/tarnwick-escl"
tarnscan="$build/tools/tarnscan/tarnscan"
work="${TMPDIR:-/tmp}/escl_page.$$"
mkdir -p "$work"
profile="esc-b8,area=8.5x11.7"
port=18091
"$server" --config /dev/null --localhost --port "$port" --no-discovery --device "$profile" 2> "$work/server.log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
until curl -s -o /dev/null "http://127.0.0.1:$port/eSCL/ScannerStatus"; do sleep 0.1; done
printf '%s' '<scan:ScanSettings xmlns:pwg="http://www.pwg.org/schemas/2010/12/sm" xmlns:scan="http://schemas.hp.com/imaging/escl/2011/05/03"><pwg:InputSource>Platen</pwg:InputSource><scan:ColorMode>RGB24</scan:ColorMode><pwg:DocumentFormat>image/jpeg</pwg:DocumentFormat><scan:XResolution>300</scan:XResolution><scan:YResolution>300</scan:YResolution></scan:ScanSettings>' > "$work/settings.xml"

# CPU seconds the server has used so far (user + system).
server_cpu() {
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$server_pid/stat"
}

# "elapsed first_byte cpu" of one page through the server: the job's POST and its page's GET as
# curl times them (from the request to the last byte), and when the page's first byte came.
through_server() {
    before=$(server_cpu)
    curl -s -D "$work/headers" -o /dev/null -w '%{time_total}' -X POST -H 'Content-Type: text/xml' \
        --data-binary @"$work/settings.xml" "http://127.0.0.1:$port/eSCL/ScanJobs" > "$work/post"
    location=$(tr -d '\r' < "$work/headers" | sed -n 's/^[Ll]ocation: //p')
    times=$(curl -s -o "$work/server.jpg" -w '%{time_starttransfer} %{time_total}' \
        "http://127.0.0.1:$port$location/NextDocument")
    curl -s -o /dev/null -X DELETE "http://127.0.0.1:$port$location"
    after=$(server_cpu)
    echo "$times" | awk -v p="$(cat "$work/post")" -v b="$before" -v a="$after" \
        '{ printf "%.3f %.3f %.2f\n", p + $2, p + $1, a - b }'
}

# "elapsed cpu" of tarnscan writing the page.
direct() {
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$tarnscan" -d "$profile" --format jpeg --mode Color \
        --resolution 300 -o "$work/tarnscan.jpg" 2>/dev/null
    awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: > "$work/server.runs"
: > "$work/direct.runs"
i=0
# Interleaved, so that a change in the machine's load hits both alike.
while [ "$i" -lt "$runs" ]; do
    through_server >> "$work/server.runs"
    direct >> "$work/direct.runs"
    i=$((i + 1))
done
server_elapsed=$(cut -d' ' -f1 "$work/server.runs" | median)
first_byte=$(cut -d' ' -f2 "$work/server.runs" | median)
server_cpu_page=$(cut -d' ' -f3 "$work/server.runs" | median)
direct_elapsed=$(cut -d' ' -f1 "$work/direct.runs" | median)
direct_cpu=$(cut -d' ' -f2 "$work/direct.runs" | median)
printf 'A4 300 dpi colour JPEG, median of %s: server %s s (CPU %s s), tarnscan %s s (CPU %s s), ratio %s; first bytes after %s s\n' \
    "$runs" "$server_elapsed" "$server_cpu_page" "$direct_elapsed" "$direct_cpu" \
    "$(awk -v a="$server_elapsed" -v b="$direct_elapsed" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" "$first_byte"
cmp -s "$work/server.jpg" "$work/tarnscan.jpg" && echo "the server's JPEG equals tarnscan's byte for byte" ||
    echo "the server's JPEG differs from tarnscan's"
