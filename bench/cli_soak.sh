#!/usr/bin/env bash
# Soak run of snmpwex-cli against the demo agent (scripts/demo-agent, started here with a private
# state folder and port): for each of SNMP v2c and SNMPv3 authPriv (SHA/AES), three CLI processes
# repeat one request every second (--repeat 1) for the whole run: the uptime, a walk of the
# system group 1.3.6.1.2.1.1, and the interface scan. Every --sample seconds the script records
# each process's resident memory (VmRSS) and open file descriptors (/proc/PID/fd), the program's
# temporary folders (dlltemp* in the data folder, with the files in them) and the entries of the
# processes' TMPDIR. Two scenarios, one after the other, each with a fresh agent:
#   steady  the agent answers throughout;
#   silent  the agent is frozen (SIGSTOP) at half time and answers nothing from then on.
# At the end each process gets SIGINT (the Stop press) and must exit with status 0.
#
#   bench/cli_soak.sh [build-dir] [--seconds N] [--sample N] [--scenarios steady,silent]
#
# Defaults: 600 seconds per scenario, a sample every 5 seconds, both scenarios. The summary
# compares the first and the last minute (a quarter of the run when it is shorter than four
# minutes) of every process and exits with 1 when the resident memory of the last minute
# exceeds the first minute's highest by more than 10 % + 2 MB, when the descriptors other than
# sockets of the last minute exceed the first minute's highest, when a process ever holds more
# than 8 sockets (a walk keeps one session, and so one socket, for all its requests; a request
# in flight holds its socket until its answer or time-out; a process that never idles against a
# silent agent is seen with one at every sample), when temporary folders or their files pile up or outlive the
# processes, or when a process died or exited with another status than 0. It also prints the
# slope of each process's resident memory over the whole run (least squares, kB per minute),
# which shows a slow growth that stays within the tolerance.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
seconds=600
sample=5
scenarios="steady,silent"
usage() { echo "usage: $0 [build-dir] [--seconds N] [--sample N] [--scenarios steady,silent]" >&2; exit 2; }
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --sample) sample="$2"; shift 2 ;;
    --scenarios) scenarios="$2"; shift 2 ;;
    -*) usage ;;
    *) build="$1"; shift ;;
  esac
done
if ! [[ "$seconds" =~ ^[0-9]+$ && "$sample" =~ ^[0-9]+$ ]] || ((seconds < 20 || sample < 1)); then
  usage
fi
cli="$build/app/snmpwex-cli"
[[ -x "$cli" ]] || cmake --build "$build" -j2 --target snmpwex-cli
scratch="$(mktemp -d /tmp/snmpwex-cli-soak-XXXXXX)"
port="${SNMPWEX_BENCH_PORT:-11181}"
pids=()
agent_pid=""
cleanup() {
  if [[ -n "$agent_pid" ]]; then kill -CONT "$agent_pid" 2> /dev/null || true; fi
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2> /dev/null || true; done
  SNMPWEX_DEMO_DIR="$scratch/agent" SNMPWEX_DEMO_PORT="$port" "$root/scripts/demo-agent" stop \
    > /dev/null 2>&1 || true
  if [[ -n "${SNMPWEX_SOAK_KEEP:-}" ]]; then echo "kept $scratch" >&2; else rm -rf "$scratch"; fi
}
trap cleanup EXIT

# The window compared at both ends of the run: one minute, or a quarter of a shorter run.
window=$((seconds / 4 < 60 ? seconds / 4 : 60))
samples="$scratch/samples"   # scenario t name rss_kb fds cpu_ticks sockets
temps="$scratch/temps"       # scenario t folders files tmpdir_entries load1
: > "$samples"
: > "$temps"
summary_status=0

# Temporary folders of the program: dlltemp* in the data folder, the files below them, and the
# entries of the TMPDIR the processes were given.
temp_counts() {
  local data="$1/appdata/snmpwex" folders=0 files=0 entries=0
  if [[ -d "$data" ]]; then
    folders=$(find "$data" -mindepth 1 -maxdepth 1 -type d -name 'dlltemp*' | wc -l)
    files=$(find "$data" -mindepth 2 -path "$data/dlltemp*" | wc -l)
  fi
  entries=$(find "$1/tmp" -mindepth 1 -maxdepth 1 2> /dev/null | wc -l)
  echo "$folders $files $entries"
}

