#!/bin/sh
# tarnwick-escl driven by a client nobody here wrote: Debian's scanimage with Debian's network
# scanner client library as its backend, configured with the server's address and its discovery
# off, on a loopback of its own. Usage: escl_client_test.sh CASE
#   list     scanimage -L finds the server; -A shows the scanner's resolutions, modes and sources
#   pages    grey and colour pages equal, pixel for pixel, tarnscan's pages of the same scanner
#   feeder   a batch from the feeder ends with the stack: one file per sheet
#   cancel   SIGINT in mid-page cancels; the next page scans normally
# Environment: ESCL_SERVER, TARNSCAN, WORK_DIR, SCANIMAGE, CLIENT_LIBRARY, STUB_DIR.
set -eu
. "$(dirname "$0")/escl_test_lib.sh"
for needed in "$SCANIMAGE" "$CLIENT_LIBRARY"; do
  if [ ! -f "$needed" ]; then
    echo "SKIPPED: $needed is missing (scripts/setup.sh takes it out of Debian's package)" >&2
    exit 77
  fi
done
enter_namespace "$@"
case_name=$1
work="$WORK_DIR/$case_name"
rm -rf "$work"
mkdir -p "$work"
cat > "$work/airscan.conf" <<CONF
[devices]
"Tarnwick Test" = http://127.0.0.1:$port/eSCL, eSCL
[options]
discovery = disable
ws-discovery = off
CONF
device="e0:Tarnwick Test"

# scanimage with the client library as its backend.
client_environment() {
  export SANE_CONFIG_DIR="$work" LD_LIBRARY_PATH="$STUB_DIR" LD_PRELOAD="$CLIENT_LIBRARY"
}

client() {
  (client_environment && exec "$SCANIMAGE" "$@")
}

# same_pixels A B: the two images hold the same pixels.
same_pixels() {
  compare -metric AE "$1" "$2" null: 2> "$work/ae" || true
  [ "$(cat "$work/ae")" = 0 ] || fail "$1 differs from $2 in $(cat "$work/ae") pixels"
}

case $case_name in
list)
  start_server esc-b8,adf,sheets=1
  client -L > "$work/list"
  grep -qF "device \`$device'" "$work/list" || fail "scanimage -L does not list the server: $(cat "$work/list")"
  client -d "$device" -A > "$work/options"
  grep -q -- '--resolution 75|100|150|200|300|400|600|1200dpi' "$work/options" || fail "resolutions not offered"
  grep -q -- '--mode Color|Gray' "$work/options" || fail "modes not offered"
  grep -q -- '--source Flatbed|ADF' "$work/options" || fail "sources not offered"
  grep -q -- '-x 0..215.9mm' "$work/options" || fail "the flatbed's width not offered"
  ;;

pages)
  start_server esc-b8
  for mode in Gray Color; do
    client -d "$device" --mode "$mode" --resolution 75 --format=png -o "$work/client-$mode.png"
    "$TARNSCAN" -d esc-b8 --mode "$mode" --resolution 75 --format png -o "$work/tarnscan-$mode.png" 2>/dev/null
    same_pixels "$work/client-$mode.png" "$work/tarnscan-$mode.png"
  done
  ;;

feeder)
  start_server esc-b8,adf,sheets=3
  client -d "$device" --source ADF --mode Gray --resolution 75 --format=png --batch="$work/sheet%d.png" \
    2> "$work/client.log" || fail "the batch failed: $(cat "$work/client.log")"
  [ "$(ls "$work"/sheet*.png | wc -l)" = 3 ] || fail "not one file per sheet: $(ls "$work")"
  "$TARNSCAN" -d esc-b8,adf --source ADF --mode Gray --resolution 75 --format png -o "$work/tarnscan.png" 2>/dev/null
  same_pixels "$work/sheet3.png" "$work/tarnscan.png"
  ;;

cancel)
  start_server esc-b8
  # The job is scanimage itself (exec), with SIGINT back to its default: sh ignores it in
  # background jobs.
  (client_environment && exec env --default-signal=INT "$SCANIMAGE" -d "$device" --mode Color --resolution 600 \
    --format=png -o "$work/cancelled.png") 2> "$work/client.log" &
  scanning=$!
  # Once the page is on its way, interrupt.
  tries=0
  until curl -s "$base/ScannerStatus" | grep -q '<pwg:JobState>Processing</pwg:JobState>'; do
    kill -0 "$scanning" 2>/dev/null || fail "scanimage ended before its page was on its way"
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || { kill "$scanning"; fail "no page on its way after 60 s: $(cat "$work/client.log")"; }
    sleep 0.1
  done
  kill -INT "$scanning"
  # The server's side first: the client deletes the job, the page is cancelled, the scanner idle.
  tries=0
  until curl -s "$base/ScannerStatus" > "$work/status" &&
      grep -q '<pwg:JobState>Canceled</pwg:JobState>' "$work/status" && grep -q '<pwg:State>Idle' "$work/status"; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the server's job was not cancelled: $(cat "$work/status")"
    sleep 0.1
  done
  # The client library now and then waits on after its cancel was answered (seen about once in
  # ten runs, with the server idle and every connection closed); it is ended then, as that is
  # not the server's fault, and said so.
  tries=0
  while kill -0 "$scanning" 2>/dev/null && [ "$tries" -lt 300 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  if kill -0 "$scanning" 2>/dev/null; then
    echo "NOTE: scanimage still waits after its cancel was answered; ended" >&2
    kill "$scanning"
    wait "$scanning" || true
  else
    wait "$scanning" && fail "the interrupted scan reported success: $(cat "$work/client.log")" || true
    grep -q 'Operation was cancel' "$work/client.log" || fail "scanimage did not cancel: $(cat "$work/client.log")"
  fi
  client -d "$device" --mode Gray --resolution 75 --format=png -o "$work/after.png" 2> "$work/after.log" ||
    fail "the page after the cancel failed: $(cat "$work/after.log")"
  "$TARNSCAN" -d esc-b8 --mode Gray --resolution 75 --format png -o "$work/tarnscan.png" 2>/dev/null
  same_pixels "$work/after.png" "$work/tarnscan.png"
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac
echo "passed: $case_name"
