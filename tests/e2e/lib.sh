# Shared by the end-to-end tests: a display of their own (start_display,
# start_window_manager) and a clean end.
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
timer=""
source "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
cleanup() {
    [ -n "$timer" ] && kill "$timer" 2>/dev/null || true
    stop_display
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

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

# Waits up to 10 s for the process PID to end; fails with MESSAGE where it has not.
await_end() {  # PID MESSAGE
    for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    fail "$2"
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
# Opens the menu of Alt+KEY of the active window and chooses ITEM by its key, once the
# menu is up: on a busy machine a key sent before it goes to the window instead.
choose() {
    local shown
    shown=$(program_windows)
    xdotool key --clearmodifiers "alt+$1"
    await_new_window "$shown" >/dev/null || fail "the menu of Alt+$1 did not open"
    xdotool key "$2"
}
