#!/usr/bin/env bash
# A real X display of a script's own, for the shell tests and the benchmarks: Xvfb on a
# free display number, and the window manager a user has. Sourced after $work is set
# (a folder the script removes at its end); the script's clean-up calls stop_display.
#   start_display [WxHxD] [XVFB OPTIONS...]   exports DISPLAY, and QT_QPA_PLATFORM=xcb
#   start_window_manager [COMMAND...]        openbox (or COMMAND), once it has taken over
#   stop_display                             ends both, waiting for them
xvfb=""
wm=""

# The caller's own fail() where it has one (it may add its seed or round).
display_failed() {
    if declare -F fail >/dev/null; then fail "$@"; fi
    echo "FAIL: $*" >&2
    exit 1
}

# Xvfb picks a free display number and writes it to the descriptor. A display that
# does not answer is tried again on the next free one; -noreset, so that the server
# does not start over (refusing connections meanwhile) when the check's client leaves.
start_display() {
    local screen=1024x768x24
    if [[ "${1:-}" =~ ^[0-9]+x[0-9]+x[0-9]+$ ]]; then screen=$1; shift; fi
    for _ in 1 2 3; do
        : >"$work/display"
        Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$work/display" 2>>"$work/xvfb.log" &
        xvfb=$!
        for _ in $(seq 300); do [ -s "$work/display" ] && break; kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
        if [ -s "$work/display" ] && xdpyinfo -display ":$(head -n1 "$work/display")" >/dev/null 2>&1; then
            export DISPLAY=":$(head -n1 "$work/display")"
            export QT_QPA_PLATFORM=xcb
            return 0
        fi
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    done
    xvfb=""
    cat "$work/xvfb.log" >&2
    display_failed "Xvfb did not start"
}

# A window mapped before the window manager runs may never count as visible: this
# returns once the window manager (openbox unless a command is given) has taken over.
# A generous deadline: on a loaded machine it can take seconds.
start_window_manager() {
    local command=("$@")
    [ ${#command[@]} -gt 0 ] || command=(openbox --sm-disable)
    local log="$work/${command[0]##*/}.log"
    "${command[@]}" >>"$log" 2>&1 &
    wm=$!
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    cat "$log" "$work/xvfb.log" >&2
    display_failed "${command[0]} did not start on $DISPLAY"
}

stop_display() {
    local pid
    for pid in "$wm" "$xvfb"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    wm=""
    xvfb=""
}

# Run as a command, for a test in another language:
#   display.sh [--window-manager] COMMAND...
# runs COMMAND on a display of its own (KBX_XVFB_PID names the X server, for a test
# that ends it) and ends the display after it, with COMMAND's status.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    work=$(mktemp -d)
    trap 'stop_display; rm -rf "$work"' EXIT
    start_display
    if [ "${1:-}" = --window-manager ]; then
        shift
        start_window_manager
    fi
    export KBX_XVFB_PID=$xvfb
    status=0
    "$@" || status=$?
    exit "$status"
fi
