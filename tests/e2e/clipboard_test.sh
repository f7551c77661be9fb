#!/usr/bin/env bash
# The built program on a real X server: Ctrl+C, Alt+C and Ctrl+Insert each put the
# chosen figure on the X clipboard as text, and beside it the Link naming the service,
# the timer's topic and the item; read back with xclip.
set -euo pipefail
program=$1
source "$(dirname "$0")/lib.sh"
start_display

# A stopped timer: 1 h 2 min 5 s at 100.00 an hour, never configured to copy (the total).
file="$work/job.kbx"
python3 - "$file" <<'PY'
import struct, sys
rec = bytearray(656)
struct.pack_into('<idd', rec, 0, 100, 100.0, 0.0)
struct.pack_into('<ii', rec, 20, 0, 3725)
rec[76:76 + 9] = b'Clip test'
open(sys.argv[1], 'wb').write(rec)
PY
topic=$(tr 'a-z' 'A-Z' <<<"$file")

"$program" "$file" >"$work/out.log" 2>&1 &
timer=$!
window=$(await_match --limit 1 --name '^Clip test$') ||
    fail "the timer window did not appear"

for key in ctrl+c alt+c ctrl+Insert; do
    printf 'stale' | xclip -selection clipboard -i  # someone else's clipboard first
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers "$key"
    text=""
    for _ in $(seq 300); do
        text=$(timeout 5 xclip -selection clipboard -o 2>/dev/null || true)
        [ "$text" != stale ] && break
        sleep 0.1
    done
    [ "$text" = "103.48" ] || fail "$key: text '$text'"
    link=$(timeout 5 xclip -selection clipboard -t Link -o | od -An -c | tr -s ' \n' ' ')
    want=$(printf 'KBX\0%s\0Total\0\0' "$topic" | od -An -c | tr -s ' \n' ' ')
    [ "${link# }" = "${want# }" ] || fail "$key: link '$link', not '$want'"
done
echo "PASS"
