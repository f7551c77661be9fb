#!/usr/bin/env bash
# Start-up and memory against a bare Qt window that paints one text, in interleaved
# pairs on one Xvfb display with openbox: the time from the exec to the window's
# MapNotify and to its first drawing (X events, bench/startup_probe), and the program's
# own peak resident memory a fixed time after the map; that memory also with a timer file
# opened, as a user starts it, the timer running.
# Usage: bench/window.sh [BUILD_DIR]   (a build configured with -DKBX_BENCH=ON)
#   PAIRS (11) pairs; SETTLE (3) seconds after the map before memory is read.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/bench}" && pwd)
kobaltix=$build/src/app/kobaltix
bare=$build/bench/bare_window
probe=$build/bench/startup_probe
pairs=${PAIRS:-11}
settle=${SETTLE:-3}
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

source "$top/tests/support/display.sh"
start_display 1280x1024x24
start_window_manager
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# A timer file as the program saves it, of the window's own size: started untitled, Start
# asks for a name, and the program is ended once the file is there.
(cd "$work" && exec "$kobaltix") >/dev/null 2>&1 &
saver=$!
window=$(xdotool search --sync --onlyvisible --pid "$saver" | head -n1)
xdotool windowactivate --sync "$window" key --clearmodifiers alt+t
xdotool search --sync --onlyvisible --name '^Save As$' >/dev/null
xdotool type --delay 20 "$work/job.KBX"
xdotool key Return
for _ in $(seq 100); do [ -s "$work/job.KBX" ] && break; sleep 0.05; done
kill -9 "$saver"; wait "$saver" 2>/dev/null || true
[ -s "$work/job.KBX" ] || { echo "window.sh: the timer file was not saved" >&2; exit 1; }

# Each pair in turn starts with the other program, so that drift in the machine's
# load falls on both alike. One unmeasured start of each first fills the caches.
(cd "$work" && "$probe" 0 "$bare" && "$probe" 0 "$kobaltix") >/dev/null 2>&1
: >"$work/map"; : >"$work/paint"; : >"$work/memory"; : >"$work/memory-file"
for i in $(seq "$pairs"); do
    if ((i % 2)); then
        read -r bm bp bk _ < <(cd "$work" && "$probe" "$settle" "$bare" 2>/dev/null)
        read -r km kp kk _ < <(cd "$work" && "$probe" "$settle" "$kobaltix" 2>/dev/null)
        read -r _ _ fk _ < <(cd "$work" && "$probe" "$settle" "$kobaltix" "$work/job.KBX" 2>/dev/null)
    else
        read -r _ _ fk _ < <(cd "$work" && "$probe" "$settle" "$kobaltix" "$work/job.KBX" 2>/dev/null)
        read -r km kp kk _ < <(cd "$work" && "$probe" "$settle" "$kobaltix" 2>/dev/null)
        read -r bm bp bk _ < <(cd "$work" && "$probe" "$settle" "$bare" 2>/dev/null)
    fi
    echo "$bm $km" >>"$work/map"; echo "$bp $kp" >>"$work/paint"; echo "$bk $kk" >>"$work/memory"
    echo "$bk $fk" >>"$work/memory-file"
done

printf '%-40s %10s %10s %6s %12s\n' "$pairs pairs, medians" "bare Qt" "Kobaltix" "ratio" "spread"
row() {  # LABEL FILE SCALE FORMAT
    read -r b k r lo hi _ < <("$top/bench/pairs.py" "$2" "$3")
    printf "%-40s %10.${4}f %10.${4}f %6.2f %5.2f-%-5.2f\n" "$1" "$b" "$k" "$r" "$lo" "$hi"
}
row "start-up to MapNotify (ms)" "$work/map" 1 1
row "start-up to first drawing (ms)" "$work/paint" 1 1
row "peak resident ${settle} s after the map (MiB)" "$work/memory" "$(echo '1/1024' | bc -l)" 1
row "  the same, a running timer's file opened" "$work/memory-file" "$(echo '1/1024' | bc -l)" 1
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
