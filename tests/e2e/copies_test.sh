#!/usr/bin/env bash
# One copy per timer file, on a real X server with a window manager: a second copy on a
# file that a running copy has open (under another name of the file) ends with status 0
# and brings the first copy's window forward, also minimized or with a dialog open, and
# the first copy loses no time. A copy killed with SIGKILL does not keep the next one off the file.
# A lock folder that another user made first stops neither a save nor the hand-over.
# Two copies on job.kbx of two folders, started by that relative name, are each reached
# by its full path.
set -euo pipefail
program=$(realpath "$1")
dde=$(realpath "$2")

# The copies find each other on the session bus.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then exec dbus-run-session -- "$0" "$@"; fi

source "$(dirname "$0")/lib.sh"

start_display
start_window_manager
pids=()
end_all() {
    kill "${pids[@]}" 2>/dev/null || true
    wait "${pids[@]}" 2>/dev/null || true
    cleanup
}
trap end_all EXIT

# This run's own claims, apart from any other copy of the user's.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A timer file: title, running flag, start time, placement and (stopped) seconds counted.
timer_file() {
    perl -e 'print pack("l< d< d< l< l< d< l< l<9 a80 a300 a200",
                        100, 60, 0, $ARGV[2], $ARGV[4] // 0, 0, $ARGV[1], $ARGV[3], 40, 320, 160, 1, 0, 0,
                        0, 0, $ARGV[0], "", "")' "$@"
}
start_time() { od -An -td4 -j20 -N4 "$1" | tr -d ' '; }
active() { xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | head -n1; }
same_window() { [ $(($1)) = $(($2)) ]; }
await_active() {
    for _ in $(seq 300); do same_window "$(active)" "$1" && return 0; sleep 0.1; done
    fail "$2: the active window is $(active), not $1"
}
find_window() { await_match --name "^$1\$"; }

started=$(($(date +%s) - 3600))
mkdir "$work/jobs"
timer_file "Copies timer" 1 "$started" 40 >"$work/jobs/job.KBX"
timer_file "Other timer" 0 0 400 >"$work/other.KBX"
ln -s jobs/job.KBX "$work/link.kbx"
cp "$work/jobs/job.KBX" "$work/before"

(cd "$work/jobs" && exec "$program" job) >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
first_window=$(find_window "Copies timer") || fail "the first copy's window did not appear"
"$program" "$work/other.KBX" >"$work/other.log" 2>&1 &
other=$!
pids+=($other)
other_window=$(find_window "Other timer") || fail "the other timer's window did not appear"
await_active "$other_window" "the newest window"

# The second copy, on the same file through a link and in another letter case.
second_copy() {
    local status=0
    (cd "$work" && timeout 20 "$program" link.kbx) >"$work/second.log" 2>&1 || status=$?
    [ "$status" = 0 ] || { cat "$work/second.log" >&2; fail "$1: the second copy ended with status $status"; }
    kill -0 "$first" 2>/dev/null || fail "$1: the first copy ended"
    [ "$(xdotool search --onlyvisible --name '^Copies timer$' | wc -l)" = 1 ] || fail "$1: a second timer window"
}
second_copy "over another window"
await_active "$first_window" "over another window"

xdotool windowminimize --sync "$first_window"
xdotool windowactivate --sync "$other_window"
second_copy "minimized"
await_active "$first_window" "minimized"
xprop -id "$first_window" _NET_WM_STATE | grep -q HIDDEN && fail "the first window stayed minimized"

# With a dialog open in the first copy, the dialog's loop takes the request.
xdotool windowactivate --sync "$first_window"
choose f b
about=$(await_match --name '^About') || fail "no About box"
xdotool windowactivate --sync "$other_window"
second_copy "a dialog open"
for _ in $(seq 300); do
    [ "$(xprop -id "$(active)" _NET_WM_PID | grep -o '[0-9]*$')" = "$first" ] && break
    sleep 0.1
done
[ "$(xprop -id "$(active)" _NET_WM_PID | grep -o '[0-9]*$')" = "$first" ] ||
    fail "a dialog open: the active window $(active) is not the first copy's"
