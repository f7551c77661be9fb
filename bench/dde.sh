#!/usr/bin/env bash
# The DDE server of the running program from outside it, on a session bus of its own
# and an Xvfb display: a Request against a Peer.Ping to the program on one connection
# (bench/dde_request_bench), and `kbx-dde request` against a `gdbus call` of Connect,
# each a whole process, in interleaved pairs.
# Usage: bench/dde.sh [BUILD_DIR]   PAIRS (11), RUNS (20 processes a side of a pair)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/bench}" && pwd)
if [ -z "${KBX_BENCH_BUS:-}" ]; then exec env KBX_BENCH_BUS=1 dbus-run-session -- "$0" "$build"; fi
kobaltix=$build/src/app/kobaltix
kbxdde=$build/tools/kbx-dde/kbx-dde
pairs=${PAIRS:-11}
runs=${RUNS:-20}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; stop_display; rm -rf "$work"' EXIT

source "$top/tests/support/display.sh"
start_display 1280x1024x24
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

python3 - "$work/bench.kbx" <<'PY'
import struct, sys, time
rec = bytearray(656)
struct.pack_into('<i', rec, 0, 100)
struct.pack_into('<d', rec, 4, 60.0)
struct.pack_into('<i', rec, 20, int(time.time()))
struct.pack_into('<i', rec, 36, 1)
rec[76:81] = b'Bench'
open(sys.argv[1], 'wb').write(rec)
PY
topic=$(echo "$work/bench.kbx" | tr a-z A-Z)
(cd "$work" && exec "$kobaltix" "$work/bench.kbx") >/dev/null 2>&1 &
pid=$!
name=org.kobaltix.DDE.KBX.instance$pid
for _ in $(seq 100); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$name" 2>/dev/null | grep -q true && break
    sleep 0.1
done
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

"$build/bench/dde_request_bench" "$pid" "$topic" "$pairs"
echo

many() {  # COMMAND...: milliseconds a run, over $runs runs
    local t0 t1
    t0=$(date +%s%N)
    for _ in $(seq "$runs"); do "$@" >/dev/null; done
    t1=$(date +%s%N)
    echo "scale=3; ($t1 - $t0) / 1000000 / $runs" | bc
}
gdbus_call=(gdbus call --session --dest "$name" --object-path /org/kobaltix/DDE --method org.kobaltix.DDE.Connect "$topic")
kbx_request=("$kbxdde" request KBX "$topic" Total)
"${gdbus_call[@]}" >/dev/null && "${kbx_request[@]}" >/dev/null  # both work, and are in the cache
: >"$work/processes"
for i in $(seq "$pairs"); do
    if ((i % 2)); then g=$(many "${gdbus_call[@]}"); k=$(many "${kbx_request[@]}")
    else k=$(many "${kbx_request[@]}"); g=$(many "${gdbus_call[@]}"); fi
    echo "$g $k" >>"$work/processes"
done
read -r g k r lo hi _ < <("$top/bench/pairs.py" "$work/processes")
printf '%d pairs of %d processes      gdbus call  kbx-dde request  ratio   spread\n' "$pairs" "$runs"
printf 'median (ms)                 %10.2f %16.2f %6.2f   %.2f-%.2f\n' "$g" "$k" "$r" "$lo" "$hi"
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