run_scenario() {
  local scenario="$1" dir="$scratch/$1"
  mkdir -p "$dir/appdata" "$dir/tmp" "$dir/tools"
  export SNMPWEX_DEMO_DIR="$scratch/agent" SNMPWEX_DEMO_PORT="$port"
  "$root/scripts/demo-agent" start > /dev/null
  agent_pid="$(tr -dc '0-9' < "$SNMPWEX_DEMO_DIR/snmpd.pid")"
  set -a
  # shellcheck disable=SC1091
  source "$SNMPWEX_DEMO_DIR/passphrases"
  set +a
  local before
  before="$(temp_counts "$dir")"

  declare -A version_args=(
    [v2c]="--version 2c --community public"
    [v3]="--version 3 --user demo-sha-aes --auth sha --priv aes")
  declare -A request_args=([uptime]="uptime" [walk]="walk 1.3.6.1.2.1.1" [ifscan]="interfaces")
  local names=() name version request
  pids=()
  for version in v2c v3; do
    for request in uptime walk ifscan; do
      name="$version-$request"
      # shellcheck disable=SC2086
      APPDATA="$dir/appdata" TMPDIR="$dir/tmp" MIBS="" SNMPCONFPATH="$dir/tools" \
        SNMP_PERSISTENT_DIR="$dir/tools" \
        "$cli" --host 127.0.0.1 --port "$port" --timeout 1 ${version_args[$version]} --repeat 1 \
        ${request_args[$request]} > "$dir/$name.log" 2> "$dir/$name.err" &
      pids+=("$!")
      names+=("$name")
    done
  done

  local start now t i stopped=0 status
  start=$(date +%s)
  while :; do
    sleep "$sample"
    now=$(date +%s)
    t=$((now - start))
    for i in "${!pids[@]}"; do
      local status_file="/proc/${pids[$i]}/status"
      [[ -r "$status_file" ]] || continue
      local rss fds sockets ticks
      rss=$(awk '/^VmRSS:/ {print $2}' "$status_file" 2> /dev/null || echo 0)
      # One listing for both counts, so that a socket closed in between counts in neither.
      read -r fds sockets < <(find "/proc/${pids[$i]}/fd" -mindepth 1 -maxdepth 1 -printf '%l\n' \
        2> /dev/null | awk '{n++} /^socket:/ {s++} END {print n + 0, s + 0}')
      # Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
      ticks=$(awk '{print $14 + $15}' "/proc/${pids[$i]}/stat" 2> /dev/null || echo 0)
      echo "$scenario $t ${names[$i]} ${rss:-0} $fds ${ticks:-0} $sockets" >> "$samples"
    done
    echo "$scenario $t $(temp_counts "$dir") $(cut -d' ' -f1 /proc/loadavg)" >> "$temps"
    if [[ "$scenario" == silent ]] && ((!stopped && t >= seconds / 2)); then
      kill -STOP "$agent_pid"
      stopped=1
      echo "$scenario: agent frozen at ${t} s" >&2
    fi
    ((t < seconds)) || break
  done

  # The Stop press; a process still running after 30 s is reported and killed.
  local exits=()
  for i in "${!pids[@]}"; do kill -INT "${pids[$i]}" 2> /dev/null || true; done
  for i in "${!pids[@]}"; do
    status=0
    for _ in $(seq 1 300); do
      kill -0 "${pids[$i]}" 2> /dev/null || break
      sleep 0.1
    done
    if kill -0 "${pids[$i]}" 2> /dev/null; then
      kill -KILL "${pids[$i]}" 2> /dev/null || true
      wait "${pids[$i]}" 2> /dev/null || true
      exits+=("hung")
      continue
    fi
    wait "${pids[$i]}" || status=$?
    exits+=("$status")
  done
  pids=()
  kill -CONT "$agent_pid" 2> /dev/null || true
  "$root/scripts/demo-agent" stop > /dev/null
  agent_pid=""
  local after
  after="$(temp_counts "$dir")"

  # Rounds: every "New Test" header starts one; a round is complete when another one follows or
  # the log ends with the blank line that ends every test. Failed: a read or the test failed.
  echo
  echo "== scenario $scenario: ${seconds} s, sample every ${sample} s, first/last window ${window} s"
  printf '%-11s %7s %7s %6s %-21s %-21s %8s %-9s %-9s %7s %6s %4s\n' "process" "rounds" \
    "failed" "cpu s" "rss kB first min-max" "rss kB last min-max" "kB/min" "fd first" "fd last" \
    "sockets" "exit" "ok"
  for i in "${!names[@]}"; do
    name="${names[$i]}"
    local rounds failed verdict
    read -r rounds failed < <(awk '
      /^-+ New Test -+$/ { if (open) { done++; bad += fail } open = 1; fail = 0; next }
      /SNMP error #|does not answer|No standard interfaces found|: Error: |^Error:/ { fail = 1 }
      { last = $0 }
      END { if (open && last == "") { done++; bad += fail } print done + 0, bad + 0 }' \
      "$dir/$name.log")
    verdict=$(awk -v s="$scenario" -v n="$name" -v w="$window" -v end="$seconds" \
      -v exit_status="${exits[$i]}" -v socket_bound=8 '
      $1 == s && $3 == n {
        other = $5 - $7
        sock_max = ($7 > sock_max) ? $7 : sock_max
        if ($2 <= w) { fo_max = (other > fo_max) ? other : fo_max }
        if ($2 > end - w) { lo_max = (other > lo_max) ? other : lo_max }
        if ($2 <= w) { f++; fr_min = (f == 1 || $4 < fr_min) ? $4 : fr_min; fr_max = ($4 > fr_max) ? $4 : fr_max
                       ff_min = (f == 1 || $5 < ff_min) ? $5 : ff_min; ff_max = ($5 > ff_max) ? $5 : ff_max }
        if ($2 > end - w) { l++; lr_min = (l == 1 || $4 < lr_min) ? $4 : lr_min; lr_max = ($4 > lr_max) ? $4 : lr_max
                            lf_min = (l == 1 || $5 < lf_min) ? $5 : lf_min; lf_max = ($5 > lf_max) ? $5 : lf_max }
        cpu = $6
        k++; st += $2; sr += $4; stt += $2 * $2; str += $2 * $4
      }
      END {
        ok = (f > 0 && l > 0 && exit_status == "0")
        ok = ok && lr_max <= fr_max * 1.10 + 2048 && lo_max <= fo_max && sock_max <= socket_bound
        # Least-squares slope of the resident memory over the whole run, in kB per minute.
        slope = (k > 1 && k * stt - st * st > 0) ? (k * str - st * sr) / (k * stt - st * st) * 60 : 0
        printf "%.1f %d-%d %d-%d %.1f %d-%d %d-%d %d %s\n", cpu / 100, fr_min, fr_max, lr_min, lr_max,
               slope, ff_min, ff_max, lf_min, lf_max, sock_max, ok ? "yes" : "NO"
      }' "$samples")
    read -r cpu rss_first rss_last slope fd_first fd_last sockets ok <<< "$verdict"
    printf '%-11s %7s %7s %6s %-21s %-21s %8s %-9s %-9s %7s %6s %4s\n' "$name" "$rounds" \
      "$failed" "$cpu" "$rss_first" "$rss_last" "$slope" "$fd_first" "$fd_last" "$sockets" \
      "${exits[$i]}" "$ok"
    [[ "$ok" == yes ]] || summary_status=1
    if [[ -s "$dir/$name.err" ]]; then
      echo "  standard error of $name (first lines):"
      head -5 "$dir/$name.err" | sed 's/^/    /'
    fi
  done
  local temp_verdict
  temp_verdict=$(awk -v s="$scenario" -v w="$window" -v end="$seconds" -v procs="${#names[@]}" \
    -v before="$before" -v after="$after" '
    $1 == s {
      folders_max = ($3 > folders_max) ? $3 : folders_max
      if ($2 <= w) { files_first = ($4 > files_first) ? $4 : files_first
                     tmp_first = ($5 > tmp_first) ? $5 : tmp_first }
      if ($2 > end - w) { files_last = ($4 > files_last) ? $4 : files_last
                          tmp_last = ($5 > tmp_last) ? $5 : tmp_last }
      load_max = ($6 > load_max) ? $6 : load_max
    }
    END {
      split(before, b, " "); split(after, a, " ")
      ok = folders_max <= procs && files_last <= files_first && tmp_last <= tmp_first
      ok = ok && a[1] <= b[1] && a[2] <= b[2] && a[3] <= b[3]
      printf "temporary folders (dlltemp*) before %d, at most %d during, %d after; files in them: " \
             "at most %d in the first window, %d in the last, %d after; TMPDIR entries: before %d, " \
             "first window %d, last %d, after %d; load average at most %.2f: %s\n",
             b[1], folders_max, a[1], files_first, files_last, a[2], b[3], tmp_first, tmp_last, a[3],
             load_max, ok ? "ok" : "PILE-UP"
    }' "$temps")
  echo "$temp_verdict"
  [[ "$temp_verdict" == *": ok" ]] || summary_status=1
}

IFS=',' read -r -a wanted <<< "$scenarios"
for scenario in "${wanted[@]}"; do
  case "$scenario" in
    steady | silent) run_scenario "$scenario" ;;
    *) usage ;;
  esac
done
if ((summary_status != 0)); then
  echo "cli_soak: FAILED (growth, pile-up or a process that did not end well; see above)"
  exit 1
fi
echo "cli_soak: memory, descriptors and temporary folders stayed flat"
