#!/usr/bin/env bash
# Installs the build into a DESTDIR and checks what a desktop reads from it: the desktop
# entry, the MIME type of timer files in either letter case, the icons and man pages;
# then builds the Debian package and checks its files and dependencies.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
share=$work/root/usr/share
for f in /usr/bin/kobaltix /usr/bin/kbx-dde /usr/bin/kbx-report /usr/share/man/man1/kbx-report.1 \
         /usr/share/applications/kobaltix.desktop \
         /usr/share/mime/packages/kobaltix.xml /usr/share/man/man1/kobaltix.1 /usr/share/man/man1/kbx-dde.1 \
         /usr/share/icons/hicolor/scalable/apps/kobaltix.svg /usr/share/icons/hicolor/48x48/apps/kobaltix.png \
         /usr/share/icons/hicolor/48x48/mimetypes/application-x-kobaltix-timer.png /usr/share/doc/kobaltix/help.html; do
    [ -e "$work/root$f" ] || fail "not installed: $f"
done
desktop-file-validate "$share/applications/kobaltix.desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=kobaltix %f' "$share/applications/kobaltix.desktop" || fail "Exec line"

update-mime-database "$share/mime"
head -c 656 /dev/zero > "$work/upper.KBX"
head -c 656 /dev/zero > "$work/lower.kbx"
for f in upper.KBX lower.kbx; do
    type=$(env -u XDG_CURRENT_DESKTOP -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
           XDG_DATA_HOME="$work/nohome" XDG_DATA_DIRS="$share" xdg-mime query filetype "$work/$f")
    [ "$type" = application/x-kobaltix-timer ] || fail "$f is '$type'"
done
man -l "$share/man/man1/kobaltix.1" >/dev/null 2>&1 || fail "kobaltix(1) does not format"
man -l "$share/man/man1/kbx-report.1" >/dev/null 2>&1 || fail "kbx-report(1) does not format"

# The Debian package.
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack"
deb=$(ls "$work"/deb/*.deb)
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/kobaltix ./usr/bin/kbx-dde ./usr/bin/kbx-report ./usr/share/man/man1/kbx-report.1 \
         ./usr/share/applications/kobaltix.desktop \
         ./usr/share/mime/packages/kobaltix.xml ./usr/share/man/man1/kobaltix.1 \
         ./usr/share/icons/hicolor/scalable/apps/kobaltix.svg; do
    grep -qx "$f" <<<"$files" || fail "not in the package: $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6dbus6 libqt6core6; do
    grep -q "$lib" <<<"$depends" || fail "package does not depend on $lib: $depends"
done
echo "install tree and package are complete"
