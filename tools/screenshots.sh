#!/usr/bin/env bash
# Takes the README's pictures from the real program: the main window and each dialog,
# on a display of its own with a window manager (tests/support/display.sh). Needs xvfb,
# openbox, x11-utils, xdotool, imagemagick.
# Usage: tools/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kobaltix=$(realpath "${1:-$top/build/normal}/src/app/kobaltix")
out=${2:-$top/docs/images}
for tool in Xvfb openbox xdpyinfo xprop xdotool import; do
    command -v $tool >/dev/null || { echo "needs $tool (apt-get install xvfb openbox x11-utils xdotool imagemagick)" >&2; exit 1; }
done
work=$(mktemp -d)
source "$top/tests/support/display.sh"
trap 'kill $(jobs -p) 2>/dev/null; stop_display; rm -rf "$work"' EXIT
mkdir -p "$out"

start_display 1024x768x24
start_window_manager
export XDG_CONFIG_HOME=$work/config  # the pictures show no setting of the user's own

# A timer with figures: 1 h 2 min 5 s at 100.00 an hour, 2.50 added in.
python3 - "$work/Acme.KBX" <<'PY'
import struct, sys
rec = bytearray(656)
struct.pack_into('<idd', rec, 0, 100, 100.0, 0.0)
struct.pack_into('<iid', rec, 20, 0, 3725, 2.5)
struct.pack_into('<iiiii', rec, 40, 40, 40, 360, 300, 1)
rec[76:76 + 13] = b'Acme redesign'
assert len(rec) == 656
log = b'/tmp/acme.log'
rec[156:156 + len(log)] = log
task = b'Design review, page 2'
rec[456:456 + len(task)] = task
open(sys.argv[1], 'wb').write(rec)
PY
(cd "$work" && "$kobaltix" Acme.KBX >"$work/kobaltix.log" 2>&1 &)
main=$(xdotool search --sync --onlyvisible --limit 1 --name '^Acme redesign$')
sleep 1

shoot() {  # NAME WINDOW
    import -frame -window "$2" "$out/$1.png" 2>/dev/null || import -window "$2" "$out/$1.png"
}
shoot main-window "$main"

# Each dialog: open it with KEYS, wait for CAPTION, take it, close it with Escape
# (or Return for the boxes that only OK closes).
dialog() {  # NAME CAPTION CLOSE KEYS...
    local name=$1 caption=$2 close=$3; shift 3
    xdotool windowactivate --sync "$main"
    for key in "$@"; do xdotool key "$key"; sleep 0.3; done
    local id
    id=$(xdotool search --sync --onlyvisible --limit 1 --name "^$caption\$")
    sleep 0.5
    shoot "$name" "$id"
    xdotool windowactivate --sync "$id" key "$close"
    sleep 0.5
}
dialog rate-dialog "Edit" Escape alt+s r
dialog frequency-dialog "Kobaltix Settings" Escape alt+s f
dialog logging-dialog "Logging" Escape alt+s l
dialog copy-setup-dialog "Copy Setup" Escape alt+s c
dialog idle-dialog "Idle Detection" Escape alt+s i
dialog about-box "About" Return alt+f b

# The add-in and task dialogs open by double-clicking their lines.
doubleclick() {  # X Y as fractions of the client area
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --window "$main" "$(awk -v w="$WIDTH" -v f="$1" 'BEGIN{print int(w*f)}')" \
        "$(awk -v h="$HEIGHT" -v f="$2" 'BEGIN{print int(h*f)}')" click --repeat 2 --delay 80 1
}
xdotool windowactivate --sync "$main"; doubleclick 0.3 0.47
id=$(xdotool search --sync --onlyvisible --limit 1 --name '^Add In$'); sleep 0.5; shoot add-in-dialog "$id"
xdotool windowactivate --sync "$id" key Escape; sleep 0.5
xdotool windowactivate --sync "$main"; doubleclick 0.3 0.95
id=$(xdotool search --sync --onlyvisible --limit 1 --name '^Edit Task$'); sleep 0.5; shoot task-dialog "$id"
xdotool windowactivate --sync "$id" key Escape; sleep 0.5

# The same timer under a dark colour scheme of the desktop, which the window takes.
xdotool windowactivate --sync "$main" key alt+f; sleep 0.5; xdotool key x
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Acme redesign$' >/dev/null || break; sleep 0.1; done
mkdir -p "$work/dark"
cp "$top/tests/support/dark-scheme.kdeglobals" "$work/dark/kdeglobals"
(cd "$work" && XDG_CONFIG_HOME="$work/dark" XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 \
    "$kobaltix" Acme.KBX >>"$work/kobaltix.log" 2>&1 &)
main=$(xdotool search --sync --onlyvisible --limit 1 --name '^Acme redesign$')
sleep 1
shoot main-window-dark "$main"
xdotool windowactivate --sync "$main" key alt+f x; sleep 1

# A timer file from elsewhere whose log lies behind a right-to-left override: the load
# question shows the escape, and the whole path.
mkdir -p "$work/shared/$(printf '\u202e')gol.emca"
python3 - "$work/Mailed.KBX" "$work/shared/$(printf '\u202e')gol.emca/acme.log" <<'PY'
import struct, sys
rec = bytearray(656)
struct.pack_into('<i', rec, 0, 100)
struct.pack_into('<i', rec, 60, 1)
rec[76:76 + 6] = b'Mailed'
log = sys.argv[2].encode()
rec[156:156 + len(log)] = log
open(sys.argv[1], 'wb').write(rec)
PY
(cd "$work" && "$kobaltix" Mailed.KBX >>"$work/kobaltix.log" 2>&1 &)
id=$(xdotool search --sync --onlyvisible --limit 1 --name '^Warning$'); sleep 0.5; shoot log-question "$id"
xdotool windowactivate --sync "$id" key Escape; sleep 0.5
echo "pictures in $out"
