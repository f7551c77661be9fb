#!/usr/bin/env bash
# Keys and choosers as a user meets them under openbox: Calc! on the menu bar answers
# its mnemonic, and a bare name typed into the Open chooser or the log chooser is taken
# in the timer file's folder, where the chooser opens, not where the program started.
set -euo pipefail
program=$(realpath "$1")

source "$(dirname "$0")/lib.sh"
start_display
start_window_manager
export HOME=$work

# record FILE TITLE
record() {
    perl -e 'my ($f, $t) = @ARGV; open(my $o, ">", $f) or die; binmode $o;
             print $o pack("l<d<d<l<l<d<l<l<l<l<l<l<l<l<l<l<a80a300a200",
                 100, 0, 0, 0, 0, 0, 0, 100, 120, 400, 300, 1, 0, 0, 0, 0, $t, "", "");' "$@"
}
log_name() { perl -e 'open(my $f, "<", $ARGV[0]) or die; binmode $f; seek($f, 156, 0); read($f, my $d, 300);
                      $d =~ s/\0.*//s; print $d;' "$1"; }

mkdir "$work/jobs"
record "$work/jobs/first.KBX" "First"
record "$work/jobs/second.KBX" "Second"
cat >"$work/calc" <<'CALC'
#!/bin/sh
touch "$(dirname "$0")/calc-started"
CALC
chmod +x "$work/calc"

cd "$work"
KBX_CALCULATOR=$work/calc "$program" "$work/jobs/first.KBX" >"$work/out.log" 2>&1 &
timer=$!
window=$(await_match --name '^First$') || fail "no window"
sleep 1

xdotool windowactivate --sync "$window" key --clearmodifiers alt+a
for _ in $(seq 50); do [ -e "$work/calc-started" ] && break; sleep 0.1; done
[ -e "$work/calc-started" ] || fail "Alt+A did not start the calculator"

xdotool windowactivate --sync "$window"
choose f o
chooser=$(await_match --name '^Open$') || fail "no Open chooser"
sleep 0.5
xdotool type --delay 20 "second.KBX"
xdotool key Return
window=$(await_match --name '^Second$') || fail "a bare name in the Open chooser was not taken in the timer's folder"
sleep 0.5

xdotool windowactivate --sync "$window"
choose s l
dialog=$(await_match --name '^Logging$') || fail "no Logging dialog"
sleep 0.5
xdotool key --clearmodifiers alt+s
await_match --name '^Set Log File$' >/dev/null || fail "no log chooser"
sleep 0.5
xdotool type --delay 20 "second.log"
xdotool key Return
sleep 0.5
# OK, at its place in the dialog's template (183 x 77 units, OK at 26, 66).
read -r w h < <(xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
xdotool mousemove --window "$dialog" $((w * 26 / 183)) $((h * 66 / 77)) click 1
sleep 0.5
xdotool windowactivate --sync "$window"
choose f s
sleep 1
[ "$(log_name "$work/jobs/second.KBX")" = "$work/jobs/second.log" ] ||
    fail "the log chooser took a bare name as $(log_name "$work/jobs/second.KBX")"
kill -TERM "$timer"
wait "$timer" || fail "exit status $?"
timer=""
echo PASS
