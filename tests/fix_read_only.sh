#!/bin/sh
# veltrand-drive --fix in a folder that cannot be written (a simulator under
# Program Files): it says so, answers 2, and leaves the folder as it was. The
# folder is made read-only by a mount of its own in a private namespace;
# where the system allows none, the test is skipped (77).
#   fix_read_only.sh DRIVER WORK_DIR
set -eu
driver=$1
work=$2
rm -rf "$work"
mkdir -p "$work/vehicle"
printf '[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n' > "$work/vehicle/Veltrand.ini"
cp "$work/vehicle/Veltrand.ini" "$work/before.ini"
unshare --mount --map-root-user true 2>/dev/null || exit 77
status=0
unshare --mount --map-root-user sh -c \
    'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && exec "$2" --check "$1/Veltrand.ini" --fix' \
    sh "$work/vehicle" "$driver" > "$work/output" 2> "$work/errors" || status=$?
if [ "$status" -ne 2 ]; then
    echo "expected exit 2, got $status"; cat "$work/output" "$work/errors"; exit 1
fi
grep -q "the folder cannot be written" "$work/errors" || { echo "no clear message:"; cat "$work/errors"; exit 1; }
cmp "$work/vehicle/Veltrand.ini" "$work/before.ini"
[ "$(ls "$work/vehicle")" = "Veltrand.ini" ] || { echo "files left behind:"; ls "$work/vehicle"; exit 1; }
