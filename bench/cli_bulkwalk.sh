#!/usr/bin/env bash
# snmpwex-cli --bulk against Net-SNMP's snmpbulkwalk with the same max-repetitions on the demo
# agent (scripts/demo-agent, started here with a private state folder and port): a walk of the
# whole tree for SNMP v2c and for SNMPv3 authPriv (SHA/AES), alternating the programs, median
# wall time of --runs runs each, and the median CPU time of the walking process (less moved by
# other work on the machine than the wall time; the agent's own time is not in it). The GET-NEXT walk of snmpwex-cli and snmpwalk run beside them
# for comparison. Requests are counted at the agent: its snmpInPkts before and after one walk of
# each kind (the reads of the counter itself are taken off; an SNMPv3 walk's first request is
# preceded by one engine discovery, which is counted).
#
#   bench/cli_bulkwalk.sh [build-dir] [--runs N] [--repetitions N]
#
# The build directory defaults to build/; snmpwex-cli is built there if missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
runs=5
reps=25
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --repetitions) reps="$2"; shift 2 ;;
    -*) echo "usage: $0 [build-dir] [--runs N] [--repetitions N]" >&2; exit 2 ;;
    *) build="$1"; shift ;;
  esac
done
cli="$build/app/snmpwex-cli"
[[ -x "$cli" ]] || cmake --build "$build" -j2 --target snmpwex-cli
scratch="$(mktemp -d /tmp/snmpwex-bulk-bench-XXXXXX)"
export SNMPWEX_DEMO_DIR="$scratch/agent" SNMPWEX_DEMO_PORT="${SNMPWEX_BENCH_PORT:-11173}"
export APPDATA="$scratch/appdata" MIBS= SNMPCONFPATH="$scratch/tools" SNMP_PERSISTENT_DIR="$scratch/tools"
mkdir -p "$APPDATA"
cleanup() { "$root/scripts/demo-agent" stop > /dev/null || true; rm -rf "$scratch"; }
trap cleanup EXIT
"$root/scripts/demo-agent" start > /dev/null
set -a
# shellcheck disable=SC1091
source "$SNMPWEX_DEMO_DIR/passphrases"
set +a
peer="127.0.0.1:$SNMPWEX_DEMO_PORT"

ms_of() {  # runs a command, prints its wall time and its CPU time (user + system) in ms
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S' -o "$scratch/cpu" "$@" > "$scratch/out" 2> /dev/null
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(awk '{printf "%d", ($1 + $2) * 1000}' "$scratch/cpu")"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
packets() { snmpget -m "" -Oqv -r 0 -t 5 -v 2c -c public "$peer" .1.3.6.1.2.1.11.1.0; }

declare -A cli_args tool_args
cli_args[v2c]="--version 2c --community public"
tool_args[v2c]="-v 2c -c public"
cli_args[v3-authPriv]="--version 3 --user demo-sha-aes --auth sha --priv aes"
tool_args[v3-authPriv]="-v 3 -u demo-sha-aes -l authPriv -a SHA -A $SNMPWEX_AUTH_PASS -x AES -X $SNMPWEX_PRIV_PASS"

# The four programs of one mode; "vars" counts the variable lines of the last run.
run_side() {  # mode side
  local mode=$1 side=$2
  case "$side" in
    cli-bulk)
      # shellcheck disable=SC2086
      ms_of "$cli" --host 127.0.0.1 --port "$SNMPWEX_DEMO_PORT" --timeout 5 ${cli_args[$mode]} \
        --bulk="$reps" walk 1 ;;
    snmpbulkwalk)
      # shellcheck disable=SC2086
      ms_of snmpbulkwalk -m "" -On -r 0 -t 5 -Cr"$reps" ${tool_args[$mode]} "$peer" .1 ;;
    cli-getnext)
      # shellcheck disable=SC2086
      ms_of "$cli" --host 127.0.0.1 --port "$SNMPWEX_DEMO_PORT" --timeout 5 ${cli_args[$mode]} walk 1 ;;
    snmpwalk)
      # shellcheck disable=SC2086
      ms_of snmpwalk -m "" -On -r 0 -t 5 ${tool_args[$mode]} "$peer" .1 ;;
  esac
}
count_vars() {  # side
  case "$1" in
    cli-*) grep -ac ' = "' "$scratch/out" || true ;;
    *) grep -a '^\.1.* = ' "$scratch/out" | grep -vc ' = No more variables left' || true ;;
  esac
}

sides=(cli-bulk snmpbulkwalk cli-getnext snmpwalk)
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
printf '%-12s %-13s %7s %9s %8s %8s\n' "mode" "program" "vars" "median ms" "cpu ms" "requests"
for mode in v2c v3-authPriv; do
  declare -A times=() cpus=() vars=() requests=()
  # One untimed round warms everything up and counts the requests.
  for side in "${sides[@]}"; do
    before=$(packets)
    run_side "$mode" "$side" > /dev/null
    after=$(packets)
    requests[$side]=$((after - before - 1))
    vars[$side]=$(count_vars "$side")
  done
  # The order of the programs turns round from one round to the next.
  for ((i = 0; i < runs; i++)); do
    for ((k = 0; k < ${#sides[@]}; k++)); do
      side=${sides[$(((k + i) % ${#sides[@]}))]}
      read -r wall cpu < <(run_side "$mode" "$side")
      times[$side]+="$wall " cpus[$side]+="$cpu "
    done
  done
  declare -A med=() cpu_med=()
  for side in "${sides[@]}"; do
    # shellcheck disable=SC2086
    med[$side]=$(printf '%s\n' ${times[$side]} | median)
    # shellcheck disable=SC2086
    cpu_med[$side]=$(printf '%s\n' ${cpus[$side]} | median)
    printf '%-12s %-13s %7s %9s %8s %8s\n' "$mode" "$side" "${vars[$side]}" "${med[$side]}" \
      "${cpu_med[$side]}" "${requests[$side]}"
  done
  awk -v c="${med[cli-bulk]}" -v t="${med[snmpbulkwalk]}" -v g="${med[cli-getnext]}" -v m="$mode" \
    'BEGIN {printf "%-12s cli --bulk / snmpbulkwalk = %.2f (target <= 1.30); cli GET-NEXT / cli --bulk = %.1f\n", m, (t > 0) ? c / t : 0, (c > 0) ? g / c : 0}'
  unset times cpus vars requests med cpu_med
done
echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg) after the runs"
