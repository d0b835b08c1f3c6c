#!/bin/sh
# One SNMPv3 read under SHA-512/AES-256 against SHA/AES on the test agent, in the same run:
# whole snmpwex-cli processes, a client's first read and its further reads.
#
#   bench/v3_algorithm_read.sh [build-dir] [--runs N] [--reads N]
#
# The build directory defaults to build-rel beside this folder; it is configured as a Release
# tree when it does not exist yet. Needs snmpd (scripts/packages.txt).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-rel"
case "${1:-}" in
  ""|--*) ;;
  *) build=$1; shift ;;
esac
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j2 --target v3_algorithm_read_bench
exec "$build/bench/v3_algorithm_read_bench" "$@"
