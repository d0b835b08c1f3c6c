#!/usr/bin/env bash
# The window against snmpwex-cli on the demo agent (scripts/demo-agent, started here with a
# private state folder and port): a walk of the whole tree over SNMP v2c, alternating the two,
# median of --runs runs each. The window runs offscreen (bench/WindowWalkBench.cpp) and is
# timed from the Start press to the end of the test; snmpwex-cli by the elapsed milliseconds of
# its last log line (the same clock, started with the test) and, for reference, by its wall
# time. Then one window process walks --walks times with "Clear Log" between the walks: the
# longest wait of its event loop per walk (gaps of a 10 ms timer) and its resident memory.
#
#   bench/window_walk.sh [build-dir] [--runs N] [--walks N]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
runs=5
walks=10
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --walks) walks="$2"; shift 2 ;;
    -*) echo "usage: $0 [build-dir] [--runs N] [--walks N]" >&2; exit 2 ;;
    *) build="$1"; shift ;;
  esac
done
cli="$build/app/snmpwex-cli"
window="$build/bench/window_walk_bench"
[[ -x "$cli" && -x "$window" ]] || cmake --build "$build" -j2 --target snmpwex-cli window_walk_bench
scratch="$(mktemp -d /tmp/snmpwex-window-bench-XXXXXX)"
export SNMPWEX_DEMO_DIR="$scratch/agent" SNMPWEX_DEMO_PORT="${SNMPWEX_BENCH_PORT:-11172}"
export APPDATA="$scratch/appdata" QT_QPA_PLATFORM=offscreen
mkdir -p "$APPDATA"
cleanup() { "$root/scripts/demo-agent" stop > /dev/null || true; rm -rf "$scratch"; }
trap cleanup EXIT
"$root/scripts/demo-agent" start > /dev/null
device=(--host 127.0.0.1 --port "$SNMPWEX_DEMO_PORT")

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# The elapsed milliseconds of the last timed line: "YYYY-MM-DD HH:MM:SS (N ms) : ...".
last_elapsed() { grep -aoE '^[0-9-]+ [0-9:]+ \(-?[0-9]+ ms\) : ' "$1" | tail -1 | grep -oE '\(-?[0-9]+' | tr -d '('; }

cli_ms=() cli_wall=() window_ms=() pairs=()
# One untimed round warms both up; the side that goes first alternates.
for ((i = -1; i < runs; i++)); do
  for side in 0 1; do
    if (((side == 0) == (i % 2 == 0))); then
      start=$(date +%s%N)
      "$cli" "${device[@]}" --version 2c --community public --timeout 5 walk 1 > "$scratch/cli.out" 2> /dev/null
      end=$(date +%s%N)
      c=$(last_elapsed "$scratch/cli.out")
      wall=$(((end - start) / 1000000))
      vars=$(grep -ac ' = "' "$scratch/cli.out" || true)
    else
      "$window" "${device[@]}" --walks 1 > "$scratch/window.out"
      w=$(grep -oE '^walk=1 ms=[0-9]+' "$scratch/window.out" | cut -d= -f3)
    fi
  done
  if ((i >= 0)); then
    cli_ms+=("$c") cli_wall+=("$wall") window_ms+=("$w")
    pairs+=("$(awk -v w="$w" -v c="$c" 'BEGIN {printf "%.4f", (c > 0) ? w / c : 0}')")
  fi
done
c=$(printf '%s\n' "${cli_ms[@]}" | median)
wall=$(printf '%s\n' "${cli_wall[@]}" | median)
w=$(printf '%s\n' "${window_ms[@]}" | median)
p=$(printf '%s\n' "${pairs[@]}" | median)
printf 'whole-tree walk, SNMP v2c, %s variables, median of %s runs\n' "$vars" "$runs"
printf '  snmpwex-cli  %6s ms (last log line)  %6s ms (process wall time)\n' "$c" "$wall"
printf '  window       %6s ms (Start to end of test)\n' "$w"
printf '  ratio window/cli %.3f (medians)  %.3f (median of per-round ratios)\n' \
  "$(awk -v w="$w" -v c="$c" 'BEGIN {print (c > 0) ? w / c : 0}')" "$p"

echo "one window, $walks walks with Clear Log between them:"
"$window" "${device[@]}" --walks "$walks" | sed 's/^/  /'
