#!/usr/bin/env bash
# What idle detection costs: wake-ups a second and CPU of a stopped and of a running
# timer with asking on, against the same timer with asking off, in the same session on
# one Xvfb display (whose X server answers idle time).
# Usage: bench/idle.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/normal}" && pwd)
kobaltix=$build/src/app/kobaltix
secs=${SECONDS_MEASURED:-20}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; stop_display; rm -rf "$work"' EXIT

source "$top/tests/support/display.sh"
start_display 1280x1024x24

# A timer file at Frequency 100, running or not, titled Bench.
timer() {  # PATH RUNNING
    python3 - "$1" "$2" <<'PY'
import struct, sys, time
rec = bytearray(656)
struct.pack_into('<i', rec, 0, 100)
struct.pack_into('<i', rec, 20, int(time.time()))
struct.pack_into('<i', rec, 36, int(sys.argv[2]))
struct.pack_into('<iiii', rec, 40, 100, 100, 320, 260)
struct.pack_into('<i', rec, 56, 1)
rec[76:81] = b'Bench'
open(sys.argv[1], 'wb').write(rec)
PY
}
load() {  # ASK RUNNING: percent of a core, wake-ups per second
    mkdir -p "$work/config-$1/kobaltix"
    printf '[Idle]\nAsk=%s\nMinutes=1\n' "$1" >"$work/config-$1/kobaltix/kobaltix.ini"
    timer "$work/t-$1-$2.kbx" "$2"
    XDG_CONFIG_HOME="$work/config-$1" "$kobaltix" "$work/t-$1-$2.kbx" >/dev/null 2>&1 &
    local pid=$!
    xdotool search --sync --onlyvisible --name '^Bench$' >/dev/null
    sleep 2
    local c0 w0 c1 w1 hz
    c0=$(awk '{print $14 + $15}' /proc/$pid/stat); w0=$(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status)
    sleep "$secs"
    c1=$(awk '{print $14 + $15}' /proc/$pid/stat); w1=$(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status)
    kill $pid; wait $pid 2>/dev/null || true
    hz=$(getconf CLK_TCK)
    awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v s="$secs" -v hz="$hz" 'BEGIN {printf "%.3f %.2f\n", 100 * c / hz / s, w / s}'
}

printf '%-30s %16s %16s %10s\n' "" "asking off" "asking on" "more/s"
for running in 0 1; do
    read -r off_cpu off_wake < <(load 0 $running)
    read -r on_cpu on_wake < <(load 1 $running)
    label=$([ $running = 1 ] && echo "running timer" || echo "stopped timer")
    printf '%-30s %16s %16s %10.2f\n' "$label: wake-ups a second" "$off_wake" "$on_wake" "$(echo "$on_wake - $off_wake" | bc -l)"
    printf '%-30s %16s %16s\n' "$label: CPU (% of a core)" "$off_cpu" "$on_cpu"
done
