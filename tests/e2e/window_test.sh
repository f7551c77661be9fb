#!/usr/bin/env bash
# The main window as a user sees it under a window manager (openbox on Xvfb): what it
# shows after Stop and after File Open is what a fresh start of the saved file shows.
set -euo pipefail
program=$1

source "$(dirname "$0")/lib.sh"
start_display
start_window_manager


# record FILE FREQUENCY RATE ADDIN ELAPSED X Y WIDTH HEIGHT SHOW TITLE TASK
record() {
    perl -e 'my ($f, @v) = @ARGV; open(my $o, ">", $f) or die; binmode $o;
             print $o pack("l<d<d<l<l<d<l<l<l<l<l<l<l<l<l<l<a80a300a200",
                 $v[0], $v[1], 0, 0, $v[3], $v[2], 0, @v[4..8], 0, 0, 0, 0, $v[9], "", $v[10]);' "$@"
}
# The client window's pixels, without the frame.
shoot() { import -window "$1" "$2"; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

launch() {  # FILE TITLE: starts the program, sets $timer and $window
    "$program" "$1" >>"$work/out.log" 2>&1 &
    timer=$!
    window=$(await_match --name "^$2\$") ||
        fail "the window of $1 did not appear"
    sleep 1
}
finish() {  # closes the program as File, Exit does
    xdotool windowactivate --sync "$window"
    choose f x
    await_end "$timer" "the program did not end after File, Exit"
    wait "$timer" || fail "exit status $?"
    timer=""
}
# The saved placement put back, so that a fresh start has the same size as the run.
place() { perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; seek($f, 40, 0);
                   print $f pack("l<l<l<l<", @ARGV[1..4]);' "$1" 100 120 400 300; }
same_as_fresh_start() {  # FILE TITLE SHOT WHAT
    place "$1"
    launch "$1" "$2"
    shoot "$window" "$work/fresh.png"
    finish
    [ "$(differing "$3" "$work/fresh.png")" = 0 ] ||
        fail "$4: $(differing "$3" "$work/fresh.png") pixels differ from a fresh start"
}

# Stop shows the figures it saved: at a 30 s tick the last tick is long past.
record "$work/job.KBX" 3000 100 0 0 100 120 400 300 1 "Job" "Design review"
launch "$work/job.KBX" "Job"
# The window manager is told how small the user may drag the window.
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'program specified minimum size' || fail "no minimum size"
# A fixed dialog stays fixed: its smallest size is its largest, and it cannot be maximized.
xdotool windowactivate --sync "$window"
choose s f
dialog=$(await_match --name '^Kobaltix Settings$') || fail "no Settings"
sleep 0.5
hints=$(xprop -id "$dialog" WM_NORMAL_HINTS)
least=$(sed -n 's/.*minimum size: //p' <<<"$hints")
most=$(sed -n 's/.*maximum size: //p' <<<"$hints")
[ -n "$least" ] && [ "$least" = "$most" ] || fail "the Settings dialog is not of a fixed size: $hints"
xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "the Settings dialog can be maximized"
xdotool key Escape
sleep 0.5
xdotool windowactivate --sync "$window" key --clearmodifiers alt+t
sleep 3.5
xdotool key --clearmodifiers alt+t
sleep 1
shoot "$window" "$work/stopped.png"
finish
same_as_fresh_start "$work/job.KBX" "Job" "$work/stopped.png" "after Stop"

# File Open of a timer at zero over one with longer figures draws all of it afresh.
record "$work/big.KBX" 100 100 1000 3725 100 120 400 300 1 "Big" "A long task line of the old timer"
record "$work/zero.KBX" 100 0 0 0 100 120 400 300 1 "Zero" ""
launch "$work/big.KBX" "Big"
xdotool windowactivate --sync "$window"
choose f o
await_match --name '^Open$' >/dev/null || fail "no Open chooser"
sleep 0.5
xdotool type --delay 20 "$work/zero.KBX"
xdotool key Return
await_match --name '^Zero$' >/dev/null || fail "zero.KBX was not loaded"
sleep 1
shoot "$window" "$work/opened.png"
finish
same_as_fresh_start "$work/zero.KBX" "Zero" "$work/opened.png" "after File Open"
# Show state and placement: a file reopens as it was saved, and a load and a close
# without touching the window give back exactly the placement that was loaded. A
# placement whose title bar would be on no screen puts the window on the screen.
placement() { perl -e 'open(my $f, "<", $ARGV[0]) or die; binmode $f; seek($f, 40, 0); read($f, my $d, 20);
                       print join(" ", unpack("l<5", $d));' "$1"; }
states() { xprop -id "$1" _NET_WM_STATE; }
end_session() {  # as the session manager ends it: no window is touched
    kill -TERM "$timer"
    wait "$timer" || fail "exit status $? at the end of the session"
    timer=""
}
for c in "3:MAXIMIZED_HORZ" "2:HIDDEN" "1:"; do
    show=${c%%:*} state=${c#*:}
    record "$work/placed.KBX" 100 0 0 0 100 120 400 300 "$show" "Placed" ""
    "$program" "$work/placed.KBX" >>"$work/out.log" 2>&1 &
    timer=$!
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Placed$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || fail "no window"
    sleep 1.5
    if [ -n "$state" ]; then
        states "$window" | grep -q "_NET_WM_STATE_$state" || fail "show $show reopened as: $(states "$window")"
    else
        states "$window" | grep -q 'MAXIMIZED\|HIDDEN' && fail "show 1 reopened as: $(states "$window")"
    fi
    end_session
    [ "$(placement "$work/placed.KBX")" = "100 120 400 300 $show" ] ||
        fail "show $show saved back as $(placement "$work/placed.KBX")"
done

# Restored by the user, a window opened maximized goes to the normal rectangle of its file.
record "$work/placed.KBX" 100 0 0 0 100 120 400 300 3 "Placed" ""
launch "$work/placed.KBX" "Placed"
xdotool mousemove 500 8 click --repeat 2 --delay 80 1  # a double click on the title bar
sleep 1.5
states "$window" | grep -q MAXIMIZED && fail "the title bar's double click did not restore"
end_session
[ "$(placement "$work/placed.KBX")" = "100 120 400 300 1" ] || fail "restored to $(placement "$work/placed.KBX")"

for c in "5000 5000" "-3000 40" "200 -900"; do
    record "$work/placed.KBX" 100 0 0 0 $c 400 300 1 "Placed" ""
    launch "$work/placed.KBX" "Placed"
    end_session
    read -r x y w h _ <<<"$(placement "$work/placed.KBX")"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] ||
        fail "placed at $c, saved at $x $y $w $h: not on the screen"
done

# An empty title is an empty caption, on the window and on the Reset question.
names() { xprop -id "$1" WM_NAME _NET_WM_NAME; }
record "$work/untitled.KBX" 100 0 0 0 100 120 400 300 1 "" ""
"$program" "$work/untitled.KBX" >>"$work/out.log" 2>&1 &
timer=$!
window=$(await_match --pid "$timer") || fail "no window"
sleep 1
[ "$(names "$window")" = $'WM_NAME(STRING) = \n_NET_WM_NAME(UTF8_STRING) = ' ] ||
    fail "the caption of an empty title: $(names "$window")"
xdotool windowactivate --sync "$window"
choose f r
sleep 1
question=""
for id in $(xdotool search --onlyvisible --pid "$timer"); do [ "$id" != "$window" ] && question=$id; done
[ -n "$question" ] || fail "no Reset question"
[ "$(names "$question")" = $'WM_NAME(STRING) = \n_NET_WM_NAME(UTF8_STRING) = ' ] ||
    fail "the caption of the Reset question: $(names "$question")"
xdotool key Escape
sleep 0.5
finish

# On a dense screen the figures are drawn at the screen's own pixels, not as an image
# of half as many scaled up: pixel steps then fall on even and odd columns alike.
sharpness() {  # IMAGE: near 0 for a 2x enlarged image, near 1 for one drawn at its pixels
    convert "$1" -colorspace Gray -crop 600x300+0+60 +repage "$work/gray.pgm"
    perl -e 'open(my $f, "<", $ARGV[0]) or die; binmode $f; local $/; my $d = <$f>;
             $d =~ s/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s//s or die; my ($w, $h) = ($1, $2); my @steps = (0, 0);
             for my $y (0 .. $h - 1) { for my $x (0 .. $w - 2) {
                 $steps[$x % 2]++ if substr($d, $y * $w + $x, 1) ne substr($d, $y * $w + $x + 1, 1); } }
             my ($lo, $hi) = sort { $a <=> $b } @steps; print $hi && $lo / $hi > 0.5 ? "sharp" : "scaled";' \
        "$work/gray.pgm"
}
record "$work/dense.KBX" 100 100 2.5 3725 10 10 360 300 1 "Dense" "Design review"
QT_SCALE_FACTOR=2 launch "$work/dense.KBX" "Dense"
shoot "$window" "$work/dense.png"
finish
[ "$(sharpness "$work/dense.png")" = sharp ] || fail "at scale 2 the figures are an enlarged image"
# The same where the desktop says so through its resources (Xft.dpi 192).
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\n'
launch "$work/dense.KBX" "Dense"
shoot "$window" "$work/dense.png"
finish
xprop -root -remove RESOURCE_MANAGER
[ "$(identify -format %w "$work/dense.png")" -gt 600 ] || fail "Xft.dpi 192 did not scale the window"
[ "$(sharpness "$work/dense.png")" = sharp ] || fail "at Xft.dpi 192 the figures are an enlarged image"

# A German desktop types the decimal comma into the Rate dialog; the file keeps 85.50.
rate() { perl -e 'open(my $f, "<", $ARGV[0]) or die; binmode $f; seek($f, 4, 0); read($f, my $d, 8);
                  printf "%.3f", unpack("d<", $d);' "$1"; }
if locale -a | grep -qi '^de_DE.utf-\?8$'; then
    record "$work/de.KBX" 100 45 0 0 100 120 400 300 1 "German" ""
    LC_ALL=de_DE.UTF-8 launch "$work/de.KBX" "German"
    for typed in "85,50" "1.234,50" ""; do
        xdotool windowactivate --sync "$window"
        choose s r
        rate=$(await_match --name '^Edit$') || fail "no Rate dialog"
        xdotool windowactivate --sync "$rate"
        sleep 0.5
        # Typed ahead while the program is busy (stopped): the keys after the Tab go
        # where the Tab moved the focus, as the program takes them.
        if [ -n "$typed" ]; then
            kill -STOP "$timer"
            xdotool key Tab
            xdotool type --delay 30 "$typed"
            kill -CONT "$timer"
        fi
        xdotool key Return
        sleep 0.5
        choose f s
        sleep 1
        case "$typed" in
            "85,50") want=85.500 ;;
            "1.234,50") want=1234.500 ;;
            *) want=1234.500 ;;  # opened and OK: nothing changes
        esac
        [ "$(rate "$work/de.KBX")" = "$want" ] || fail "de_DE rate after '$typed': $(rate "$work/de.KBX")"
    done
    finish
fi
echo PASS
