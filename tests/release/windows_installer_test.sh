#!/bin/sh
# The Windows installer under Wine: a silent install puts every staged file where it belongs and
# registers the uninstaller; tarnscan.exe from the install folder scans a page from the simulated
# scanner and shows the release's version; the installed data source, found by the TWAIN manager,
# scans a page (the simulator put beside it in place of the WinUSB port); a silent uninstall
# leaves the prefix's files and registry as they were before.
# windows_installer_test.sh SOURCE_DIR INSTALLER STAGE VERSION TWAIN_PAGE  (TARNWICK_WINEPREFIX: the
# prefix; TWAIN_PAGE: tests/twain's twain_native_page.exe, with TWAINDSM.dll beside it)
# Exit 77 (skipped) where Wine cannot run here (wine-run.sh says why).
set -u
source_dir=$1
installer=$2
stage=$3
version=$4
twain_page=$5
wine_run="$source_dir/cmake/wine-run.sh"
prefix="$TARNWICK_WINEPREFIX"
fail() { echo "windows_installer_test: FAILED: $*" >&2; exit 1; }
[ -f "$installer" ] || fail "no installer at $installer (makensis missing when the build was configured?)"
run() {
  sh "$wine_run" "$@"
  status=$?
  [ "$status" -ne 77 ] || exit 77
  return "$status"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
windows_path() { echo "Z:$1" | tr / '\\'; }

# What Windows and Wine write on their own, left out of the comparison: the uninstaller's copy
# of itself in the Temp folder, which Windows deletes at the next boot (PendingFileRenameOperations,
# a value spread over continuation lines), and Wine's display driver notes (Control\Video).
without_system_noise() {
  awk '/^\[/ { video = ($0 ~ /\\Control\\Video(\\|\])/) }
       video { next }
       /^"PendingFileRenameOperations"=/ { pending = 1 }
       pending { if ($0 !~ /\\$/) pending = 0; next }
       { print }'
}

# The prefix's files (with their checksums) and its machine and user registry, as text.
snapshot() {
  (cd "$prefix/drive_c" && find . \( -ipath './users/*/Temp' -o -ipath './windows/temp' \) -prune -o -print | sort |
   while IFS= read -r path; do
     if [ -f "$path" ]; then echo "$path $(md5sum <"$path" | cut -c1-32)"; else echo "$path"; fi
   done) >"$1.files"
  for hive in HKLM HKCU; do
    run reg export "$hive" "$(windows_path "$work/hive.reg")" /y >/dev/null || fail "reg export $hive failed"
    iconv -f UTF-16 -t UTF-8 "$work/hive.reg" | tr -d '\r' | without_system_noise >"$1.$hive"
  done
}

snapshot "$work/before"
run "$installer" /S || fail "the silent install failed"

instdir=$(dirname "$(find "$prefix/drive_c" -path '*/Tarnwick/uninstall.exe' | head -n 1)")
[ -f "$instdir/uninstall.exe" ] || fail "no uninstaller installed"
# A failure while the release is installed uninstalls it first, so that the next run starts from
# the prefix as it was.
fail_installed() {
  sh "$wine_run" "$instdir/uninstall.exe" /S >/dev/null 2>&1
  fail "$@"
}
(cd "$stage" && find . -type f) | while IFS= read -r file; do
  case "$file" in
    ./twain_32/*) installed="$prefix/drive_c/windows/${file#./}" ;;
    ./Tarnwick/*) installed="$instdir/${file#./Tarnwick/}" ;;
    *) installed="$instdir/${file#./}" ;;
  esac
  cmp -s "$stage/$file" "$installed" || fail_installed "$file is not installed as $installed"
done || exit 1
run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick' /v DisplayVersion >"$work/key" ||
  fail_installed "the uninstaller is not registered"
grep -q "DisplayVersion.*REG_SZ.*$version" "$work/key" || fail_installed "the registered version is not $version: $(cat "$work/key")"

cmake -DWINE_RUN="$wine_run" -DTARNSCAN="$instdir/tarnscan.exe" -DOUTPUT="$work/page.pnm" \
  -P "$source_dir/tests/tarnscan/win32_page_check.cmake" || fail_installed "the installed tarnscan.exe did not scan the page"
cmake -DWINE_RUN="$wine_run" -DPROGRAM="$instdir/tarnscan.exe" -DEXPECTED="tarnscan $version" \
  -P "$source_dir/tests/version/version_output_check.cmake" || fail_installed "the installed tarnscan.exe shows another version"

# The data source through TWAINDSM. Without a scanner for the WinUSB port installed beside it,
# the simulator installed with tarnscan.exe takes its place there (as a person may put another
# port library in that folder; the uninstaller removes the file either way).
ds_folder="$prefix/drive_c/windows/twain_32/Tarnwick"
[ -f "$ds_folder/tarnwick.ds" ] || fail_installed "no data source installed in $ds_folder"
cp "$instdir/tessport.dll" "$ds_folder/tessport.dll" || fail_installed "cannot put the simulator beside the data source"
run "$twain_page" Tarnwick >"$work/twain_page" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/twain_page" >&2; fail_installed "the installed data source gave no page through TWAINDSM (status $status)"; }
bytes=$(sed -n 's/^\([0-9][0-9]*\) bytes.*/\1/p' "$work/twain_page")
# An A4 colour page at 300 dpi: at least 2400 x 3400 pixels of 3 bytes.
[ "${bytes:-0}" -ge 24480000 ] || fail_installed "the data source's page is too small: $(cat "$work/twain_page")"

run "$instdir/uninstall.exe" /S || fail "the silent uninstall failed"
# The uninstaller goes on as a copy of itself, which removes the install folder: wait for it
# (bounded, so a hung uninstaller fails the test instead of hanging it).
tries=0
while [ -e "$instdir" ] && [ "$tries" -lt 900 ]; do
  sleep 1
  tries=$((tries + 1))
done
snapshot "$work/after"
for part in files HKLM HKCU; do
  diff "$work/before.$part" "$work/after.$part" >"$work/left.$part" ||
    { cat "$work/left.$part" >&2; fail "the uninstall left $part changed (above: < before, > after)"; }
done
echo "windows_installer_test: installed $(basename "$installer") silently, scanned a page with tarnscan.exe and one through TWAIN, uninstalled: nothing left"
