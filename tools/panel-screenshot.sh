#!/usr/bin/env bash
# Takes the README's picture of the panel: two timers in an XEmbed tray at the foot of
# a screen of its own (tests/support/display.sh), one running with its tooltip shown, one
# stopped. Needs xvfb, openbox, x11-utils, trayer, xdotool, imagemagick.
# Usage: tools/panel-screenshot.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kobaltix=$(cd "${1:-$top/build/normal}" && pwd)/src/app/kobaltix
out=${2:-$top/docs/images}
for tool in Xvfb openbox xdpyinfo xprop trayer xdotool import; do
    command -v $tool >/dev/null || { echo "needs $tool (apt-get install xvfb openbox x11-utils trayer xdotool imagemagick)" >&2; exit 1; }
done
work=$(mktemp -d)
source "$top/tests/support/display.sh"
trap 'kill $(jobs -p) 2>/dev/null; stop_display; rm -rf "$work"' EXIT
mkdir -p "$out"

start_display 640x400x24
start_window_manager
export XDG_CONFIG_HOME=$work/config
convert -size 640x400 gradient:'#6f8fc4'-'#3b5177' "$work/desktop.png"
display -window root "$work/desktop.png" &
trayer --edge bottom --align right --widthtype request --height 28 --tint 0x2b3a55 --transparent true \
    --alpha 0 >/dev/null 2>&1 &
sleep 1

# TITLE SECONDS RUNNING: a timer at 85.00 an hour whose last start was a minute ago.
timer() {
    python3 - "$work/$1.KBX" "$1" "$2" "$3" <<'PY'
import struct, sys, time
path, title, seconds, running = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rec = bytearray(656)
struct.pack_into('<idd', rec, 0, 100, 85.0, 0.0)
struct.pack_into('<iidi', rec, 20, int(time.time()) - 60, seconds, 0.0, running)
struct.pack_into('<iiiii', rec, 40, 20, 20, 300, 220, 1)
rec[76:76 + len(title)] = title.encode()
open(path, 'wb').write(rec)
PY
    (cd "$work" && "$kobaltix" "$1.KBX" >>"$work/kobaltix.log" 2>&1 &)
    xdotool search --sync --onlyvisible --limit 1 --name "^$1\$" >/dev/null
}
timer "Shop fitting" 5400 0
timer "Acme redesign" 3725 1
sleep 2
for w in $(xdotool search --onlyvisible --name '^(Shop fitting|Acme redesign)$'); do xdotool windowminimize "$w"; done
sleep 1

# The tray's icons are its children at the right end of the foot, the running timer's
# first: the mouse rests on it until the tooltip shows.
tray=$(xdotool search --limit 1 --name '^panel$')
eval "$(xdotool getwindowgeometry --shell "$tray")"
for dx in 60 50 40 36 35; do
    xdotool mousemove $((X + WIDTH - dx)) $((Y + HEIGHT / 2))
    sleep 0.2
done
sleep 2
import -window root -crop 260x90+380+310 +repage "$out/panel-icon.png"
echo "wrote $out/panel-icon.png"
