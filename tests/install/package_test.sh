#!/usr/bin/env bash
# Builds the Debian package of a build and checks it as a distribution would: the files of
# the install tree, stripped binaries with every hardening feature, dependencies from
# the libraries, a proper description, lintian with no error and no warning, and an
# install and a purge in a root of its own that leave nothing behind.
# usage: package_test.sh BUILD (a Release build with Debian's flags, as scripts/test makes)
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/deb/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "kobaltix_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"

# Every file an install gives is in the package, and nothing else.
DESTDIR=$work/tree cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/tree" && find . ! -type d | sort) >"$work/tree.list"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/deb.list"
diff -u "$work/tree.list" "$work/deb.list" >&2 || fail "the package's files are not the install tree's"

# The binaries: stripped, and hardened as far as this system's C library allows.
dpkg-deb -x "$deb" "$work/unpacked"
binaries=("$work"/unpacked/usr/bin/*)
for binary in "${binaries[@]}"; do
    ! grep -qE '\.debug_|\.symtab' <<<"$(readelf -S "$binary")" || fail "$(basename "$binary") is not stripped"
done
# Control-flow protection needs the C library's start files built with it too; where a
# program of one empty function does not get it, none can, and the check is left out.
printf 'int main() { return 0; }\n' >"$work/empty.cpp"
c++ -fcf-protection "$work/empty.cpp" -o "$work/empty"
cf=()
if ! grep -q 'x86 feature: IBT, SHSTK' <<<"$(readelf -n "$work/empty")"; then
    cf=(--nocfprotection)
    echo "hardening: control-flow protection not checked, this system's start files lack it"
fi
hardening=$(hardening-check "${cf[@]}" "${binaries[@]}" 2>&1) || fail "hardening-check:"$'\n'"$hardening"
# An "unknown" stack clash check means no function needed a probing loop.
! grep -E ': no' <<<"$hardening" | grep -v '^ *Control flow integrity: no' || fail "hardening-check:"$'\n'"$hardening"

# The control fields.
control() { dpkg-deb -f "$deb" "$1"; }
# The package names of a relation field, alternatives and versions aside.
names() { control "$1" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | grep . || true; }
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsystemd0; do
    grep -qxF "$lib" <<<"$(names Depends)" || fail "the package does not depend on $lib: $(control Depends)"
done
grep -qxF qt6-wayland <<<"$(names Recommends)" || fail "the Wayland platform plugin is not recommended"
description=$(control Description)
synopsis=$(head -n1 <<<"$description")
[ -n "$synopsis" ] && [ ${#synopsis} -le 80 ] || fail "synopsis '$synopsis'"
long=$(tail -n +2 <<<"$description")
[ -n "$long" ] || fail "no long description"
! grep -qixF -- "$synopsis" <<<"$(sed 's/^ //' <<<"$long")" || fail "the long description repeats the synopsis"
! grep -qvE '^ ([^ ].*|\.)$' <<<"$long" || fail "long description lines not indented by one space:"$'\n'"$long"
# Every package the relations name is one the package archive knows.
known() { grep -q 'Candidate: [^(]' <<<"$(apt-cache policy "$1" 2>/dev/null)"; }
if known libc6; then
    for field in Depends Recommends Suggests; do
        for name in $(names "$field"); do
            known "$name" || fail "$field names $name, which apt does not know"
        done
    done
else
    echo "apt has no package lists: the names in Depends, Recommends and Suggests are not checked"
fi

# lintian: no error and no warning; an override would carry its reason in packaging/.
tags=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v '^running with root privileges' || true)
! grep -qE '^[EW]: ' <<<"$tags" || fail "lintian:"$'\n'"$tags"

# Installed and purged in a root of its own, the package leaves nothing behind; apt
# finds every dependency on a machine that builds it.
admin=$work/root/var/lib/dpkg
mkdir -p "$admin/updates" "$admin/info"
touch "$admin/status"
dpkg=(dpkg --root="$work/root" --force-not-root --force-script-chrootless)
"${dpkg[@]}" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
[ -x "$work/root/usr/bin/kobaltix" ] || fail "dpkg -i installed no kobaltix"
"${dpkg[@]}" --purge kobaltix >"$work/dpkg.log" 2>&1 || fail "dpkg --purge: $(cat "$work/dpkg.log")"
left=$(cd "$work/root" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg' ! -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "the purge left:"$'\n'"$left"
plan=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) || fail "apt cannot install it:"$'\n'"$plan"
! grep -E '^Inst ' <<<"$plan" | grep -v '^Inst kobaltix ' || fail "apt would install more than the package:"$'\n'"$plan"
echo "the package is complete, hardened and lintian-clean, and installs and purges cleanly"
