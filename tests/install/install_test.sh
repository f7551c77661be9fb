#!/usr/bin/env bash
# Installs the build into a DESTDIR and checks what a desktop and a software centre read
# from it: the desktop entry, the AppStream metadata and what it promises, the MIME type
# of timer files in either letter case, the icons, the man pages and the change log.
# usage: install_test.sh BUILD
set -euo pipefail
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
root=$work/root
share=$root/usr/share
for f in /usr/bin/kobaltix /usr/bin/kbx-dde /usr/bin/kbx-report \
         /usr/share/applications/kobaltix.desktop /usr/share/metainfo/org.kobaltix.Kobaltix.metainfo.xml \
         /usr/share/mime/packages/kobaltix.xml \
         /usr/share/man/man1/kobaltix.1.gz /usr/share/man/man1/kbx-dde.1.gz /usr/share/man/man1/kbx-report.1.gz \
         /usr/share/icons/hicolor/scalable/apps/kobaltix.svg /usr/share/icons/hicolor/48x48/apps/kobaltix.png \
         /usr/share/icons/hicolor/48x48/mimetypes/application-x-kobaltix-timer.png \
         /usr/share/doc/kobaltix/help.html /usr/share/doc/kobaltix/copyright /usr/share/doc/kobaltix/changelog.gz; do
    [ -e "$root$f" ] || fail "not installed: $f"
done
desktop-file-validate "$share/applications/kobaltix.desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=kobaltix %f' "$share/applications/kobaltix.desktop" || fail "Exec line"

# The metainfo: valid with no error and no warning, and true of what is installed.
metainfo=$share/metainfo/org.kobaltix.Kobaltix.metainfo.xml
report=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1) || fail "the metainfo does not validate:"$'\n'"$report"
! grep -qE '^[EW]: ' <<<"$report" || fail "the metainfo has warnings:"$'\n'"$report"
field() { python3 -c 'import sys, xml.etree.ElementTree as t
for e in t.parse(sys.argv[1]).iterfind(sys.argv[2]): print(e.get(sys.argv[3]) if sys.argv[3] else e.text)' "$metainfo" "$@"; }
for desktop in $(field "launchable[@type='desktop-id']" ""); do
    [ -f "$share/applications/$desktop" ] || fail "the metainfo launches $desktop, which is not installed"
done
for binary in $(field provides/binary ""); do
    [ -x "$root/usr/bin/$binary" ] || fail "the metainfo provides $binary, which is not installed"
done
for type in $(field provides/mediatype ""); do
    grep -q "type=\"$type\"" "$share/mime/packages/kobaltix.xml" || fail "the metainfo provides $type, which no MIME package defines"
done
# The newest release is the project's version, dated as in the change log.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
changelog=$source/packaging/changelog
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] || fail "the change log's newest entry is not $version"
released=$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%F)
[ "$(field 'releases/release[1]' version)" = "$version" ] || fail "the metainfo's newest release is not $version"
[ "$(field 'releases/release[1]' date)" = "$released" ] || fail "the metainfo's release is not dated $released"
zcat "$share/doc/kobaltix/changelog.gz" | cmp -s - "$changelog" || fail "the installed change log is not packaging/changelog"

update-mime-database "$share/mime"
head -c 656 /dev/zero > "$work/upper.KBX"
head -c 656 /dev/zero > "$work/lower.kbx"
for f in upper.KBX lower.kbx; do
    type=$(env -u XDG_CURRENT_DESKTOP -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
           XDG_DATA_HOME="$work/nohome" XDG_DATA_DIRS="$share" xdg-mime query filetype "$work/$f")
    [ "$type" = application/x-kobaltix-timer ] || fail "$f is '$type'"
done
for page in kobaltix kbx-dde kbx-report; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null) ||
        fail "$page(1) does not format"
    [ -z "$warnings" ] || fail "$page(1) formats with warnings:"$'\n'"$warnings"
done
echo "the install tree is complete and its metadata true"
