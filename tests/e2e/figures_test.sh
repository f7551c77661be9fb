#!/usr/bin/env bash
# The figure lines as a user sees them under openbox: a figure never shows what the
# timer does not hold (a narrower text leaves nothing of the one before it), and the
# size a line is drawn in holds while its text keeps its number of characters.
set -euo pipefail
program=$1

source "$(dirname "$0")/lib.sh"
start_display
start_window_manager
export HOME=$work

# record FILE FREQUENCY RATE ADDIN ELAPSED START RUNNING WIDTH HEIGHT TITLE
record() {
    perl -e 'my ($f, @v) = @ARGV; open(my $o, ">", $f) or die; binmode $o;
             print $o pack("l<d<d<l<l<d<l<l<l<l<l<l<l<l<l<l<a80a300a200",
                 $v[0], $v[1], 0, $v[4], $v[3], $v[2], $v[5], 100, 120, $v[6], $v[7], 1, 0, 0, 0, 0, $v[8], "", "");' "$@"
}
shoot() { import -window "$1" "$2"; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
launch() {  # FILE TITLE: starts the program, sets $timer and $window
    "$program" "$1" >>"$work/out.log" 2>&1 &
    timer=$!
    window=$(await_match --name "^$2\$") || fail "the window of $1 did not appear"
    sleep 1
}
end_session() {
    kill -TERM "$timer"
    wait "$timer" || fail "exit status $? at the end of the session"
    timer=""
}
# Put back the size a run was shot at: the window manager may have moved it.
place() { perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; seek($f, 40, 0);
                   print $f pack("l<l<l<l<", 100, 120, @ARGV[1..2]);' "$@"; }

# A running timer ticks from 00:11:00 and is stopped at 00:11:11, whose kerned "11" is
# narrower than the "10" before it: it shows what a fresh start of its file shows.
start=$(( $(date +%s) - 660 ))
record "$work/run.KBX" 100 100 0 0 "$start" 1 400 300 "Run"
launch "$work/run.KBX" "Run"
wait=$(perl -MTime::HiRes=time -e 'printf "%.3f", $ARGV[0] + 671.5 - time' "$start")
perl -e 'exit($ARGV[0] > 0 ? 0 : 1)' "$wait" || fail "too slow to stop at 00:11:11 (${wait}s)"
sleep "$wait"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+t
sleep 1
shoot "$window" "$work/stopped.png"
end_session
place "$work/run.KBX" 400 300
launch "$work/run.KBX" "Run"
shoot "$window" "$work/fresh.png"
end_session
[ "$(differing "$work/stopped.png" "$work/fresh.png")" = 0 ] ||
    fail "after Stop $(differing "$work/stopped.png" "$work/fresh.png") pixels differ from a fresh start"

# The height of the ink in the time line (the top 17.5 % of the client area).
ink_height() {  # IMAGE HEIGHT
    convert "$1" -crop "x$(( $2 * 175 / 1000 ))+0+0" +repage -colorspace Gray -threshold 50% -negate \
        -format '%@' info: | sed 's/^[0-9]*x\([0-9]*\)+.*/\1/'
}
# In a tall narrow window the time is fitted to its line; 00:11:10, 00:11:11 and
# 00:11:12 have the same number of characters and are drawn in the same size.
heights=""
for elapsed in 670 671 672; do
    record "$work/tall.KBX" 100 100 0 "$elapsed" 0 0 240 700 "Tall"
    launch "$work/tall.KBX" "Tall"
    shoot "$window" "$work/tall-$elapsed.png"
    client_height=$(identify -format %h "$work/tall-$elapsed.png")
    heights="$heights $(ink_height "$work/tall-$elapsed.png" "$client_height")"
    end_session
done
read -r a b c <<<"$heights"
[ "$a" = "$b" ] && [ "$b" = "$c" ] || fail "the time's height changes with its digits:$heights"
# A title the user wrote is the caption as it stands, "&" and all.
record "$work/amp.KBX" 100 0 0 0 0 0 400 300 "R&D"
launch "$work/amp.KBX" "R&D"
[ "$(xprop -id "$window" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "R&D"' ] ||
    fail "the caption of R&D: $(xprop -id "$window" _NET_WM_NAME)"
end_session
[ -n "${KBX_E2E_SHOTS:-}" ] && cp "$work"/tall-671.png "$work/stopped.png" "$KBX_E2E_SHOTS/" || true
echo PASS
