#!/usr/bin/env bash
# snmpwex-cli against Net-SNMP's snmpwalk on the demo agent (scripts/demo-agent, started here
# with a private state folder and port): a walk of the whole tree for SNMP v2c and for SNMPv3
# authPriv (SHA/AES), each into /dev/null, a file and a pipe, alternating the two programs, median
# wall time and median CPU time (user + system of the walking process alone, from the shell's
# `times`; the agent's and the pipe reader's time are not in it) of --runs runs each; and
# the start-up of the CLI and of snmpget, from the process start to the first request datagram
# (wall and CPU time), median of --runs starts against a silent UDP port.
#
#   bench/cli_walk.sh [build-dir] [--runs N]
#
# The build directory defaults to build/ (scripts/setup's RelWithDebInfo tree); snmpwex-cli
# is built there if missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
runs=5
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    -*) echo "usage: $0 [build-dir] [--runs N]" >&2; exit 2 ;;
    *) build="$1"; shift ;;
  esac
done
cli="$build/app/snmpwex-cli"
[[ -x "$cli" ]] || cmake --build "$build" -j2 --target snmpwex-cli
scratch="$(mktemp -d /tmp/snmpwex-cli-bench-XXXXXX)"
export SNMPWEX_DEMO_DIR="$scratch/agent" SNMPWEX_DEMO_PORT="${SNMPWEX_BENCH_PORT:-11171}"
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

ms_of() {  # ms_of SINK COMMAND...: runs the command into a file or a pipe; prints its wall time
  # and its CPU time (user + system) in ms
  local sink="$1" start end
  shift
  start=$(date +%s%N)
  # The subshell's `times` reports its children: the command alone, not the reader of the pipe.
  if [[ "$sink" == pipe ]]; then
    ( "$@" 2> /dev/null; times > "$scratch/cpu" ) | cat > "$scratch/out"
  elif [[ "$sink" == null ]]; then
    ( "$@" > /dev/null 2>&1; times > "$scratch/cpu" )
    : > "$scratch/out"
  else
    ( "$@" > "$scratch/out" 2> /dev/null; times > "$scratch/cpu" )
  fi
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(cpu_ms < "$scratch/cpu")"
}
cpu_ms() {  # the children's line of `times` ("0m0.123s 0m0.045s") as user + system in ms
  awk 'NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%d", (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000 + 0.5
  }'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }

declare -A cli_args tool_args
cli_args[v2c]="--version 2c --community public"
tool_args[v2c]="-v 2c -c public"
cli_args[v3-authPriv]="--version 3 --user demo-sha-aes --auth sha --priv aes"
tool_args[v3-authPriv]="-v 3 -u demo-sha-aes -l authPriv -a SHA -A $SNMPWEX_AUTH_PASS -x AES -X $SNMPWEX_PRIV_PASS"

# "ratio" compares the medians; "pair" is the median of each round's ratio, which a machine that
# gets slower or faster during the runs moves less. One untimed round first warms both sides up,
# and the side that goes first alternates.
# Each mode is measured with standard output into /dev/null (no variables counted there), into
# a file and into a pipe (| cat > file), the way a walk goes to less or grep; both programs
# write into the same kind of sink.
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
printf '%-12s %-5s %11s %8s %12s %7s %7s %8s %9s %7s\n' "walk of 1" "into" "vars" "cli ms" \
  "snmpwalk ms" "ratio" "pair" "cli cpu" "tool cpu" "cpu"
