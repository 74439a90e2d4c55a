#!/bin/sh
# The Linux module exports exactly the entry points of the list, one name a
# line, as the build reads them from entry_point_list.h.
#   check_elf_exports.sh Veltrand.so entry_points.txt
set -eu
expected=$(sort "$2")
actual=$(nm -D --defined-only "$1" | awk '{ print $3 }' | sort)
if [ "$expected" != "$actual" ]; then
    echo "exports differ from $2:"
    printf '%s\n' "$actual"
    exit 1
fi
echo "$1 exports exactly the $(echo "$expected" | wc -l) entry points"
