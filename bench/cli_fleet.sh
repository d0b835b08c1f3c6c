#!/usr/bin/env bash
# A monitoring round over 1,000 simulated devices on loopback: snmpwex-cli --hosts reads the
# uptime of every device with --parallel 100, and beside it, in the same run and over the same
# list, `xargs -P 100 snmpget` asks each device for the same two values (sysUpTime.0 and
# hrSystemUptime.0, in one request per device). Once with SNMP v2c and once with SNMPv3
# authPriv (SHA/AES, one credential set).
#
# The devices are UDP ports of Net-SNMP's agent: one snmpd process per 100 ports (an agent
# answers on every port it is given, with one engine ID; its list of addresses has a length
# limit of about 130 ports, beyond which it silently drops the rest). For each
# run the script prints wall time, devices per second, peak resident memory (GNU time's
# "Maximum resident set size": for snmpwex-cli the one process, for xargs its largest child,
# an snmpget) and how many devices answered, with the load average before the run. It then
# runs snmpwex-cli with --parallel 10 and 100 over the whole list and with --parallel 100 over a
# quarter of it, to show what its memory grows with.
#
#   bench/cli_fleet.sh [build-dir] [--devices N] [--parallel N]
#
# Exits 1 when a run left devices unanswered (the figures would not compare like with like).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
devices=1000
parallel=100
usage() { echo "usage: $0 [build-dir] [--devices N] [--parallel N]" >&2; exit 2; }
while (($#)); do
  case "$1" in
    --devices) devices="$2"; shift 2 ;;
    --parallel) parallel="$2"; shift 2 ;;
    -*) usage ;;
    *) build="$1"; shift ;;
  esac
done
[[ "$devices" =~ ^[0-9]+$ && "$parallel" =~ ^[0-9]+$ ]] || usage
((devices >= 4 && parallel >= 1)) || usage
per_agent=100
agents=$(((devices + per_agent - 1) / per_agent))
cli="$build/app/snmpwex-cli"
[[ -x "$cli" ]] || cmake --build "$build" -j2 --target snmpwex-cli
for tool in /usr/sbin/snmpd snmpget /usr/bin/time python3; do
  command -v "$tool" > /dev/null || { echo "$0: $tool is missing (scripts/setup)" >&2; exit 1; }
done

