#!/bin/sh
# Debian's scanimage, a SANE frontend nobody here wrote, against the backend loaded as its
# libsane.so.1 and the simulated scanners. Usage: scanimage_test.sh CASE
#   list        scanimage -L lists the configured devices; -A shows the options with ranges
#   thorough    scanimage -T passes for every mode, depth and source
#   pages       a page in every mode and depth equals, byte for byte, tarnscan's page
#   batch       --batch from the feeder writes one file per sheet and ends when it is empty
#   interrupt   SIGINT in mid-page cancels; the next scanimage run scans normally
#   geometry    the area's edge as scanimage rounds it is taken; a feeder page is the feeder's length
#   sources     with the default area, every source of a scanner with a feeder and of one with a
#               transparency unit gives the same page through scanimage as through tarnscan,
#               whichever order scanimage is given the options in
# Environment: SCANIMAGE, BACKEND_LIB_DIR (holds libsane.so.1), TARNSCAN, WORK_DIR,
# SANITIZER_RUNTIME (the ASan runtime the backend needs preloaded; empty when not sanitized).
set -eu
case_name=$1

if [ ! -x "$SCANIMAGE" ]; then
  echo "SKIPPED: scanimage is not at $SCANIMAGE (scripts/setup.sh extracts Debian's sane-utils there)" >&2
  exit 77
fi

work="$WORK_DIR/$case_name"
rm -rf "$work"
mkdir -p "$work"
cat > "$work/tarnwick.conf" <<CONF
sim esc-b8
sim fs-b8
sim esc-b8,adf,sheets=3
sim esc-b8,adf,sheets=40
sim esc-b6,tpu
sim esc-b8,area=legal
sim fs-b8,adf,sheets=3
sim fs-b8,tpu
CONF

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The environment of scanimage with the backend as its libsane. A sanitized backend in an
# unsanitized program needs the sanitizer's runtime loaded first; the program's own leaks are
# not the backend's.
frontend_environment() {
  export LD_LIBRARY_PATH="$BACKEND_LIB_DIR" SANE_CONFIG_DIR="$work"
  if [ -n "${SANITIZER_RUNTIME:-}" ]; then
    export LD_PRELOAD="$SANITIZER_RUNTIME" ASAN_OPTIONS=detect_leaks=0
  fi
}

frontend() {
  (frontend_environment && exec "$SCANIMAGE" "$@")
}

# The raster of a PNM file: everything after its header (3 lines for P4, 4 otherwise).
raster() {
  lines=4
  [ "$(head -n 1 "$1")" = P4 ] && lines=3
  header=$(head -n "$lines" "$1" | wc -c)
  tail -c +"$((header + 1))" "$1"
}

# Magic, size and maximum value of a PNM file (the comment line left out).
shape() {
  lines=4
  [ "$(head -n 1 "$1")" = P4 ] && lines=3
  head -n "$lines" "$1" | grep -v '^#'
}

same_page() {
  [ "$(shape "$1")" = "$(shape "$2")" ] || fail "$1 and $2 differ in shape: $(shape "$1" | tr '\n' ' ') / $(shape "$2" | tr '\n' ' ')"
  raster "$1" > "$1.raster"
  raster "$2" > "$2.raster"
  cmp -s "$1.raster" "$2.raster" || fail "$1 and $2 differ in their pixels"
  [ -s "$1.raster" ] || fail "$1 has no pixels"
}

