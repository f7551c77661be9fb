#!/usr/bin/env bash
# The built program on a real X server: Alt+T twice saves the timer file twice (running,
# then stopped), and File, Exit by the keyboard saves it once more and ends the program.
# Then "--" ends the options: a timer file named --help is asked for and created.
set -euo pipefail
program=$1

source "$(dirname "$0")/lib.sh"

# The options need no display.
"$program" --version | grep -qx 'Kobaltix 2.02' || fail "--version"
"$program" --help | grep -q '^Usage: kobaltix' || fail "--help"

start_display

# A stopped timer at the defaults, titled so that its window can be found.
file="$work/job.KBX"
{ printf '\x64\x00\x00\x00'; head -c 72 /dev/zero; printf 'E2E timer'; head -c 571 /dev/zero; } >"$file"

running() { od -An -tu4 -j36 -N4 "$file" | tr -d ' '; }
inode() { stat -c %i "$file"; }
size() { stat -c %s "$file"; }
# Waits until the file has been replaced (a save writes a new file) and holds Running $1.
await_save() {
    local before=$1 want=$2
    for _ in $(seq 100); do
        if [ "$(inode)" != "$before" ] && [ "$(running)" = "$want" ]; then return 0; fi
        sleep 0.1
    done
    fail "no save with Running $want (Running $(running), size $(size))"
}

"$program" "$file" >"$work/out.log" 2>&1 &
timer=$!
window=$(await_match --name '^E2E timer$') ||
    fail "the timer window did not appear"
xdotool windowfocus --sync "$window"

before=$(inode)
xdotool key --clearmodifiers alt+t
await_save "$before" 1
[ "$(size)" = 656 ] || fail "size $(size) after the start"

before=$(inode)
xdotool key --clearmodifiers alt+t
await_save "$before" 0
[ "$(size)" = 656 ] || fail "size $(size) after the stop"

before=$(inode)
choose f x
await_end "$timer" "the program did not end after File, Exit"
status=0
wait "$timer" || status=$?
timer=""
[ "$status" = 0 ] || { cat "$work/out.log" >&2; fail "exit status $status"; }
[ "$(inode)" != "$before" ] || fail "Exit did not save"
[ "$(size)" = 656 ] && [ "$(running)" = 0 ] || fail "the file after Exit"

# A file named like an option, relative to the current folder; it does not exist yet.
cd "$work"
"$program" -- --help >"$work/out2.log" 2>&1 &
timer=$!
question=$(await_match --name '^Warning$') ||
    fail "no question about the missing file --help.KBX"
xdotool windowfocus --sync "$question"
xdotool key Return  # Yes: create it
window=$(await_match --name '^Kobaltix$') ||
    fail "the untitled window did not appear"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+t
for _ in $(seq 100); do [ -s "$work/--help.KBX" ] && break; sleep 0.1; done
[ "$(stat -c %s -- "$work/--help.KBX" 2>/dev/null)" = 656 ] || fail "--help.KBX was not created by the start"
choose f x
await_end "$timer" "the program did not end after File, Exit"
wait "$timer" || fail "exit status $?"
timer=""
echo "PASS"