scratch="$(mktemp -d /tmp/snmpwex-fleet-bench-XXXXXX)"
agent_pids=()
cleanup() {
  for pid in "${agent_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${agent_pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

community="fleet-bench"
user="fleet-sha-aes"
auth_pass="fleet-auth-pass-phrase"
priv_pass="fleet-priv-pass-phrase"

# Free UDP ports on 127.0.0.1, all taken at once so that they differ, then released.
python3 - "$devices" > "$scratch/ports" << 'PY'
import socket, sys
held = []
for _ in range(int(sys.argv[1])):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    held.append(s)
for s in held:
    print(s.getsockname()[1])
PY

# One agent per slice of the ports.
mapfile -t ports < "$scratch/ports"
for ((a = 0; a < agents; a++)); do
  dir="$scratch/agent$a"
  mkdir -p "$dir/persist"
  {
    for ((i = a * per_agent; i < (a + 1) * per_agent && i < devices; i++)); do
      echo "agentaddress udp:127.0.0.1:${ports[$i]}"
    done
    echo "engineID fleet-bench-$a"
    echo "rocommunity $community 127.0.0.1"
    echo "createUser $user SHA \"$auth_pass\" AES \"$priv_pass\""
    echo "rouser $user priv"
  } > "$dir/snmpd.conf"
  SNMP_PERSISTENT_DIR="$dir/persist" MIBS="" /usr/sbin/snmpd -f -C -c "$dir/snmpd.conf" -m "" \
    -Lf "$dir/snmpd.log" > /dev/null 2>&1 &
  agent_pids+=("$!")
done
printf '127.0.0.1:%s\n' "${ports[@]}" > "$scratch/devices.txt"
head -n $((devices / 4)) "$scratch/devices.txt" > "$scratch/quarter.txt"

# Every agent answers before the runs start.
for ((a = 0; a < agents; a++)); do
  port="${ports[$((a * per_agent))]}"
  for ((try = 0; try < 100; try++)); do
    snmpget -v2c -c "$community" -t 0.2 -r 0 -Oqv "127.0.0.1:$port" 1.3.6.1.2.1.1.3.0 \
      > /dev/null 2>&1 && break
    sleep 0.1
  done
done

export APPDATA="$scratch/appdata" MIBS="" SNMPCONFPATH="$scratch/tools" \
  SNMP_PERSISTENT_DIR="$scratch/tools"
mkdir -p "$APPDATA" "$scratch/tools"
export SNMPWEX_AUTH_PASS="$auth_pass" SNMPWEX_PRIV_PASS="$priv_pass"
v2c_cli=(--version 2c --community "$community")
v3_cli=(--version 3 --user "$user" --auth sha --priv aes)
v2c_get=(-v2c -c "$community")
v3_get=(-v3 -u "$user" -l authPriv -a SHA -A "$auth_pass" -x AES -X "$priv_pass")
status=0

load() { cut -d' ' -f1-3 /proc/loadavg; }

# GNU time's figures of one run: "wall_s peak_kb".
figures() {
  local wall rss
  wall="$(grep 'Elapsed (wall clock)' "$1" | awk '{print $NF}' |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')"
  rss="$(grep 'Maximum resident set size' "$1" | awk '{print $NF}')"
  echo "$wall $rss"
}

report() {  # name list-size answered time-file load
  local wall rss rate
  read -r wall rss < <(figures "$4")
  rate="$(awk -v n="$2" -v w="$wall" 'BEGIN { printf "%.0f", (w > 0 ? n / w : 0) }')"
  printf '%-36s %6d devices %6d answered %8.2f s %8s devices/s %8d kB peak  (load %s)\n' \
    "$1" "$2" "$3" "$wall" "$rate" "$rss" "$5"
  (($3 == $2)) || status=1
}

run_cli() {  # name list parallel version-args...
  local name="$1" list="$2" par="$3"
  shift 3
  local before
  before="$(load)"
  /usr/bin/time -v -o "$scratch/$name.time" "$cli" --hosts "$list" --timeout 5 --parallel "$par" \
    "$@" --summary uptime > "$scratch/$name.out" 2> "$scratch/$name.err" || true
  report "$name" "$(wc -l < "$list")" "$(grep -c '  answered  ' "$scratch/$name.out" || true)" \
    "$scratch/$name.time" "$before"
}

run_xargs() {  # name list version-args...
  local name="$1" list="$2"
  shift 2
  local before
  before="$(load)"
  /usr/bin/time -v -o "$scratch/$name.time" xargs -P "$parallel" -I '{}' \
    snmpget "$@" -t 5 -r 0 -Oqv '{}' 1.3.6.1.2.1.1.3.0 1.3.6.1.2.1.25.1.1.0 \
    < "$list" > "$scratch/$name.out" 2> "$scratch/$name.err" || true
  # Two value lines per device that answered.
  report "$name" "$(wc -l < "$list")" "$(($(grep -c . "$scratch/$name.out" || true) / 2))" \
    "$scratch/$name.time" "$before"
}

echo "== $devices devices on $agents agents, --parallel $parallel / xargs -P $parallel; $(nproc) cores"
run_cli "snmpwex-cli v2c" "$scratch/devices.txt" "$parallel" "${v2c_cli[@]}"
run_xargs "xargs snmpget v2c" "$scratch/devices.txt" "${v2c_get[@]}"
run_cli "snmpwex-cli v3 authPriv" "$scratch/devices.txt" "$parallel" "${v3_cli[@]}"
run_xargs "xargs snmpget v3 authPriv" "$scratch/devices.txt" "${v3_get[@]}"

echo "== what snmpwex-cli's memory grows with"
run_cli "v2c --parallel 10, whole list" "$scratch/devices.txt" 10 "${v2c_cli[@]}"
run_cli "v2c --parallel $parallel, a quarter" "$scratch/quarter.txt" "$parallel" "${v2c_cli[@]}"
run_cli "v2c --parallel $parallel, whole list" "$scratch/devices.txt" "$parallel" "${v2c_cli[@]}"
# SNMPv3: every test in flight holds a library copy of its credential set (at most 99 per set).
run_cli "v3 --parallel 10, whole list" "$scratch/devices.txt" 10 "${v3_cli[@]}"
run_cli "v3 --parallel $parallel, a quarter" "$scratch/quarter.txt" "$parallel" "${v3_cli[@]}"
run_cli "v3 --parallel 400, whole list" "$scratch/devices.txt" 400 "${v3_cli[@]}"
exit "$status"
