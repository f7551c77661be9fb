#!/usr/bin/env bash
# Installing the add-in for one user, as the README says: unopkg add registers it in the
# user's profile, unopkg remove takes it out again. unopkg refuses to run as root for one
# user, so as root the steps run as nobody.
set -euo pipefail
oxt=$1
command -v unopkg >/dev/null || { echo "SKIP: LibreOffice (unopkg) is not installed"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
home="$work/home"
mkdir "$home"
cp "$oxt" "$work/kobaltix-calc.oxt"
chmod 644 "$work/kobaltix-calc.oxt"
as_user=(env)
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: as root this needs setpriv to run as nobody"; exit 77; }
    chown nobody "$home"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env)
fi
unopkg() { "${as_user[@]}" HOME="$home" unopkg "$@" "-env:UserInstallation=file://$home/profile"; }

unopkg add "$work/kobaltix-calc.oxt" || fail "unopkg add failed"
listed=$(unopkg list)
grep -q '^Identifier: org.kobaltix.calc$' <<<"$listed" || fail "not listed after unopkg add: $listed"
grep -q 'is registered: yes' <<<"$listed" || fail "listed but not registered: $listed"
unopkg remove org.kobaltix.calc || fail "unopkg remove failed"
! unopkg list | grep -q 'org.kobaltix.calc' || fail "still listed after unopkg remove"
echo PASS
