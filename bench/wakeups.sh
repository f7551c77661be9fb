#!/usr/bin/env bash
# Wake-ups a second of every thread (voluntary context switches, /proc/PID/task/*) and
# CPU of a running timer at Frequency 100 on one Xvfb display with openbox: against a
# bare Qt window; with Idle Detection on against off; with a panel host on the bus
# against none. In each round the processes compared run side by side over the same
# seconds; the host has a session bus of its own, so that only its timer sees it.
# Usage: bench/wakeups.sh [BUILD_DIR]   ROUNDS (9), SECONDS_MEASURED (5)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/bench}" && pwd)
kobaltix=$build/src/app/kobaltix
bare=$build/bench/bare_window
rounds=${ROUNDS:-9}
secs=${SECONDS_MEASURED:-5}
work=$(mktemp -d)
buses=()
trap 'kill $(jobs -p) 2>/dev/null; for b in "${buses[@]}"; do kill "$b" 2>/dev/null; done; stop_display; rm -rf "$work"' EXIT

source "$top/tests/support/display.sh"
start_display 1280x1024x24
start_window_manager
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

bus() {  # a session bus of its own: its address
    dbus-daemon --session --nofork --print-address=1 >"$work/bus.$1" 2>/dev/null &
    buses+=($!)
    for _ in $(seq 100); do [ -s "$work/bus.$1" ] && break; sleep 0.05; done
    head -n1 "$work/bus.$1"
}
plain_bus=$(bus plain)
host_bus=$(bus host)
DBUS_SESSION_BUS_ADDRESS=$host_bus "$top/bench/panel_host.py" >"$work/host.out" 2>&1 &
for _ in $(seq 100); do grep -q ready "$work/host.out" 2>/dev/null && break; sleep 0.1; done

timer() {  # PATH: running, started now, Frequency 100
    python3 - "$1" <<'PY'
import struct, sys, time
rec = bytearray(656)
struct.pack_into('<i', rec, 0, 100)
struct.pack_into('<i', rec, 20, int(time.time()))
struct.pack_into('<i', rec, 36, 1)
struct.pack_into('<iiii', rec, 40, 100, 100, 320, 260)
struct.pack_into('<i', rec, 56, 1)
rec[76:81] = b'Bench'
open(sys.argv[1], 'wb').write(rec)
PY
}
for ask in 0 1; do
    mkdir -p "$work/config-$ask/kobaltix"
    printf '[Idle]\nAsk=%s\nMinutes=15\n' "$ask" >"$work/config-$ask/kobaltix/kobaltix.ini"
done

switches() {  # PID: voluntary switches of all its threads, and its CPU ticks
    local total=0 t
    for t in /proc/$1/task/*/status; do
        total=$((total + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$t" 2>/dev/null || echo 0)))
    done
    echo "$total $(awk '{print $14 + $15}' /proc/$1/stat)"
}
threads() {  # PID: each thread's name and switches
    local t
    for t in /proc/$1/task/*; do
        printf '%s=%s ' "$(tr ' ' _ <"$t/comm")" "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")"
    done
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
names=(bare timer idle host)
for n in "${names[@]}"; do : >"$work/$n.txt"; done
for r in $(seq "$rounds"); do
    pids=()
    DBUS_SESSION_BUS_ADDRESS=$plain_bus "$bare" >/dev/null 2>&1 & pids+=($!)
    for ask in 0 1; do
        timer "$work/t$ask.kbx"
        (cd "$work" && DBUS_SESSION_BUS_ADDRESS=$plain_bus XDG_CONFIG_HOME=$work/config-$ask \
            exec "$kobaltix" "$work/t$ask.kbx") >/dev/null 2>&1 & pids+=($!)
    done
    timer "$work/th.kbx"
    (cd "$work" && DBUS_SESSION_BUS_ADDRESS=$host_bus XDG_CONFIG_HOME=$work/config-0 exec "$kobaltix" "$work/th.kbx") \
        >/dev/null 2>&1 & pids+=($!)
    sleep 3  # started, shown, the panel item registered
    declare -a before=()
    for i in 0 1 2 3; do before[$i]=$(switches "${pids[$i]}"); done
    sleep "$secs"
    for i in 0 1 2 3; do
        read -r w0 c0 <<<"${before[$i]}"
        read -r w1 c1 < <(switches "${pids[$i]}")
        echo "$(( w1 - w0 )) $(( c1 - c0 ))" >>"$work/${names[$i]}.txt"
        [ "$r" = "$rounds" ] && echo "${names[$i]}: $(threads "${pids[$i]}")" >>"$work/threads.txt"
    done
    kill "${pids[@]}"; wait "${pids[@]}" 2>/dev/null || true
done

hz=$(getconf CLK_TCK)
pair() {  # BASE PROGRAM: the pairs of wake-ups a second
    paste -d' ' <(awk -v s="$secs" '{print $1 / s}' "$work/$1.txt") <(awk -v s="$secs" '{print $1 / s}' "$work/$2.txt")
}
cpu() { awk -v s="$secs" -v hz="$hz" '{print 100 * $2 / hz / s}' "$work/$1.txt" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-44s %9s %9s %8s %12s\n' "$rounds rounds of $secs s, wake-ups a second" "baseline" "program" "more/s" "spread"
row() {  # LABEL BASE PROGRAM
    pair "$2" "$3" >"$work/pair"
    read -r b p _ < <("$top/bench/pairs.py" "$work/pair")
    read -r lo hi < <(awk '{d = $2 - $1; if (NR == 1 || d < lo) lo = d; if (NR == 1 || d > hi) hi = d} END {print lo, hi}' "$work/pair")
    printf '%-44s %9.2f %9.2f %8.2f %5.2f..%-5.2f\n' "$1" "$b" "$p" "$(echo "$p - $b" | bc -l)" "$lo" "$hi"
}
row "running timer, against a bare Qt window" bare timer
row "Idle Detection on, against off" timer idle
row "a panel host on the bus, against none" timer host
echo "CPU, % of a core (medians): bare $(cpu bare), timer $(cpu timer), idle on $(cpu idle), with a host $(cpu host)"
echo "threads in the last round (switches since start):"
sed 's/^/  /' "$work/threads.txt"
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