case "$case_name" in
list)
  frontend -L > "$work/list.txt"
  for name in "tarnwick:sim:esc-b8" "tarnwick:sim:fs-b8" "tarnwick:sim:esc-b8,adf,sheets=3" "tarnwick:sim:esc-b6,tpu"; do
    grep -F "device \`$name'" "$work/list.txt" > /dev/null || fail "scanimage -L does not list $name: $(cat "$work/list.txt")"
  done
  # Each simulated scanner by its own profile, so that a person can tell them apart.
  grep -F "device \`tarnwick:sim:esc-b8,adf,sheets=3' is a Tarnwick esc-b8,adf,sheets=3 virtual device" "$work/list.txt" > /dev/null ||
    fail "scanimage -L does not tell the feeder's model: $(cat "$work/list.txt")"
  frontend -d tarnwick:sim:esc-b8,adf,sheets=3 -A > "$work/options.txt"
  for line in "--mode Lineart|Gray|Color [Color]" "--depth 8|16bit [8]" "--resolution 50..1200dpi" "--source Flatbed|ADF" \
              "-l 0..215.9mm" "-t 0..297.18mm" "-x 0..215.9mm" "-y 0..297.18mm" "--brightness -3..3" \
              "--sharpness -2..2" "--threshold 0..255 (in steps of 1) [inactive]" "--analog-gamma 1|2.2|2.5|2.8|3" "--mirror[=(yes|no)]" \
              "--preview[=(yes|no)]" "--autofocus[=(yes|no)]" "--focus -64..190 (in steps of 1) [0]"; do
    grep -F -- "$line" "$work/options.txt" > /dev/null || fail "scanimage -A lacks '$line': $(cat "$work/options.txt")"
  done
  # The feeder's area once it is the source; Lineart makes the threshold active.
  frontend -d tarnwick:sim:esc-b8,adf,sheets=3 --source ADF --mode Lineart -A > "$work/adf-options.txt"
  for line in "-y 0..355.6mm [355.6]" "--threshold 0..255 (in steps of 1) [128]" "--depth 1bit [1]"; do
    grep -F -- "$line" "$work/adf-options.txt" > /dev/null || fail "scanimage -A from the feeder lacks '$line': $(cat "$work/adf-options.txt")"
  done
  ;;
thorough)
  for settings in "esc-b8 Flatbed Lineart 1" "esc-b8 Flatbed Gray 8" "esc-b8 Flatbed Gray 16" "esc-b8 Flatbed Color 8" \
                  "esc-b8 Flatbed Color 16" "fs-b8 Flatbed Gray 8" "fs-b8 Flatbed Color 16" \
                  "esc-b8,adf,sheets=40 ADF Lineart 1" "esc-b8,adf,sheets=40 ADF Gray 8" "esc-b8,adf,sheets=40 ADF Color 8" \
                  "esc-b6,tpu Transparency Gray 16" "esc-b6,tpu Transparency Color 8"; do
    set -- $settings
    frontend -d "tarnwick:sim:$1" -T --source "$2" --mode "$3" --depth "$4" --resolution 50 > "$work/thorough.txt" 2>&1 ||
      fail "scanimage -T with $settings: $(cat "$work/thorough.txt")"
    grep PASS "$work/thorough.txt" > /dev/null && ! grep FAIL "$work/thorough.txt" > /dev/null ||
      fail "scanimage -T with $settings: $(cat "$work/thorough.txt")"
  done
  ;;
pages)
  for settings in "esc-b8 Lineart 1 Lineart" "esc-b8 Gray 8 Gray" "esc-b8 Gray 16 Gray16" "esc-b8 Color 8 Color" \
                  "esc-b8 Color 16 Color48" "fs-b8 Lineart 1 Lineart" "fs-b8 Gray 16 Gray16" "fs-b8 Color 8 Color"; do
    set -- $settings
    name="$work/$1-$3-$4"
    frontend -d "tarnwick:sim:$1" --format=pnm --mode "$2" --depth "$3" --resolution 150 -l 10 -t 20 -x 60 -y 40 \
      -o "$name-sane.pnm" || fail "scanimage with $settings"
    "$TARNSCAN" -d "$1" --format pnm --mode "$4" --resolution 150 -l 10 -t 20 -x 60 -y 40 -o "$name-tarnscan.pnm" ||
      fail "tarnscan with $settings"
    same_page "$name-sane.pnm" "$name-tarnscan.pnm"
  done
  ;;
batch)
  (cd "$work" && frontend -d tarnwick:sim:esc-b8,adf,sheets=3 --source ADF --mode Gray --resolution 75 \
    --format=pnm --batch=page%d.pnm > batch.txt 2>&1) || fail "scanimage --batch: $(cat "$work/batch.txt")"
  for page in 1 2 3; do
    [ -s "$work/page$page.pnm" ] || fail "no page$page.pnm: $(cat "$work/batch.txt")"
  done
  [ ! -e "$work/page4.pnm" ] || fail "a fourth page from a feeder with three sheets"
  ;;
