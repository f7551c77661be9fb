#!/usr/bin/env bash
# The shipped programs hold none of the test library and none of the toolkit's private
# entry points for made-up window-system events; and with no screen to show it on, a
# box still waits for its user instead of answering itself.
# usage: shipped_programs_test.sh KOBALTIX KBX_DDE KBX_REPORT
set -euo pipefail
kobaltix=$1 dde=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

for program in "$@"; do
    symbols=$(nm -C "$program")
    [ -n "$symbols" ] || fail "$program: no symbols to check"
    hooks=$(grep -E 'automation::|win16::testing::' <<<"$symbols" || true)
    [ -z "$hooks" ] || fail "$program holds test hooks:"$'\n'"$hooks"
    private=$(nm -D -C --undefined-only "$program" | awk '{print $2}' | grep -E '^qt_' | grep -v '^qt_version_tag' || true)
    [ -z "$private" ] || fail "$program calls private toolkit functions:"$'\n'"$private"
done

# A copy on a missing file asks whether to create it, and serves its topic only once
# the user has said yes; a copy on a timer file serves its topic at once.
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
chmod 700 "$work"
perl -e 'print pack("l< d< d< l< l< d< l< l<9 a80 a300 a200",
                    100, 60, 0, 0, 0, 0, 0, 40, 40, 320, 160, 1, 0, 0, 0, 0, "Shipped", "", "")' >"$work/known.KBX"
"$kobaltix" "$work/missing.KBX" >"$work/missing.log" 2>&1 &
asking=$!
pids+=("$asking")
"$kobaltix" "$work/known.KBX" >"$work/known.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
    "$dde" list KBX 2>/dev/null | grep -qi "known.KBX" && break
    sleep 0.1
done
"$dde" list KBX 2>/dev/null | grep -qi "known.KBX" || fail "the copy on a timer file serves no topic"
sleep 2
! "$dde" list KBX 2>/dev/null | grep -qi "missing.KBX" || fail "the question on the missing file was answered by itself"
kill -0 "$asking" 2>/dev/null || fail "the copy on the missing file ended: $(cat "$work/missing.log")"
echo "no hooks in the shipped programs; their boxes wait for the user"
