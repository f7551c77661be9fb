#!/usr/bin/env bash
# Every dialog's texts whole on a real display with a window manager, in each of the
# desktop fonts and sizes the fit test sets, at scale 1, 1.5 and 2, and where the
# desktop's resources ask for double density (Xft.dpi 192).
set -euo pipefail
fit_test=$1

source "$(dirname "$0")/lib.sh"
start_display
start_window_manager

for scale in 1 1.5 2; do
    QT_SCALE_FACTOR=$scale "$fit_test" >"$work/fit-$scale.log" 2>&1 ||
        { cat "$work/fit-$scale.log" >&2; fail "texts cut at scale $scale"; }
done
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\n'
KBX_TEST_SCALE=2 "$fit_test" >"$work/fit-dpi.log" 2>&1 || { cat "$work/fit-dpi.log" >&2; fail "texts cut at Xft.dpi 192"; }
echo "every dialog text whole at scale 1, 1.5 and 2 and at Xft.dpi 192"
