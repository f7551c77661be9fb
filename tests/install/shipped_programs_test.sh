#!/usr/bin/env bash
# The shipped programs hold none of the test library and none of the toolkit's private
# entry points for made-up window-system events; the command-line client needs none of
# the desktop's libraries; and with no screen to show it on, a box still waits for its
# user instead of answering itself.
# usage: shipped_programs_test.sh KOBALTIX KBX_DDE KBX_REPORT
set -euo pipefail
kobaltix=$1 dde=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# The toolkit's private functions among imports (lines of `nm -D -C --undefined-only`): those
# of its private API version, and its free qt_ functions (the made-up event entry points
# among them) but for the public ones that Q_ASSERT, Q_ASSERT_X and Q_CHECK_PTR call in a
# build without QT_NO_DEBUG, as a Debug build is.
private_imports() {
    sed -n 's/^ *U //p' | grep -E '@Qt_[0-9]+_PRIVATE_API$|^qt_' |
        grep -vE '^(qt_version_tag|qt_assert|qt_assert_x|qt_check_pointer)[(@]' || true
}
# The filter itself, on imports that every build type may hold.
for line in 'qt_assert(char const*, char const*, int)@Qt_6' 'qt_assert_x(char const*, char const*, char const*, int)@Qt_6' \
            'qt_check_pointer(char const*, int)@Qt_6' 'qt_version_tag@Qt_6.4' \
            'QObject::qt_metacall(QMetaObject::Call, int, void**)@Qt_6'; do
    [ -z "$(private_imports <<<"                 U $line")" ] || fail "a public import taken for private: $line"
done
for line in 'qt_handleMouseEvent(QWindow*, QPointF const&, QPointF const&, QFlags<Qt::MouseButton>, QFlags<Qt::MouseButton>, QEvent::Type, QFlags<Qt::KeyboardModifier>, int)@Qt_6' \
            'qt_handleKeyEvent(QWindow*, QEvent::Type, int, QFlags<Qt::KeyboardModifier>, QString const&, bool, unsigned short)@Qt_6' \
            'QWidgetPrivate::get(QWidget*)@Qt_6_PRIVATE_API'; do
    [ -n "$(private_imports <<<"                 U $line")" ] || fail "a private import not seen: $line"
done

for program in "$@"; do
    symbols=$(nm -C "$program")
    [ -n "$symbols" ] || fail "$program: no symbols to check"
    hooks=$(grep -E 'automation::|win16::testing::' <<<"$symbols" || true)
    [ -z "$hooks" ] || fail "$program holds test hooks:"$'\n'"$hooks"
    private=$(nm -D -C --undefined-only "$program" | private_imports)
    [ -z "$private" ] || fail "$program calls private toolkit functions:"$'\n'"$private"
done

libraries=$(ldd "$dde") || fail "ldd $dde"
grep -q 'libQt6Core\.so' <<<"$libraries" || fail "$dde: ldd lists no toolkit at all:"$'\n'"$libraries"
desktop=$(grep -E 'libQt6(Gui|Widgets|OpenGL)\.so|libX11\.so|libxcb|libGL|libEGL\.so|libOpenGL\.so' <<<"$libraries" || true)
[ -z "$desktop" ] || fail "$dde needs the desktop's libraries:"$'\n'"$desktop"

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
