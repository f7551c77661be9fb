#!/usr/bin/env bash
# A timer file from someone else, whose log is a file of the user's and whose task is a
# shell command, on a real X server with a window manager. The question names the
# path; No (Return) leaves the file byte-identical through Start, Stop and File Reset,
# and the record saved at Exit has logging off. Yes to a file that is no log writes
# nothing and says so once; Yes to a log logs there, and a restart asks no more. A
# trusted log swapped for a link to another file is not written.
set -euo pipefail
program=$1

source "$(dirname "$0")/lib.sh"
start_display
start_window_manager
export XDG_CONFIG_HOME="$work/config"

victim="$work/victim"
printf 'precious\n' >"$victim"
cp "$victim" "$work/original"
file="$work/job.KBX"
# LoggingOn and ResetLogOnReset as given, the title, the victim as log, the task a command.
write_timer() {
    {
        printf '\x64\x00\x00\x00'
        head -c 56 /dev/zero
        printf "\\x0$1\\x00\\x00\\x00"; head -c 4 /dev/zero; printf "\\x0$2\\x00\\x00\\x00"; head -c 4 /dev/zero
        printf 'E2E log'; head -c 73 /dev/zero
        printf '%s' "$victim"; head -c $((300 - ${#victim})) /dev/zero
        printf '$(touch %s/PWNED)' "$work"; head -c $((200 - 15 - ${#work})) /dev/zero
    } >"$file"
    [ "$(stat -c %s "$file")" = 656 ] || fail "the test's record is $(stat -c %s "$file") bytes"
}
flags() { od -An -tu4 -j60 -N12 "$file" | awk '{print $1, $3}'; }

start_timer() {
    "$program" "$file" >>"$work/out.log" 2>&1 &
    timer=$!
}
window() { await_match --name "$1"; }
keys() {
    xdotool windowactivate --sync "$(window '^E2E log$')"
    local shown
    for k in "$@"; do
        shown=$(program_windows)
        xdotool key --clearmodifiers "$k"
        if [ "$k" = alt+f ]; then
            await_new_window "$shown" >/dev/null || fail "the File menu did not open"
        else
            sleep 0.4
        fi
    done
}
exit_timer() {
    keys alt+f x
    await_end "$timer" "the program did not end after File, Exit"
    wait "$timer" || fail "exit status $?"
    timer=""
}
answer() {
    local box
    box=$(window "^$1\$") || fail "no box \"$1\""
    xdotool windowactivate --sync "$box"
    xdotool key "$2"
    sleep 0.4
}

# No, by Return: the default button.
write_timer 1 1
start_timer
answer Warning Return
keys alt+t alt+t alt+f r
xdotool key Return  # the reset question, which has the focus: OK
sleep 0.4
cmp -s "$victim" "$work/original" || fail "the victim was changed after No"
exit_timer
[ "$(flags)" = "0 0" ] || fail "the record saved at Exit has LoggingOn, ResetLogOnReset $(flags)"
[ ! -e "$work/PWNED" ] || fail "the task was run"

# Escape is No as well.
write_timer 1 0
start_timer
answer Warning Escape
keys alt+t
cmp -s "$victim" "$work/original" || fail "the victim was changed after Escape"
exit_timer
[ "$(flags)" = "0 0" ] || fail "Escape left logging on"

# Yes to a file that is no log: nothing is written, and it is said once.
write_timer 1 0
start_timer
answer Warning y
keys alt+t
answer Warning Return
keys alt+t
cmp -s "$victim" "$work/original" || fail "a file that is no log was written after Yes"
xdotool search --onlyvisible --name '^Warning$' >/dev/null && fail "told twice that it is no log"
exit_timer

# Yes to a log: the lines go to the file, and a restart asks nothing.
printf 'Stop\tTue Mar 01 14:05:09\t01:00:00\t$45.00\tDesign review\r\n' >"$victim"
start_timer
window '^E2E log$' >/dev/null
keys alt+t alt+t
[ "$(grep -c $'^St[a-z]*\t.*\t$(touch '"$work"$'/PWNED)\r$' "$victim")" = 2 ] ||
    { cat -A "$victim" >&2; fail "no two lines after Yes"; }
exit_timer
start_timer
window '^E2E log$' >/dev/null
sleep 1
xdotool search --onlyvisible --name '^Warning$' >/dev/null && fail "asked again after Yes"
keys alt+t
[ "$(grep -c '^Start' "$victim")" = 2 ] || fail "no line after the restart"

# The trusted log swapped for a link to a file never trusted: refused, the file untouched.
printf 'other\n' >"$work/other"
mv "$victim" "$work/victim.real"
ln -s "$work/other" "$victim"
keys alt+t
answer "Couldn't Open File" Return
[ "$(cat "$work/other")" = other ] || fail "the link's target was written"
exit_timer
[ ! -e "$work/PWNED" ] || fail "the task was run"
echo "PASS"
