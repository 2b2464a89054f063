#!/bin/sh
# A clean checkout of ROOT's current commit in DEST (made afresh; uncommitted changes are not in
# it), with the repository's tags, so that it names the same version.
# clean-checkout.sh ROOT DEST
set -eu
root=$1
dest=$2
rm -rf "$dest"
git clone -q --no-checkout "$root" "$dest"
git -C "$dest" checkout -q --detach "$(git -C "$root" rev-parse HEAD)"
git -C "$dest" fetch -q --tags "$root"
