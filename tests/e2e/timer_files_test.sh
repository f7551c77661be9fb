#!/usr/bin/env bash
# The built program on a real X server, on timer files as users meet them: the end of
# the session (SIGTERM) during a start-up question saves nothing; a pipe is refused
# without hanging; a file that is not a timer file is left as it was when the question
# at Exit is answered with Return; a save keeps the file's owner, mode and links, also
# as root on a user's file and as a user in a folder the user cannot write; and a file
# swapped for a symbolic link is never written through; a timer's ACL and extended
# attributes survive Start and Stop. The cases with a second user
# need root and are skipped, saying so, without it.
set -euo pipefail
program=$1

source "$(dirname "$0")/lib.sh"
start_display
chmod 755 "$work"

# A stopped timer record at the defaults, titled so that its window can be found. Its
# ShowCommand is 0: a save writes 1 there.
record() { { printf '\x64\x00\x00\x00'; head -c 72 /dev/zero; printf '%s' "$1"; head -c $((580 - ${#1})) /dev/zero; } }
show_command() { od -An -tu4 -j56 -N4 "$1" | tr -d ' '; }

# start USER ARGS...: the program in the background, as USER (root or nobody).
start() {
    local user=$1
    shift
    if [ "$user" = nobody ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS HOME="$work" "$program" "$@" >>"$work/out.log" 2>&1 &
    else
        "$program" "$@" >>"$work/out.log" 2>&1 &
    fi
    timer=$!
}
await_window() { await_match --name "^$1\$" || fail "no window \"$1\""; }
# Ends the program as the end of the session does, once it listens for that, and
# waits until it has gone by itself (not killed by the signal).
end_session() {
    for _ in $(seq 100); do
        (($(printf '%d' "0x$(awk '/^SigCgt/ {print $2}' "/proc/$timer/status")") & (1 << 14))) && break
        sleep 0.1
    done
    kill -TERM "$timer"
    await_end "$timer" "the program did not end at the end of the session"
    local status=0
    wait "$timer" || status=$?
    timer=""
    [ "$status" = 0 ] || fail "exit status $status at the end of the session"
}

# 1. SIGTERM at each start-up question: nothing is created or written.
start "$(id -un)" "$work/new"
await_window Warning >/dev/null
end_session
[ -e "$work/new.KBX" ] || [ -e "$work/new" ] && fail "a declined file was created at the end of the session"

mkfifo "$work/pipe.KBX"
start "$(id -un)" "$work/pipe.KBX"  # used to wait for ever on the pipe, deaf to SIGTERM
await_window Warning >/dev/null
end_session
[ -p "$work/pipe.KBX" ] || fail "the pipe was replaced"

# 2. Not a timer file: Exit asks, Return takes No, and the file stays byte for byte.
for i in $(seq 40); do printf 'note %02d: remember the milk\n' "$i"; done >"$work/notes.txt"
cp "$work/notes.txt" "$work/notes.orig"
start "$(id -un)" "$work/notes.txt"
# Its bytes switch logging on to a path made of text: No to the log's question first.
question=$(await_window Warning)
xdotool windowfocus --sync "$question"
xdotool key Return
window=$(await_match --pid "$timer") || fail "no window on the text file"
xdotool windowfocus --sync "$window"
choose f x
question=$(await_window Warning)
xdotool windowfocus --sync "$question"
xdotool key Return
await_end "$timer" "Return at the question did not let the window close"
wait "$timer" || true
timer=""
cmp -s "$work/notes.txt" "$work/notes.orig" || fail "the text file was changed"

# 3. A symbolic link put in the timer file's place: Start reports the failed save, and
# the link's target is not touched.
record "Swapped" >"$work/job.KBX"
printf 'export PATH=/usr/bin\n' >"$work/bashrc"
start "$(id -un)" "$work/job.KBX"
window=$(await_window Swapped)
rm "$work/job.KBX"
ln -s "$work/bashrc" "$work/job.KBX"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+t
report=$(await_window VOR.EXE)
xdotool windowfocus --sync "$report"
xdotool key Return
[ "$(cat "$work/bashrc")" = "export PATH=/usr/bin" ] || fail "the link's target was written"
{ kill -KILL "$timer" && wait "$timer"; } 2>/dev/null || true
timer=""

# 4. What a save keeps, saved at the end of the session.
if [ "$(id -u)" != 0 ]; then
    echo "SKIP: owners and a second user need root"
    echo "PASS"
    exit 0
fi
# saves NAME USER: starts USER's program on FOLDER/NAME, ends the session, checks the save.
saves() {
    start "$2" "$1"
    await_window "$(basename "$1")" >/dev/null
    end_session
    [ "$(show_command "$1")" = 1 ] || fail "$1 was not saved"
    [ "$(stat -c %s "$1")" = 656 ] || fail "$1 has $(stat -c %s "$1") bytes"
}

mkdir "$work/users"
record "user.KBX" >"$work/users/user.KBX"
chown nobody:nogroup "$work/users/user.KBX"
chmod 640 "$work/users/user.KBX"
saves "$work/users/user.KBX" root
[ "$(stat -c %U:%G:%a "$work/users/user.KBX")" = nobody:nogroup:640 ] ||
    fail "root's save made the user's file $(stat -c %U:%G:%a "$work/users/user.KBX")"

record "linked.KBX" >"$work/users/linked.KBX"
ln "$work/users/linked.KBX" "$work/users/second-name.KBX"
saves "$work/users/linked.KBX" root
[ "$(stat -c %h "$work/users/linked.KBX")" = 2 ] || fail "the hard link was lost"
cmp -s "$work/users/linked.KBX" "$work/users/second-name.KBX" || fail "the second name holds the old record"

# The folder is root's and the file nobody's: the user saves in place.
record "shared.KBX" >"$work/users/shared.KBX"
chown nobody:nogroup "$work/users/shared.KBX"
saves "$work/users/shared.KBX" nobody
[ "$(stat -c %U "$work/users/shared.KBX")" = nobody ] || fail "the shared file changed hands"
[ -z "$(find "$work/users" -name '.*.kbx-*')" ] || fail "a temporary file was left"

# A timer with an ACL and an extended attribute keeps both through Start and Stop, and
# the group that owns it gains no access.
if ! command -v setfacl >/dev/null || ! command -v getfattr >/dev/null; then
    echo "SKIP: ACLs and attributes need setfacl and getfattr (packages acl, attr)"
    echo "PASS"
    exit 0
fi
acl=$work/users/acl.KBX
record "acl.KBX" >"$acl"
chmod 644 "$acl"
setfacl -m u:65534:rw,g::r,m::rw "$acl"
setfattr -n user.xdg.comment -v "Billed monthly" "$acl"
facl() { getfacl -cpn "$acl"; }
attributes() { getfattr --absolute-names -d -m '^user\.' "$acl"; }
facl_before=$(facl)
attributes_before=$(attributes)
start root "$acl"
window=$(await_window acl.KBX)
for _ in 1 2; do
    before=$(stat -c %Y.%i "$acl")
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+t
    for _ in $(seq 100); do [ "$(stat -c %Y.%i "$acl")" != "$before" ] && break; sleep 0.1; done
done
end_session
[ "$(facl)" = "$facl_before" ] || fail "the ACL after Start and Stop: $(facl)"
[ "$(attributes)" = "$attributes_before" ] || fail "the attributes after Start and Stop: $(attributes)"
[ "$(stat -c %a "$acl")" = 664 ] || fail "the mode after Start and Stop: $(stat -c %a "$acl")"
echo "PASS"
