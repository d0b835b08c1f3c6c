#!/bin/sh
# Walk of the test agent's whole tree: the SNMP client (one GetNext per variable, one process
# per walk) against Net-SNMP's snmpwalk, alternating, median of --runs runs each, plus the
# resident memory of one long walk.
#
#   bench/client_walk.sh [build-dir] [--runs N] [--versions v2c,v3] [--memory-variables N]
#
# The build directory defaults to build-rel beside this folder; it is configured as a Release
# tree when it does not exist yet. Needs snmpd and snmpwalk (scripts/packages.txt).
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
cmake --build "$build" -j2 --target client_walk_bench
exec "$build/bench/client_walk_bench" "$@"
