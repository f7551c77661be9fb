#!/usr/bin/env bash
# The built program on a real X server, killed with SIGKILL at random moments while
# Alt+T starts and stops it (each start and stop saves): after every kill the timer
# file is a whole record that a save could have written, every save replaced the file
# rather than writing into it, and a temporary file left beside it is gone after the
# next save.
#   kill_test.sh PROGRAM [KILLS] [SEED]   (the seed of a failed run repeats its moments)
set -euo pipefail
program=$1
kills=${2:-30}
seed=${3:-$$}
RANDOM=$seed

fail() {
    echo "FAIL (seed $seed, kill $round): $*" >&2
    exit 1
}

work=$(mktemp -d)
timer=""
round=0
source "$(dirname "$0")/../support/display.sh"
cleanup() {
    [ -n "$timer" ] && kill -9 "$timer" 2>/dev/null || true
    stop_display
    rm -rf "$work"
}
trap cleanup EXIT
start_display

# A stopped timer at 60.00 an hour with 2.50 added and 100 seconds counted, placed
# on the screen, titled so that its window can be found.
file="$work/job.KBX"
{
    printf '\x64\x00\x00\x00'                          # Frequency 100
    printf '\x00\x00\x00\x00\x00\x00\x4e\x40'          # HourlyRate 60.0
    head -c 8 /dev/zero                                # InitialValue 0.0
    head -c 4 /dev/zero                                # StartTime
    printf '\x64\x00\x00\x00'                          # Elapsed 100
    printf '\x00\x00\x00\x00\x00\x00\x04\x40'          # AddIn 2.5
    head -c 4 /dev/zero                                # Running 0
    printf '\x32\x00\x00\x00\x32\x00\x00\x00\x2c\x01\x00\x00\x96\x00\x00\x00'  # 50,50 300x150
    printf '\x01\x00\x00\x00'                          # ShowCommand 1
    head -c 16 /dev/zero                               # LoggingOn .. CopySelection
    printf 'Kill test'
    head -c 571 /dev/zero                              # the rest of Title, LogFileName, Task
} >"$file"
[ "$(stat -c %s "$file")" = 656 ] || fail "the test's own record is not 656 bytes"
cp "$file" "$work/initial.KBX"

field() { od -An -t"$2" -j"$1" -N"${3:-4}" "$file" | tr -d ' '; }
# The bytes a save may change: StartTime, Elapsed, Running, the placement, ShowCommand
# and AlwaysOnTop. Everything else stays as the test wrote it.
fixed() { { head -c 20 "$1"; tail -c +29 "$1" | head -c 8; tail -c +61 "$1" | head -c 4; tail -c +69 "$1"; } | od -An -tx1; }
expected_fixed=$(fixed "$work/initial.KBX")

began=$(date +%s)
last_elapsed=100
declare -A seen=()
check_file() {
    local size now running start elapsed
    size=$(stat -c %s "$file")
    [ "$size" = 656 ] || fail "the timer file holds $size bytes"
    [ "$(fixed "$file")" = "$expected_fixed" ] || fail "bytes a save never changes have changed"
    now=$(date +%s)
    running=$(field 36 d4)
    start=$(field 20 d4)
    elapsed=$(field 24 d4)
    case "$running" in
        0) [ "$start" = 0 ] || { [ "$start" -ge "$began" ] && [ "$start" -le "$now" ]; } ||
            fail "stopped with StartTime $start" ;;
        1) [ "$start" -ge "$began" ] && [ "$start" -le "$now" ] || fail "running since $start, test began $began" ;;
        *) fail "Running holds $running" ;;
    esac
    # Each stop adds what ran since its start, and nothing else adds to it.
    [ "$elapsed" -ge "$last_elapsed" ] || fail "Elapsed went back from $last_elapsed to $elapsed"
    [ "$elapsed" -le $((100 + now - began + 1)) ] || fail "Elapsed $elapsed is more than has passed"
    last_elapsed=$elapsed
    seen["Running $running"]=$((${seen["Running $running"]:-0} + 1))
}

replaced=0
left=0
previous=""
for round in $(seq "$kills"); do
    # A descriptor keeps the old file: its inode cannot be reused, and a save that
    # wrote into the file instead of replacing it shows there. (A second name would
    # not do: a file with two links is written in place, so that it keeps both.)
    exec 5<&- 5<"$file"
    cp "$file" "$work/before.KBX"
    before=$(stat -c %i "$file")
    "$program" "$file" >>"$work/out.log" 2>&1 &
    timer=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kill test$' | head -n1) ||
        fail "the timer window did not appear"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    # Up to four toggles, then the kill somewhere from at once to 0.3 s later, so that
    # some land in the middle of a save.
    for _ in $(seq $((RANDOM % 4 + 1))); do
        xdotool key --clearmodifiers alt+t
        sleep "0.0$((RANDOM % 10))"
    done
    sleep "0.$((RANDOM % 4))$((RANDOM % 10))"
    kill -9 "$timer"
    wait "$timer" 2>/dev/null || true
    timer=""
    check_file
    cmp -s "/proc/$$/fd/5" "$work/before.KBX" || fail "a save wrote into the file instead of replacing it"
    saved=""
    [ "$(stat -c %i "$file")" != "$before" ] && { replaced=$((replaced + 1)); saved=1; }
    # A kill between a save's temporary file and its rename may leave the temporary;
    # the next save removes it.
    for name in $previous; do
        [ -n "$saved" ] && [ -e "$name" ] && fail "a temporary file a killed save left outlived the next save: $name"
    done
    previous=$(find "$work" -maxdepth 1 -name '.job.KBX.*')
    [ -n "$previous" ] && left=$((left + 1))
done
[ "$replaced" -gt 0 ] || fail "no kill came after a save: nothing was tested"

summary=""
for state in "${!seen[@]}"; do summary+="$state: ${seen[$state]} kills; "; done
echo "PASS: $kills kills (seed $seed), $replaced after a save, $left leaving a temporary file that the next save removed. ${summary}Elapsed $last_elapsed s"