interrupt)
  # A4 at 600 dpi in colour into a pipe that is read slowly: after the first megabyte the
  # frontend waits on the full pipe, in mid-page, when the signal comes.
  mkfifo "$work/page.fifo"
  # The job is scanimage itself (exec), with SIGINT back to its default: sh ignores it in
  # background jobs.
  (frontend_environment && exec env --default-signal=INT "$SCANIMAGE" -d tarnwick:sim:esc-b8 --format=pnm --mode Color \
    --resolution 600) > "$work/page.fifo" 2> "$work/big.txt" &
  pid=$!
  exec 3< "$work/page.fifo"
  head -c 1000000 <&3 > /dev/null
  kill -0 "$pid" 2>/dev/null || fail "scanimage ended before the signal: $(cat "$work/big.txt")"
  kill -INT "$pid"
  cat <&3 > "$work/rest.pnm"
  exec 3<&-
  status=0
  wait "$pid" || status=$?
  # scanimage ends on its own (not killed by the signal, not crashed) without the whole page.
  [ "$status" -ne 0 ] && [ "$status" -lt 128 ] || fail "scanimage ended with $status after SIGINT: $(cat "$work/big.txt")"
  [ "$(wc -c < "$work/rest.pnm")" -lt 100000000 ] || fail "the whole page came after SIGINT"
  grep -F "Operation was cancelled" "$work/big.txt" > /dev/null || fail "the page was not cancelled: $(cat "$work/big.txt")"
  frontend -d tarnwick:sim:esc-b8 --format=pnm --mode Gray --resolution 100 -x 50 -y 50 -o "$work/after.pnm" ||
    fail "the scan after the interrupted one"
  "$TARNSCAN" -d esc-b8 --format pnm --mode Gray --resolution 100 -x 50 -y 50 -o "$work/reference.pnm"
  same_page "$work/after.pnm" "$work/reference.pnm"
  ;;
geometry)
  # 14 in at 50 dpi: 700 lines, from a legal flatbed given its length as a person types it, and
  # from the feeder whose area replaces the flatbed's.
  frontend -d tarnwick:sim:esc-b8,area=legal --format=pnm --mode Gray --resolution 50 -y 355.6 -o "$work/legal.pnm" \
    2> "$work/legal.txt" || fail "scanimage -y 355.6 on a legal flatbed: $(cat "$work/legal.txt")"
  [ "$(shape "$work/legal.pnm" | sed -n 2p)" = "425 700" ] || fail "the legal page is $(shape "$work/legal.pnm" | sed -n 2p)"
  frontend -d tarnwick:sim:esc-b8,adf,sheets=3 --format=pnm --mode Gray --resolution 50 --source ADF -o "$work/feeder.pnm" \
    2> "$work/feeder.txt" || fail "scanimage from the feeder: $(cat "$work/feeder.txt")"
  [ "$(shape "$work/feeder.pnm" | sed -n 2p)" = "425 700" ] || fail "the feeder page is $(shape "$work/feeder.pnm" | sed -n 2p)"
  ;;
sources)
  for settings in "esc-b8,adf,sheets=3 Flatbed" "esc-b8,adf,sheets=3 ADF" "esc-b6,tpu Flatbed" \
                  "esc-b6,tpu Transparency" "fs-b8,adf,sheets=3 ADF" "fs-b8,tpu Transparency"; do
    set -- $settings
    name="$work/$1-$2"
    "$TARNSCAN" -d "$1" --format pnm --mode Gray --resolution 50 --source "$2" -o "$name-tarnscan.pnm" ||
      fail "tarnscan with $settings"
    frontend -d "tarnwick:sim:$1" --format=pnm --source "$2" --mode Gray --resolution 50 -o "$name-source-first.pnm" ||
      fail "scanimage with $settings, the source first"
    same_page "$name-source-first.pnm" "$name-tarnscan.pnm"
    frontend -d "tarnwick:sim:$1" --format=pnm --mode Gray --resolution 50 --source "$2" -o "$name-source-last.pnm" ||
      fail "scanimage with $settings, the source last"
    same_page "$name-source-last.pnm" "$name-tarnscan.pnm"
  done
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "scanimage $case_name: passed"
