#!/bin/sh
# Installs a release's Debian packages into a throwaway Debian 12 root (mmdebstrap), checks what
# they installed, scans a page there through the installed tarnscan from the simulated scanner,
# then purges the packages: the root must be as it was before.
# debian_install_test.sh DEB_DIR CACHE_DIR
# The base root (minbase and the libraries the packages depend on) is made once and kept in
# CACHE_DIR as a tarball. Exit 77 (skipped, with the reason) where no packages are built, not
# root, the namespaces it is used in are refused, or mmdebstrap cannot make the root (not
# installed, no Debian mirror).
set -u
debs=$1
cache=$2
skip() { echo "debian_install_test: SKIPPED: $*" >&2; exit 77; }
fail() { echo "debian_install_test: FAILED: $*" >&2; exit 1; }

ls "$debs"/*.deb >/dev/null 2>&1 || skip "no packages in $debs (scripts/release.sh makes them)"
[ "$(id -u)" = 0 ] || skip "chroot needs root"
command -v mmdebstrap >/dev/null 2>&1 || skip "mmdebstrap is not installed (Debian package mmdebstrap)"
# The root is used in mount and network namespaces of its own: containers may refuse them.
probe=$(mktemp -d)
unshare -m -n --fork sh -c 'mount -t proc proc "$0" && ip link set lo up' "$probe" >/dev/null 2>&1
probed=$?
rmdir "$probe"
[ "$probed" -eq 0 ] || skip "mount and network namespaces (unshare -m -n, mount, ip) are refused here"

packages=$(for deb in "$debs"/*.deb; do dpkg-deb -f "$deb" Package; done | sort -u)
version=$(dpkg-deb -f "$(ls "$debs"/tarnscan_*.deb | head -n 1)" Version)
# What the packages need from Debian, without their dependencies on each other.
needs=$(for deb in "$debs"/*.deb; do dpkg-deb -f "$deb" Depends; done | tr ',' '\n' |
  sed 's/(.*)//; s/|.*//; s/ //g' | grep -v '^$' | grep -vxF "$packages" | sort -u | paste -sd, -)
base="$cache/bookworm-$(echo "$needs" | sha256sum | cut -c1-16).tar"
if [ ! -f "$base" ]; then
  mkdir -p "$cache"
  echo "debian_install_test: making the base root ($needs) in $base"
  # mmdebstrap tells a tarball by the name's ending: the unfinished one is also *.tar.
  mmdebstrap --variant=minbase --include="$needs" bookworm "$cache/unfinished.tar" "deb http://deb.debian.org/debian bookworm main" \
    >"$cache/mmdebstrap.log" 2>&1 || skip "mmdebstrap could not make a Debian 12 root (see $cache/mmdebstrap.log)"
  mv "$cache/unfinished.tar" "$base"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir "$root"