for combination in v2c:null v2c:file v2c:pipe v3-authPriv:null v3-authPriv:file v3-authPriv:pipe; do
  mode="${combination%%:*}" sink="${combination##*:}"
  cli_times=() tool_times=() pairs=() cli_cpus=() tool_cpus=()
  for ((i = -1; i < runs; i++)); do
    for side in 0 1; do
      if (((side == 0) == (i % 2 == 0))); then
        # shellcheck disable=SC2086
        read -r c ccpu < <(ms_of "$sink" "$cli" --host 127.0.0.1 --port "$SNMPWEX_DEMO_PORT" --timeout 5 ${cli_args[$mode]} walk 1)
        vars=$(grep -ac ' = "' "$scratch/out" || true)
      else
        # shellcheck disable=SC2086
        read -r t tcpu < <(ms_of "$sink" snmpwalk -m "" -On -r 0 -t 5 ${tool_args[$mode]} "$peer" .1)
        # snmpwalk ends with "<last OID> = No more variables left in this MIB View": not a variable.
        tool_vars=$(grep -a '^\.1.* = ' "$scratch/out" | grep -vc ' = No more variables left' || true)
      fi
    done
    if ((i >= 0)); then
      cli_times+=("$c") tool_times+=("$t") cli_cpus+=("$ccpu") tool_cpus+=("$tcpu")
      pairs+=("$(awk -v c="$c" -v t="$t" 'BEGIN {printf "%.4f", (t > 0) ? c / t : 0}')")
    fi
  done
  c=$(printf '%s\n' "${cli_times[@]}" | median)
  t=$(printf '%s\n' "${tool_times[@]}" | median)
  p=$(printf '%s\n' "${pairs[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  cc=$(printf '%s\n' "${cli_cpus[@]}" | median)
  tc=$(printf '%s\n' "${tool_cpus[@]}" | median)
  printf '%-12s %-5s %11s %8s %12s %7s %7.2f %8s %9s %7s\n' "$mode" "$sink" "$vars/$tool_vars" \
    "$c" "$t" "$(awk -v c="$c" -v t="$t" 'BEGIN {printf "%.2f", (t > 0) ? c / t : 0}')" "$p" \
    "$cc" "$tc" "$(awk -v c="$cc" -v t="$tc" 'BEGIN {printf "%.2f", (t > 0) ? c / t : 0}')"
done

echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg) after the runs"

# Start-up: from exec to the first datagram on a UDP port that never answers, for snmpwex-cli
# and for snmpget: wall time, and CPU time of every thread of the process up to that datagram
# (read from /proc/PID/task/*/schedstat while the process is held with SIGSTOP), which moves far
# less with the machine's load than the wall time does. Each start then ends with Ctrl-C as a
# person would end it, so its temporary folders go and the next start has none to clear away
# (a killed start leaves them, and clearing them is work no ordinary start does).
python3 - "$cli" "$runs" <<'PY'
import glob, os, signal, socket, statistics, subprocess, sys, time
cli, runs = sys.argv[1], int(sys.argv[2])

def starts(command_for_port):
    walls, cpus = [], []
    for _ in range(runs):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind(("127.0.0.1", 0))
        s.settimeout(10)
        port = s.getsockname()[1]
        start = time.monotonic()
        p = subprocess.Popen(command_for_port(port), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        try:
            s.recvfrom(65535)
            walls.append((time.monotonic() - start) * 1000)
            os.kill(p.pid, signal.SIGSTOP)
            ns = sum(int(open(f).read().split()[0])
                     for f in glob.glob(f"/proc/{p.pid}/task/*/schedstat"))
            cpus.append(ns / 1e6)
            os.kill(p.pid, signal.SIGCONT)
            p.send_signal(signal.SIGINT)
            p.wait(timeout=10)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
            s.close()
    return walls, cpus

def report(name, walls, cpus):
    print(f"{name}: start-up to first request: wall median {statistics.median(walls):.1f} ms "
          f"(min {min(walls):.1f}, max {max(walls):.1f}), CPU median {statistics.median(cpus):.2f} ms "
          f"(min {min(cpus):.2f}), {runs} runs")

report("snmpwex-cli", *starts(lambda port: [cli, "--host", "127.0.0.1", "--port", str(port),
                                             "--version", "2c", "--timeout", "1", "get",
                                             "1.3.6.1.2.1.1.5.0"]))
report("snmpget    ", *starts(lambda port: ["snmpget", "-v2c", "-c", "public", "-t", "1",
                                             f"127.0.0.1:{port}", "1.3.6.1.2.1.1.5.0"]))
print("machine: load average " + " ".join(open("/proc/loadavg").read().split()[:3]))
PY
