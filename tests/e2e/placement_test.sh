#!/usr/bin/env bash
# Where a timer opens, read back with xwininfo under openbox: a placement saved on a
# larger or less dense screen brings the whole window onto the work area, shrunk where
# it does not fit, and the file keeps what that rule made of it.
set -euo pipefail
program=$1

source "$(dirname "$0")/lib.sh"
start_display 1600x1000x24
start_window_manager
export HOME=$work

# record FILE X Y WIDTH HEIGHT
record() {
    perl -e 'my ($f, @v) = @ARGV; open(my $o, ">", $f) or die; binmode $o;
             print $o pack("l<d<d<l<l<d<l<l<l<l<l<l<l<l<l<l<a80a300a200",
                 100, 0, 0, 0, 0, 0, 0, @v, 1, 0, 0, 0, 0, "Placed", "", "");' "$@"
}
placement() { perl -e 'open(my $f, "<", $ARGV[0]) or die; binmode $f; seek($f, 40, 0); read($f, my $d, 16);
                       print join(" ", unpack("l<4", $d));' "$1"; }
# The frame's rectangle on the screen, in the screen's pixels: X Y WIDTH HEIGHT.
frame() { xwininfo -frame -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                         /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'; }

# SCALE X Y WIDTH HEIGHT: the file's placement, in the program's pixels
for c in "2 401 280 800 500" "1 900 700 900 500" "1 -200 100 2400 1400" "2 300 200 400 300"; do
    read -r scale x y w h <<<"$c"
    record "$work/placed.KBX" "$x" "$y" "$w" "$h"
    QT_SCALE_FACTOR=$scale "$program" "$work/placed.KBX" >>"$work/out.log" 2>&1 &
    timer=$!
    window=$(await_match --name '^Placed$') || fail "no window for $c"
    sleep 1.5
    read -r fx fy fw fh <<<"$(frame "$window")"
    [ -n "${KBX_E2E_SHOTS:-}" ] && import -window root "$KBX_E2E_SHOTS/placed-${x}-${y}-${scale}.png"
    kill -TERM "$timer"
    wait "$timer" || fail "exit status $? at the end of the session"
    timer=""
    (( fx >= 0 && fy >= 0 && fx + fw <= 1600 && fy + fh <= 1000 )) ||
        fail "placed at $c, shown at $fx $fy ${fw}x$fh: not wholly on the screen"
    read -r sx sy sw sh <<<"$(placement "$work/placed.KBX")"
    if (( x >= 0 && y >= 0 && (x + w) * scale <= 1600 && (y + h) * scale <= 1000 )); then
        [ "$sx $sy $sw $sh" = "$x $y $w $h" ] || fail "a placement that fits, $c, was saved back as $sx $sy $sw $sh"
    else
        (( sx >= 0 && sy >= 0 && (sx + sw) * scale <= 1600 && (sy + sh) * scale <= 1000 )) ||
            fail "placed at $c, saved back at $sx $sy $sw $sh: off the screen"
    fi
done
echo PASS
