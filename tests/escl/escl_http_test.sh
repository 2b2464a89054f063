#!/bin/sh
# tarnwick-escl over HTTP with curl, on a loopback of its own. Usage: escl_http_test.sh CASE
#   endpoints   capabilities, status, icon and status page; a platen job: 201 + Location, one page
#               (PNG equal to tarnscan's, JPEG and PDF of the right type), then 404; DELETE 200
#   bad         malformed and hostile requests get a 4xx and change nothing: the next job works
#   busy        a second job while one runs gets 503; the scanner is free again after DELETE
#   feeder      one page per NextDocument until the stack ends (404, feeder empty in the status);
#               a PDF from the feeder holds every sheet; an empty feeder answers 404 at once
#   jam         a jammed feeder answers 409 and the status says so
#   cancel      DELETE while a page is on its way ends it; the next job scans normally
#   vanish      a client that goes away mid-page: the page is cancelled, the next job works
#   timeout     a job nobody collects is ended and the scanner freed
# Environment: ESCL_SERVER, TARNSCAN, WORK_DIR.
set -eu
. "$(dirname "$0")/escl_test_lib.sh"
enter_namespace "$@"
case_name=$1
work="$WORK_DIR/$case_name"
rm -rf "$work"
mkdir -p "$work"

# A page through the server: prints the status; the body goes to OUTPUT.
scan_one() {
  settings "$1" "$2" "$3" "$4" "${5:-}" > "$work/settings.xml"
  set -- $(post_job "$work/settings.xml")
  expect_status "$1" 201 "POST ScanJobs"
  job="http://127.0.0.1:$port$2"
}

case $case_name in
endpoints)
  start_server esc-b8
  curl -s -f "$base/ScannerCapabilities" > "$work/caps.xml" || fail "capabilities"
  for expected in '<scan:ColorMode>RGB24</scan:ColorMode>' '<scan:ColorMode>Grayscale8</scan:ColorMode>' \
      '<scan:ColorMode>BlackAndWhite1</scan:ColorMode>' '<scan:XResolution>300</scan:XResolution>' \
      '<pwg:DocumentFormat>application/pdf</pwg:DocumentFormat>' '<scan:MaxWidth>2550</scan:MaxWidth>'; do
    grep -qF "$expected" "$work/caps.xml" || fail "capabilities lack $expected"
  done
  ! grep -q 'scan:Adf>' "$work/caps.xml" || fail "a feeder offered by a scanner without one"
  grep -q '<pwg:State>Idle</pwg:State>' <<STATUS || fail "status not Idle"
$(curl -s "$base/ScannerStatus")
STATUS
  curl -s "$base/ScannerIcon" -o "$work/icon.png"
  file "$work/icon.png" | grep -q 'PNG image data, 64 x 64' || fail "icon is not a PNG"
  curl -s "http://127.0.0.1:$port/" | grep -q '<h1>' || fail "no status page"

  # A grey 4 x 2 inch page as PNG equals tarnscan's.
  scan_one Platen Grayscale8 image/png 150 "1200 600"
  expect_status "$(http_status GET "$job/NextDocument" "$work/page.png")" 200 "first NextDocument"
  expect_status "$(http_status GET "$job/NextDocument")" 404 "NextDocument after the platen's page"
  expect_status "$(http_status DELETE "$job")" 200 "DELETE of a finished job"
  "$TARNSCAN" -d esc-b8 --mode Gray --resolution 150 -x 101.6 -y 50.8 --format png -o "$work/tarnscan.png" 2>/dev/null
  compare -metric AE "$work/page.png" "$work/tarnscan.png" null: 2> "$work/ae" || true
  [ "$(cat "$work/ae")" = 0 ] || fail "PNG page differs from tarnscan's in $(cat "$work/ae") pixels"
  grep -q '<pwg:JobState>Completed</pwg:JobState>' <<STATUS || fail "job not Completed in the status"