xdotool key --clearmodifiers Return
for _ in $(seq 300); do xdotool search --onlyvisible --name '^About' >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name '^About' >/dev/null && fail "a dialog open: the About box is not the active window"

# Nothing was written by the second copy, and the first keeps its start at the close.
cmp -s "$work/before" "$work/jobs/job.KBX" || fail "the file changed while both ran"
xdotool windowactivate --sync "$first_window"
choose f x
await_end "$first" "the first copy did not end at File, Exit"
[ "$(start_time "$work/jobs/job.KBX")" = "$started" ] || fail "the start time changed: time was lost"

# A killed holder leaves the file free.
"$program" "$work/jobs/job.KBX" >"$work/third.log" 2>&1 &
third=$!
pids+=($third)
find_window "Copies timer" >/dev/null || fail "the third copy's window did not appear"
{ kill -KILL "$third" && wait "$third"; } 2>/dev/null || true
"$program" "$work/link.kbx" >"$work/fourth.log" 2>&1 &
timer=$!
pids+=($timer)
find_window "Copies timer" >/dev/null || fail "a copy after a killed one did not start"
kill -0 "$timer" 2>/dev/null || fail "the copy after a killed one ended"

# The same relative name in two folders: two topics, each the file's full path.
for job in a b; do
    mkdir "$work/$job"
    timer_file "Job $job" 0 0 700 "$([ $job = a ] && echo 3600 || echo 7200)" >"$work/$job/job.kbx"
    (cd "$work/$job" && exec "$program" job.kbx) >"$work/$job.log" 2>&1 &
    pids+=($!)
    find_window "Job $job" >/dev/null || fail "the timer of folder $job did not appear"
done
for want in "a 60.00" "b 120.00"; do
    set -- $want
    total=$(timeout 10 "$dde" request KBX "$work/$1/job.kbx" Total | tr -d ' ') || fail "no topic for $work/$1/job.kbx"
    [ "$total" = "$2" ] || fail "$work/$1/job.kbx served $total, not $2"
done
timeout 10 "$dde" request KBX JOB.KBX Total >/dev/null 2>&1 && fail "the relative name is served as a topic"

# A lock folder another user made first, where the runtime folder is one all may
# write: the locks go under the home instead, so Start still saves and a second copy
# still hands over.
if [ "$(id -u)" != 0 ]; then
    echo "SKIP: a lock folder of another user's needs root"
    echo "PASS"
    exit 0
fi
mkdir -m 1777 "$work/shared"
mkdir -m 700 "$work/shared/kobaltix" "$work/home"
chown nobody "$work/shared/kobaltix"
timer_file "Planted timer" 0 0 900 >"$work/planted.KBX"
running() { od -An -td4 -j36 -N4 "$1" | tr -d ' '; }
env -u XDG_CACHE_HOME XDG_RUNTIME_DIR="$work/shared" HOME="$work/home" "$program" "$work/planted.KBX" \
    >"$work/planted.log" 2>&1 &
pids+=($!)
planted_window=$(find_window "Planted timer") || fail "the timer beside a planted lock folder did not appear"
xdotool windowactivate --sync "$planted_window"
xdotool key --clearmodifiers alt+t
for _ in $(seq 100); do [ "$(running "$work/planted.KBX")" = 1 ] && break; sleep 0.1; done
[ "$(running "$work/planted.KBX")" = 1 ] || fail "Start beside a planted lock folder did not save"
xdotool search --onlyvisible --name '^VOR.EXE$' >/dev/null && fail "Start beside a planted lock folder reported a failure"
[ -z "$(ls -A "$work/shared/kobaltix")" ] || fail "a lock went into the other user's folder"
[ -n "$(ls -A "$work/home/.cache/kobaltix")" ] || fail "no lock under the home"
status=0
timeout 20 env -u XDG_CACHE_HOME XDG_RUNTIME_DIR="$work/shared" HOME="$work/home" "$program" "$work/planted.KBX" \
    >"$work/planted-second.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the second copy beside a planted lock folder ended with status $status"
[ "$(xdotool search --onlyvisible --name '^Planted timer$' | wc -l)" = 1 ] ||
    fail "a second window beside a planted lock folder"
echo "PASS"