tar -C "$root" -xf "$base" || fail "cannot unpack $base"
mkdir "$root/tmp/debs"
cp "$debs"/*.deb "$root/tmp/debs/"

# A command in the root, in mount and network namespaces of its own (the mounts end with it).
in_root() {
  unshare -m -n --fork sh -c 'mount --rbind /dev "$0/dev" && mount -t proc proc "$0/proc" && chroot "$0" /bin/sh -c "$1"' \
    "$root" "$1"
}
# Every file and folder of the root with its contents' checksum, outside what changes by itself.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp -o -path ./var/log \
     -o -path ./var/lib/dpkg/status-old -o -path ./var/cache/ldconfig \) -prune -o -print |
   sort | while IFS= read -r path; do
     if [ -f "$path" ] && [ ! -L "$path" ]; then echo "$path $(md5sum <"$path" | cut -c1-32)"; else echo "$path"; fi
   done) >"$1"
}

snapshot "$work/before"
in_root "dpkg -i /tmp/debs/*.deb" || fail "dpkg -i failed"

in_root "dpkg-query -W -f='\${Conffiles}\n' tarnwick-sane" >"$work/conffiles"
for conffile in /etc/sane.d/tarnwick.conf /etc/sane.d/dll.d/tarnwick; do
  grep -q "^ $conffile " "$work/conffiles" || fail "$conffile is not a conffile of tarnwick-sane"
done
# The backend's configuration names the installed driver and simulator.
for library in $(sed -n 's/^\(driver\|simulator\) //p' "$root/etc/sane.d/tarnwick.conf"); do
  [ -f "$root$library" ] || fail "tarnwick.conf names $library, which is not installed"
done
for file in /usr/share/man/man1/tarnscan.1.gz /usr/share/doc/tarnwick-usb/examples/60-tessport-usb.rules; do
  [ -f "$root$file" ] || fail "$file is not installed"
done

said=$(in_root "tarnscan --version") || fail "tarnscan --version failed"
[ "$said" = "tarnscan $version" ] || fail "tarnscan --version said '$said', the packages are $version"
# 20 x 10 mm in grey at 50 dpi from the simulator: 39 x 20 pixels after a 22-byte header.
in_root "cd /tmp && tarnscan -d esc-b8 --mode Gray --resolution 50 -x 20 -y 10 -o /tmp/page.pnm" ||
  fail "the installed tarnscan could not scan a page"
[ "$(head -c 22 "$root/tmp/page.pnm" | od -An -c | tr -s ' ')" = "$(printf 'P5\n# 50 dpi\n39 20\n255\n' | od -An -c | tr -s ' ')" ] ||
  fail "the page has an unexpected header"
[ "$(stat -c %s "$root/tmp/page.pnm")" -eq $((22 + 39 * 20)) ] || fail "the page has $(stat -c %s "$root/tmp/page.pnm") bytes"

# The network server: its unit and conffile, the libraries its configuration names, and the
# installed program serving a simulated scanner on the root's own loopback, as nobody.
if echo "$packages" | grep -qx tarnwick-escl; then
  in_root "dpkg-query -W -f='\${Conffiles}\n' tarnwick-escl" | grep -q "^ /etc/tarnwick/escl.conf " ||
    fail "/etc/tarnwick/escl.conf is not a conffile of tarnwick-escl"
  for file in /lib/systemd/system/tarnwick-escl.service /usr/share/man/man8/tarnwick-escl.8.gz; do
    [ -f "$root$file" ] || fail "$file is not installed"
  done
  for library in $(sed -n 's/^\(driver\|simulator\|device\) \(\/.*\)/\2/p' "$root/etc/tarnwick/escl.conf"); do
    [ -f "$root$library" ] || fail "escl.conf names $library, which is not installed"
  done
  unshare -m -n --fork sh -c '
    ip link set lo up && mount --rbind /dev "$0/dev" && mount -t proc proc "$0/proc" || exit 1
    chroot --userspec=65534:65534 "$0" /usr/sbin/tarnwick-escl --localhost --port 8090 --device esc-b8 --no-discovery &
    server=$!
    tries=0
    until curl -fsS -o "$1" http://127.0.0.1:8090/eSCL/ScannerCapabilities 2>/dev/null; do
      tries=$((tries + 1))
      [ "$tries" -lt 100 ] || break
      sleep 0.2
    done
    kill "$server"
    wait "$server"' "$root" "$work/capabilities.xml"
  grep -q "<pwg:MakeAndModel>" "$work/capabilities.xml" 2>/dev/null ||
    fail "the installed tarnwick-escl did not answer ScannerCapabilities"
fi

in_root "dpkg --purge $(echo $packages)" || fail "dpkg --purge failed"
snapshot "$work/after"
if ! diff "$work/before" "$work/after" >"$work/left"; then
  cat "$work/left" >&2
  fail "the purged packages left the root changed (above: < before, > after)"
fi
echo "debian_install_test: installed $(echo $packages), scanned a page with tarnscan $version, purged: nothing left"
