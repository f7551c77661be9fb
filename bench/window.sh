#!/usr/bin/env bash
# Start-up time, peak memory and the cost of a running timer, each against a bare Qt
# window that paints one text, both run here in the same session on one Xvfb display.
# Usage: bench/window.sh [BUILD_DIR]   (a build configured with -DKBX_BENCH=ON)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/bench}" && pwd)
kobaltix=$build/src/app/kobaltix
bare=$build/bench/bare_window
runs=${RUNS:-15}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; stop_display; rm -rf "$work"' EXIT

source "$top/tests/support/display.sh"
start_display 1280x1024x24

# Milliseconds from exec to the window mapped and visible, and its peak RSS in KiB.
startup() {  # NAME COMMAND...
    local name=$1; shift
    local t0 t1 pid
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --name "^$name\$" >/dev/null
    t1=$(date +%s%N)
    sleep 0.5
    local hwm
    hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
    kill $pid; wait $pid 2>/dev/null || true
    echo "$(( (t1 - t0) / 1000000 )) $hwm"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

for name in bare kobaltix; do : > "$work/$name.txt"; done
for _ in $(seq "$runs"); do
    startup Bare "$bare" >> "$work/bare.txt"
    (cd "$work" && startup Kobaltix "$kobaltix") >> "$work/kobaltix.txt"
done
bare_ms=$(cut -d' ' -f1 "$work/bare.txt" | median); kbx_ms=$(cut -d' ' -f1 "$work/kobaltix.txt" | median)
bare_kb=$(cut -d' ' -f2 "$work/bare.txt" | median); kbx_kb=$(cut -d' ' -f2 "$work/kobaltix.txt" | median)

# A running timer at Frequency 100: CPU time and wake-ups over a quiet stretch.
python3 - "$work/run.kbx" <<'PY'
import struct, sys, time
rec = bytearray(656)
struct.pack_into('<i', rec, 0, 100)               # Frequency
struct.pack_into('<i', rec, 20, int(time.time()))  # StartTime
struct.pack_into('<i', rec, 36, 1)                 # Running
struct.pack_into('<iiii', rec, 40, 100, 100, 320, 260)
struct.pack_into('<i', rec, 56, 1)
rec[76:81] = b'Bench'                            # Title, the window caption
open(sys.argv[1], 'wb').write(rec)
PY
load() {  # NAME SECONDS COMMAND...: percent of a core, wake-ups per second
    local name=$1 secs=$2; shift 2
    "$@" >/dev/null 2>&1 &
    local pid=$!
    xdotool search --sync --onlyvisible --name "^$name\$" >/dev/null
    sleep 2
    local c0 w0 c1 w1
    c0=$(awk '{print $14 + $15}' /proc/$pid/stat); w0=$(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status)
    sleep "$secs"
    c1=$(awk '{print $14 + $15}' /proc/$pid/stat); w1=$(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status)
    kill $pid; wait $pid 2>/dev/null || true
    local hz; hz=$(getconf CLK_TCK)
    awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v s="$secs" -v hz="$hz" \
        'BEGIN {printf "%.3f %.2f\n", 100 * c / hz / s, w / s}'
}
secs=${SECONDS_RUNNING:-20}
read -r bare_cpu bare_wake < <(load Bare "$secs" "$bare")
read -r kbx_cpu kbx_wake < <(load Bench "$secs" "$kobaltix" "$work/run.kbx")

printf '%-34s %10s %10s %8s\n' "" "bare Qt" "Kobaltix" "ratio"
printf '%-34s %10s %10s %8.2f\n' "start-up to window shown (ms)" "$bare_ms" "$kbx_ms" "$(echo "$kbx_ms / $bare_ms" | bc -l)"
printf '%-34s %10s %10s %8.2f\n' "peak resident memory (KiB)" "$bare_kb" "$kbx_kb" "$(echo "$kbx_kb / $bare_kb" | bc -l)"
printf '%-34s %10s %10s\n' "CPU, timer running (% of a core)" "$bare_cpu" "$kbx_cpu"
printf '%-34s %10s %10s\n' "wake-ups per second" "$bare_wake" "$kbx_wake"