$(curl -s "$base/ScannerStatus")
STATUS

  for format in image/jpeg application/pdf; do
    scan_one Platen RGB24 "$format" 75
    curl -s -D "$work/page-headers" -o "$work/page" "$job/NextDocument"
    tr -d '\r' < "$work/page-headers" | grep -qi "^content-type: $format\$" || fail "$format: wrong Content-Type"
    tr -d '\r' < "$work/page-headers" | grep -qi '^transfer-encoding: chunked$' || fail "$format: not streamed"
    case $format in
      image/jpeg) file "$work/page" | grep -q 'JPEG image data' || fail "not a JPEG" ;;
      *) pdfinfo "$work/page" | grep -q '^Pages: *1$' || fail "not a one-page PDF" ;;
    esac
  done
  ;;

bad)
  start_server esc-b8
  settings Platen RGB24 image/png 75 > "$work/good.xml"
  printf '<scan:ScanSettings><unclosed>' > "$work/malformed.xml"
  settings Platen RGB24 image/png 77 > "$work/resolution.xml"
  settings Feeder RGB24 image/png 75 > "$work/no-feeder.xml"
  settings Platen RGB24 image/tiff 75 > "$work/format.xml"
  settings Platen RGB48 image/png 75 > "$work/depth.xml"
  settings Platen RGB24 image/png 75 "999999 10" > "$work/region.xml"
  settings Platen RGB24 image/png 75 "-5 10" > "$work/negative.xml"
  printf '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]><scan:ScanSettings xmlns:scan="s"><scan:ColorMode>&e;</scan:ColorMode></scan:ScanSettings>' > "$work/entity.xml"
  head -c 200000 /dev/zero | tr '\0' 'a' > "$work/huge.xml"
  for bad in malformed resolution no-feeder format depth region negative entity; do
    set -- $(post_job "$work/$bad.xml")
    case $1 in 4??) ;; *) fail "$bad settings: status $1, expected 4xx" ;; esac
  done
  set -- $(post_job "$work/huge.xml")
  expect_status "$1" 413 "a body over the limit"
  expect_status "$(http_status GET "$base/ScanJobs/0000-unknown/NextDocument")" 404 "unknown job"
  expect_status "$(http_status DELETE "$base/ScanJobs/12345678")" 404 "DELETE of an unknown job"
  expect_status "$(http_status GET "$base/ScanJobs/..%2f..%2fetc%2fpasswd/NextDocument")" 404 "a path as a job"
  expect_status "$(http_status GET "http://127.0.0.1:$port/etc/passwd")" 404 "a file's path"
  case $(http_status PUT "$base/ScannerCapabilities") in 4??) ;; *) fail "PUT is not refused" ;; esac
  grep -q '<scan:Jobs */>' <<STATUS || fail "a bad request left a job"
$(curl -s "$base/ScannerStatus")
STATUS
  scan_one Platen RGB24 image/png 75
  expect_status "$(http_status GET "$job/NextDocument" "$work/page.png")" 200 "a good job after the bad ones"
  ;;

busy)
  start_server esc-b8
  settings Platen RGB24 image/png 75 > "$work/page.xml"
  set -- $(post_job "$work/page.xml")
  expect_status "$1" 201 "first job"
  first="http://127.0.0.1:$port$2"
  grep -q '<pwg:State>Processing</pwg:State>' <<STATUS || fail "status not Processing during a job"
$(curl -s "$base/ScannerStatus")
STATUS
  set -- $(post_job "$work/page.xml")
  expect_status "$1" 503 "second job while the first runs"
  expect_status "$(http_status DELETE "$first")" 200 "DELETE of the first job"
  set -- $(post_job "$work/page.xml")
  expect_status "$1" 201 "a job after the first was deleted"
  ;;

