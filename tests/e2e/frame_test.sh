#!/usr/bin/env bash
# The frame a dialog's template asks for, as the window manager is told it: a title
# bar with no minimize or maximize button, and a close box and a window menu only on
# a dialog with a system menu. Under openbox, which keeps a dialog's buttons whatever
# the hints say, only the hints and the actions are checked; under xfwm4, which
# follows the hints, also the actions it then allows.
set -euo pipefail
program=$1
manager=${2:-openbox}

source "$(dirname "$0")/lib.sh"
start_display
if [ "$manager" = xfwm4 ]; then
    # xfwm4 reads its settings over the session bus: a bus of this test's own.
    { read -r DBUS_SESSION_BUS_ADDRESS; read -r bus; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    export DBUS_SESSION_BUS_ADDRESS
    trap 'kill "$bus" 2>/dev/null; cleanup' EXIT
    start_window_manager xfwm4 --compositor=off --sm-client-disable
else
    start_window_manager
fi
export HOME=$work
cd "$work"

"$program" >"$work/out.log" 2>&1 &
timer=$!
main=$(await_new_window "") || fail "the main window did not appear"
sleep 1

# Motif hints: flags, functions, decorations.
readonly HINT_FUNCTIONS=0x1 HINT_DECORATIONS=0x2 FUNC_CLOSE=0x20
readonly DECOR_TITLE=0x08 DECOR_MENU=0x10 DECOR_MINIMIZE=0x20 DECOR_MAXIMIZE=0x40

# KEYS (after alt+s) CAPTION CLOSABLE
for c in "r:Edit:1" "f:Kobaltix Settings:0" "c:Copy Setup:1"; do
    IFS=: read -r keys caption closable <<<"$c"
    xdotool windowactivate --sync "$main"
    choose s "$keys"
    dialog=$(await_match --name "^$caption\$") || fail "no $caption dialog"
    sleep 0.5
    [ "$(xprop -id "$dialog" WM_NAME)" = "WM_NAME(STRING) = \"$caption\"" ] || fail "not the $caption dialog"
    read -r flags functions decorations _ < <(xprop -id "$dialog" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
    [ -n "${decorations:-}" ] || fail "$caption: no Motif hints"
    (( flags & HINT_FUNCTIONS && flags & HINT_DECORATIONS )) || fail "$caption: hints leave something unsaid: $flags"
    (( decorations & DECOR_TITLE )) || fail "$caption: no title bar asked for"
    (( decorations & (DECOR_MINIMIZE | DECOR_MAXIMIZE) )) && fail "$caption: minimize or maximize asked for"
    if [ "$closable" = 1 ]; then
        (( functions & FUNC_CLOSE && decorations & DECOR_MENU )) || fail "$caption: no close box or menu"
    else
        (( functions & FUNC_CLOSE || decorations & DECOR_MENU )) && fail "$caption: a close box or menu asked for"
    fi
    actions=$(xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS)
    [[ $actions == *MAXIMIZE* ]] && fail "$caption can be maximized"
    if [ "$manager" = xfwm4 ]; then
        [[ $actions == *MINIMIZE* ]] && fail "$caption can be minimized"
        [[ $actions == *MOVE* ]] || fail "$caption cannot be moved"
        [ -n "${KEEP_WORK:-}" ] && import -window root "$work/$keys.png"
    fi
    [ -n "${KEEP_WORK:-}" ] && import -window root "$work/$keys.png"
    xdotool key Escape
    sleep 0.5
done
echo "every dialog asks for the frame its template gives"
