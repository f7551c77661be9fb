# Shared by the end-to-end tests: a display of their own and a clean end.
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
timer=""
wm=""
cleanup() {
    [ -n "$timer" ] && kill "$timer" 2>/dev/null || true
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor. A display that
# does not answer is tried again on the next free one; -noreset, so that the server
# does not start over (refusing connections meanwhile) when the check's client leaves.
start_display() {
    for _ in 1 2 3; do
        : >"$work/display"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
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
    cat "$work/xvfb.log" >&2
    fail "Xvfb did not start"
}

# The first visible window that the xdotool search arguments find, waited for up to
# 30 s. Each try is a plain search: xdotool's own --sync gives up with an X error when
# a window goes away while it searches (a box just answered).
await_match() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# The program's visible windows, one id a line.
program_windows() { xdotool search --onlyvisible --class '^kobaltix$' 2>/dev/null | sort; }
# Waits for a window of the program that was not among $1 (a menu, a box) and prints it.
await_new_window() {
    local new
    for _ in $(seq 200); do
        new=$(comm -13 <(echo "$1") <(program_windows) | head -n1)
        [ -n "$new" ] && { echo "$new"; return 0; }
        sleep 0.1
    done
    return 1
}

# What the user has: a window manager that frames, places and decorates the windows.
start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    await_window_manager
}
# Waits for the window manager $wm, logging to $work/<its name>.log, to take over.
await_window_manager() {
    local name
    name=$(ps -o comm= -p "$wm")
    # A generous deadline: on a loaded machine it can take seconds to take over.
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/$name.log" "$work/xvfb.log" >&2
    fail "$name did not start on $DISPLAY"
}