feeder)
  start_server esc-b8,adf,sheets=3
  scan_one Feeder Grayscale8 image/jpeg 75
  for sheet in 1 2 3; do
    expect_status "$(http_status GET "$job/NextDocument" "$work/sheet$sheet.jpg")" 200 "sheet $sheet"
    file "$work/sheet$sheet.jpg" | grep -q 'JPEG image data' || fail "sheet $sheet is not a JPEG"
  done
  expect_status "$(http_status GET "$job/NextDocument")" 404 "NextDocument after the last sheet"
  status=$(curl -s "$base/ScannerStatus")
  echo "$status" | grep -q '<scan:AdfState>ScannerAdfEmpty</scan:AdfState>' || fail "feeder not empty in the status"
  echo "$status" | grep -q '<pwg:ImagesCompleted>3</pwg:ImagesCompleted>' || fail "not 3 images completed"
  expect_status "$(http_status DELETE "$job")" 200 "DELETE at the end"
  stop_server

  # Each job loads the scanner anew: the simulator's stack is full again.
  start_server esc-b8,adf,sheets=3
  scan_one Feeder RGB24 application/pdf 75
  expect_status "$(http_status GET "$job/NextDocument" "$work/stack.pdf")" 200 "the feeder's PDF"
  pdfinfo "$work/stack.pdf" | grep -q '^Pages: *3$' || fail "the feeder's PDF does not hold 3 pages"
  expect_status "$(http_status GET "$job/NextDocument")" 404 "NextDocument after the feeder's PDF"
  stop_server

  start_server esc-b8,adf,sheets=0
  scan_one Feeder RGB24 image/png 75
  expect_status "$(http_status GET "$job/NextDocument")" 404 "an empty feeder"
  curl -s "$base/ScannerStatus" | grep -q 'ScannerAdfEmpty' || fail "empty feeder not in the status"
  ;;

jam)
  start_server esc-b8,adf,adf-status=0x44
  scan_one Feeder RGB24 image/png 75
  expect_status "$(http_status GET "$job/NextDocument")" 409 "a jammed feeder"
  status=$(curl -s "$base/ScannerStatus")
  echo "$status" | grep -q '<scan:AdfState>ScannerAdfJam</scan:AdfState>' || fail "jam not in the status"
  echo "$status" | grep -q '<pwg:JobState>Aborted</pwg:JobState>' || fail "the jammed job is not Aborted"
  ;;

cancel | vanish)
  # A large page read slowly: the scan waits on the full pipe while the client holds the response.
  start_server esc-b8
  scan_one Platen RGB24 image/png 600
  curl -s --limit-rate 20k -o "$work/partial.png" "$job/NextDocument" &
  reader=$!
  until [ -s "$work/partial.png" ]; do
    kill -0 "$reader" 2>/dev/null || fail "the page ended before it was cut off"
    sleep 0.1
  done
  if [ "$case_name" = cancel ]; then
    expect_status "$(http_status DELETE "$job")" 200 "DELETE mid-page"
    wait "$reader" && fail "the cancelled page was delivered whole" || true
    grep -q '<pwg:JobState>Canceled</pwg:JobState>' <<STATUS || fail "job not Canceled"
$(curl -s "$base/ScannerStatus")
STATUS
  else
    kill "$reader"
    wait "$reader" || true
  fi
  # The scanner is freed once the page is cancelled; then a normal page.
  tries=0
  settings Platen Grayscale8 image/png 75 > "$work/next.xml"
  until set -- $(post_job "$work/next.xml") && [ "$1" = 201 ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the scanner was not freed after the page was given up"
    sleep 0.1
  done
  job="http://127.0.0.1:$port$2"
  expect_status "$(http_status GET "$job/NextDocument" "$work/next.png")" 200 "the page after"
  "$TARNSCAN" -d esc-b8 --mode Gray --resolution 75 --format png -o "$work/tarnscan.png" 2>/dev/null
  compare -metric AE "$work/next.png" "$work/tarnscan.png" null: 2> "$work/ae" || true
  [ "$(cat "$work/ae")" = 0 ] || fail "the page after differs from tarnscan's"
  ;;

timeout)
  start_server esc-b8 --job-timeout 1
  scan_one Platen RGB24 image/png 75
  # Nobody collects the page: the job is ended and the scanner freed (eventually).
  tries=0
  until curl -s "$base/ScannerStatus" | grep -q '<pwg:JobState>Aborted</pwg:JobState>'; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the job was never ended"
    sleep 0.1
  done
  expect_status "$(http_status GET "$job/NextDocument")" 404 "NextDocument of an ended job"
  settings Platen RGB24 image/png 75 > "$work/next.xml"
  set -- $(post_job "$work/next.xml")
  expect_status "$1" 201 "a job after the timeout"
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac
echo "passed: $case_name"
