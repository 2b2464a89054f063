# What the server's shell tests share: a network namespace of their own with only loopback, the
# server started in it and stopped at the end, and a settings document for POST ScanJobs.
# Environment: ESCL_SERVER (the program), WORK_DIR.

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Runs the calling script again inside a network namespace of its own (loopback only).
enter_namespace() {
  if [ -z "${ESCL_IN_NAMESPACE:-}" ]; then
    if ! unshare -n true 2>/dev/null; then
      echo "SKIPPED: cannot make a network namespace (unshare -n refused); the server is only tested on a loopback of its own" >&2
      exit 77
    fi
    ESCL_IN_NAMESPACE=1 exec unshare -n sh "$0" "$@"
  fi
  ip link set lo up 2>/dev/null || ifconfig lo up 2>/dev/null || fail "cannot bring loopback up"
}

port=18090
base="http://127.0.0.1:$port/eSCL"

# start_server DEVICE [OPTION...]: the server on loopback, waited for until it answers.
start_server() {
  server_device=$1
  shift
  "$ESCL_SERVER" --config /dev/null --localhost --port "$port" --no-discovery --device "$server_device" "$@" \
    2> "$work/server.log" &
  server_pid=$!
  trap stop_server EXIT
  tries=0
  until curl -s -o /dev/null "$base/ScannerStatus"; do
    tries=$((tries + 1))
    kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log" >&2; fail "the server ended at start"; }
    [ "$tries" -lt 300 ] || fail "the server does not answer"
    sleep 0.1
  done
}

stop_server() {
  if [ -n "${server_pid:-}" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
}

# settings SOURCE MODE FORMAT DPI [REGION]: a ScanSettings document as network clients send it;
# REGION "W H" in 1/300 inch.
settings() {
  region=""
  if [ -n "${5:-}" ]; then
    set -- "$1" "$2" "$3" "$4" $5
    region="<pwg:ScanRegions><pwg:ScanRegion><pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches</pwg:ContentRegionUnits><pwg:XOffset>0</pwg:XOffset><pwg:YOffset>0</pwg:YOffset><pwg:Width>$5</pwg:Width><pwg:Height>$6</pwg:Height></pwg:ScanRegion></pwg:ScanRegions>"
  fi
  printf '%s' "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scan:ScanSettings xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\" xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\"><pwg:Version>2.0</pwg:Version>$region<pwg:InputSource>$1</pwg:InputSource><scan:ColorMode>$2</scan:ColorMode><pwg:DocumentFormat>$3</pwg:DocumentFormat><scan:XResolution>$4</scan:XResolution><scan:YResolution>$4</scan:YResolution></scan:ScanSettings>"
}

# post_job BODY-FILE: prints "STATUS LOCATION".
post_job() {
  curl -s -D "$work/headers" -o "$work/post-body" -w '%{http_code}' -X POST -H 'Content-Type: text/xml' \
    --data-binary @"$1" "$base/ScanJobs" > "$work/post-status"
  location=$(tr -d '\r' < "$work/headers" | sed -n 's/^[Ll]ocation: //p')
  echo "$(cat "$work/post-status") $location"
}

# http_status METHOD URL [OUTPUT]: the status code only.
http_status() {
  curl -s -o "${3:-/dev/null}" -w '%{http_code}' -X "$1" "$2"
}

expect_status() {
  [ "$1" = "$2" ] || fail "$3: status $1, expected $2"
}
