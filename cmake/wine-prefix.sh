#!/bin/sh
# setup PREFIX: creates the build tree's Wine prefix, or marks it unusable (with the reason)
#               when this machine cannot run 32-bit Windows programs.
# stop PREFIX:  ends the Wine server of that prefix and its time budget.
# Where Wine runs through qemu-user everything is slow, so the Wine tests get a time budget
# (TARNWICK_WINE_BUDGET seconds from the set-up, default 40 minutes); wine-run.sh skips what
# is left when it is used up, which keeps a whole test run within its limits.
action="$1"
prefix="$2"
export QEMU_RESERVED_VA=0xc0000000 WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$action" in
  setup)
    rm -f "$prefix/.unusable" "$prefix/.wine-run-notes"
    if ! command -v wine >/dev/null 2>&1; then
      mkdir -p "$prefix" && echo "wine is not installed" > "$prefix/.unusable"
      exit 0
    fi
    # A persistent server keeps Wine's own services running between the test executables,
    # so each executable does not start them again (slow where Wine runs through qemu).
    mkdir -p "$prefix"
    deadline=$(($(date +%s) + ${TARNWICK_WINE_BUDGET:-2400}))
    echo "$deadline" > "$prefix/.deadline"
    wineserver -p </dev/null >/dev/null 2>&1
    # Under qemu-user, wineboot now and then dies half way and leaves a prefix without its
    # system DLLs: check for them and try again.
    for attempt in 1 2 3; do
      left=$((deadline - $(date +%s)))
      [ "$left" -gt 60 ] || break
      if [ -f "$prefix/drive_c/windows/system32/kernel32.dll" ] && timeout "$left" wine cmd /c exit 0 >/dev/null 2>&1; then
        exit 0
      fi
      left=$((deadline - $(date +%s)))
      [ "$left" -gt 60 ] || break
      echo "wine-prefix: preparing $prefix (attempt $attempt)" >&2
      timeout "$left" wineboot -u >/dev/null 2>&1
    done
    wineserver -k >/dev/null 2>&1
    mkdir -p "$prefix"
    echo "wine could not start a 32-bit program here within the time set aside" > "$prefix/.unusable"
    exit 0
    ;;
  stop)
    # The budget is the test run's: programs run by hand afterwards have none.
    rm -f "$prefix/.deadline"
    wineserver -k >/dev/null 2>&1
    exit 0
    ;;
esac
echo "usage: wine-prefix.sh setup|stop PREFIX" >&2
exit 2
