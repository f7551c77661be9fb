#!/usr/bin/env bash
# Idle time from the X server's screen-saver extension, with real input: a running timer
# left alone past the one-minute setting asks at the first key after it, and Discard
# leaves the record, the log and DDE billing only the minute-less time before and the
# time since. Then the Idle Detection dialog writes the setting.
set -euo pipefail
program=$1
dde=$2

source "$(dirname "$0")/lib.sh"
start_display
start_window_manager
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/kobaltix"
printf '[Idle]\nAsk=1\nMinutes=1\n' >"$XDG_CONFIG_HOME/kobaltix/kobaltix.ini"

file="$work/job.KBX"
log="$work/job.log"
topic=$(echo "$file" | tr a-z A-Z)
# Logging on, the title, the log.
{
    printf '\x64\x00\x00\x00'
    head -c 56 /dev/zero
    printf '\x01\x00\x00\x00'; head -c 12 /dev/zero
    printf 'E2E idle'; head -c 72 /dev/zero
    printf '%s' "$log"; head -c $((300 - ${#log})) /dev/zero
    head -c 200 /dev/zero
} >"$file"
[ "$(stat -c %s "$file")" = 656 ] || fail "the test's record is $(stat -c %s "$file") bytes"
field() { od -An -t"$1" -j"$2" -N4 "$file" | tr -d ' '; }  # a 32-bit field of the saved record
# Set, Idle Detection..., once the menu is open.
open_idle_dialog() {
    xdotool windowactivate --sync "$1"
    local shown
    shown=$(program_windows)
    xdotool key --clearmodifiers alt+s
    await_new_window "$shown" >/dev/null || fail "the Set menu did not open"
    xdotool key i
}
seconds_of() { echo "$1" | awk -F: '{print $1 * 3600 + $2 * 60 + $3}'; }

"$program" "$file" >>"$work/out.log" 2>&1 &
timer=$!
named() { xdotool search --onlyvisible --name '^E2E idle$' 2>/dev/null | sort; }
# The log path travels in the file: this user confirms it once, as the file loads.
box=$(await_match --name '^Warning$') || fail "no log question"
xdotool windowactivate --sync "$box" key y
main=$(await_match --name '^E2E idle$') || fail "no timer window"
xdotool windowactivate --sync "$main" key --clearmodifiers alt+t
started=$(date +%s)
for _ in $(seq 100); do [ "$(field d 36)" = 1 ] && break; sleep 0.1; done
[ "$(field d 36)" = 1 ] || fail "the timer did not start"
start_time=$(field d 20)

# Nobody touches anything for more than the minute: no question yet.
sleep 66
[ "$(named | wc -l)" = 1 ] || fail "a question opened before anyone came back"
xdotool key shift
question=""
for _ in $(seq 100); do
    question=$(comm -13 <(echo "$main") <(named) | head -n1)
    [ -n "$question" ] && break
    sleep 0.1
done
[ -n "$question" ] || fail "no question after the key"
import -window root "$work/question.png" 2>/dev/null && cp "$work/question.png" "${KBX_E2E_SHOTS:-$work}/idle-question.png" || true
xdotool windowactivate --sync "$question" key --clearmodifiers alt+d
for _ in $(seq 100); do [ "$(field d 20)" != "$start_time" ] && break; sleep 0.1; done
answered=$(date +%s)

# The record: counting again since the answer, with the little time before the away.
[ "$(field d 36)" = 1 ] || fail "not running after Discard"
elapsed=$(field d 24)
restart=$(field d 20)
[ "$elapsed" -le 3 ] || fail "Elapsed $elapsed: the away time was billed"
[ "$restart" -ge $((started + 60)) ] && [ "$restart" -le "$answered" ] || fail "StartTime $restart is not the answer's"

# The log: Start, Stop dated at the away's start with its figures, Start dated now.
mapfile -t lines < <(tr -d '\r' <"$log")
[ "${#lines[@]}" = 3 ] || { cat -A "$log" >&2; fail "not three log lines"; }
IFS=$'\t' read -r e1 d1 t1 _ <<<"${lines[0]}"
IFS=$'\t' read -r e2 d2 t2 _ <<<"${lines[1]}"
IFS=$'\t' read -r e3 d3 t3 _ <<<"${lines[2]}"
[ "$e1 $e2 $e3" = "Start Stop Start" ] || fail "events $e1 $e2 $e3"
stop_at=$(date -d "$(echo "$d2" | awk '{print $2, $3, $4}') $(date +%Y)" +%s)
[ $((stop_at - start_time)) -le 3 ] || fail "the Stop line is dated $d2, not at the away's start"
[ "$(seconds_of "$t2")" = "$elapsed" ] || fail "the Stop line has $t2, the record $elapsed seconds"
[ "$t3" = "$t2" ] || fail "the second Start has $t3"
restart_logged=$(date -d "$(echo "$d3" | awk '{print $2, $3, $4}') $(date +%Y)" +%s)
[ "$restart_logged" = "$restart" ] || fail "the second Start is dated $d3"

# DDE: what a client reads agrees with the record, not with the minute away.
time=$("$dde" request KBX "$topic" Time)
[ "$(seconds_of "$time")" -le $((elapsed + $(date +%s) - restart + 1)) ] || fail "DDE says $time"

# The dialog writes the setting; the screen-saver extension answers, so the box is on.
open_idle_dialog "$main"
dialog=$(await_match --name '^Idle Detection$') || fail "no dialog"
import -window root "$work/dialog.png" 2>/dev/null && cp "$work/dialog.png" "${KBX_E2E_SHOTS:-$work}/idle-dialog.png" || true
xdotool windowactivate --sync "$dialog" key --clearmodifiers Tab ctrl+a 2 5 Return
for _ in $(seq 300); do grep -q 25 "$XDG_CONFIG_HOME/kobaltix/kobaltix.ini" && break; sleep 0.1; done
[ "$(cat "$XDG_CONFIG_HOME/kobaltix/kobaltix.ini")" = $'[Idle]\nAsk=1\nMinutes=25' ] ||
    { cat -A "$XDG_CONFIG_HOME/kobaltix/kobaltix.ini" >&2; fail "the setting was not written"; }

# A server without the extension: the check box is disabled, so Alt+A does nothing and
# OK keeps asking off.
kill "$timer"; wait "$timer" 2>/dev/null || true
timer=""
stop_display
start_display -extension MIT-SCREEN-SAVER
start_window_manager
printf '[Idle]\nAsk=0\nMinutes=5\n' >"$XDG_CONFIG_HOME/kobaltix/kobaltix.ini"
"$program" >>"$work/out.log" 2>&1 &
timer=$!
main=$(await_match --name '^Kobaltix$') || fail "no untitled timer"
open_idle_dialog "$main"
dialog=$(await_match --name '^Idle Detection$') || fail "no dialog"
import -window root "$work/none.png" 2>/dev/null && cp "$work/none.png" "${KBX_E2E_SHOTS:-$work}/idle-none.png" || true
xdotool windowactivate --sync "$dialog" key --clearmodifiers alt+a Return
sleep 0.5
[ "$(cat "$XDG_CONFIG_HOME/kobaltix/kobaltix.ini")" = $'[Idle]\nAsk=0\nMinutes=5' ] ||
    { cat -A "$XDG_CONFIG_HOME/kobaltix/kobaltix.ini" >&2; fail "asking was switched on where no idle time is told"; }
echo "PASS"
