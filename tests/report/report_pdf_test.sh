#!/usr/bin/env bash
# kbx-report's invoice and PDF as a client gets them: the settings file's faults named,
# every figure of the invoice found in the PDF's text, its fonts embedded, its pages the
# paper asked for, a long table's headings on every page, and no display needed.
set -euo pipefail
tool=$1
for c in pdftotext pdffonts pdfinfo pdftoppm python3; do
    command -v $c >/dev/null || { echo "SKIP: needs $c (poppler-utils, in packaging/debian-packages.txt)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"
export TZ=UTC LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# A timer at 90.00 an hour with an add-in of 25.00 in its site visit.
python3 - <<'PY'
import struct
record = struct.pack("<iddiidi", 100, 90.0, 0.0, 0, 6 * 3600, 25.0, 0) + bytes(36)
record += b"Acme Ltd".ljust(80, b"\0") + b"acme.log".ljust(300, b"\0") + bytes(200)
open("acme.kbx", "wb").write(record)
PY
printf '%s\r\n' \
    $'Start\tMon Dec 14 09:00:00\t00:00:00\t$0.00\tDesign review' \
    $'Stop\tMon Dec 14 12:15:00\t03:15:00\t$292.50\tDesign review' \
    $'Start\tMon Dec 14 13:00:00\t03:15:00\t$292.50\tSite visit' \
    $'Stop\tMon Dec 14 13:45:00\t04:00:00\t$385.00\tSite visit' \
    $'Start\tTue Dec 15 09:00:00\t04:00:00\t$385.00\tDesign review' \
    $'Stop\tTue Dec 15 11:00:00\t06:00:00\t$565.00\tDesign review' > acme.log
touch -d '2026-12-16 18:00' acme.log
cat > invoice.ini <<'INI'
[From]
Name=Mara Lindqvist Design
Address=Harbour Street 12
Address=Hamburg
TaxNumber=DE 123 456 789
Bank=IBAN DE02 1203 0000 0000 2020 51
[Client]
Name=Acme Ltd
Address=Industry Road 4
[Invoice]
Number=2026-014
Date=2026-12-31
DueDays=14
TaxRate=19
Note=Thank you for your business.
INI

status() { set +e; "$@" >out 2>err; echo $?; set -e; }

# The settings file's faults: the key named, exit status 2, nothing written.
sed 's/^TaxRate=19$/TaxRate=nineteen/' invoice.ini > bad.ini
[ "$(status "$tool" --format pdf --invoice bad.ini --output bad.pdf acme.kbx)" = 2 ] || fail "a bad tax rate"
grep -qx "kbx-report: bad.ini:14: \[Invoice\] TaxRate: 'nineteen' is not a percentage from 0 to 100, such as 19 or 7.7" err ||
    fail "bad tax rate message: $(cat err)"
grep -v '^Number=' invoice.ini > bad.ini
[ "$(status "$tool" --format html --invoice bad.ini acme.kbx)" = 2 ] || fail "a missing number"
grep -qx 'kbx-report: bad.ini: \[Invoice\] Number is missing' err || fail "missing number message: $(cat err)"
[ ! -e bad.pdf ] || fail "a PDF was written from bad settings"
[ "$(status "$tool" --invoice missing.ini --format pdf acme.kbx)" = 2 ] || fail "no settings file"
grep -q 'missing.ini: No such file or directory' err || fail "no settings file message: $(cat err)"
[ "$(status "$tool" --invoice invoice.ini acme.kbx)" = 2 ] || fail "an invoice as text"
[ "$(status "$tool" --format pdf --paper a5 acme.kbx)" = 2 ] || fail "--paper a5"

# A log without its timer file has no rate to show: said, and billed as logged.
[ "$(status "$tool" --format html --invoice invoice.ini acme.log)" = 0 ] || fail "an invoice of a log"
grep -qx 'kbx-report: acme.log: no rate known, so its invoice lines show none; give its timer file' err ||
    fail "no rate message: $(cat err)"
grep -q 'Total</th>.*672.35' out || fail "an invoice of a log: $(cat out)"

# The invoice, on both papers.
for paper in a4 letter; do
    "$tool" --format pdf --paper $paper --invoice invoice.ini --output invoice-$paper.pdf acme.kbx 2>err ||
        fail "invoice on $paper: $(cat err)"
    [ ! -s err ] || fail "messages while writing a PDF: $(cat err)"
done
pdfinfo invoice-a4.pdf | grep -q '^Page size: *595 x 842 pts (A4)' || fail "A4: $(pdfinfo invoice-a4.pdf)"
pdfinfo invoice-letter.pdf | grep -q '^Page size: *612 x 792 pts (letter)' || fail "Letter: $(pdfinfo invoice-letter.pdf)"
# Without --paper, the locale's LC_PAPER: Letter for en_US, A4 for de_DE. A locale the
# machine lacks is made here, and only these runs look for it here.
for l in en_US de_DE; do
    locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$" && continue
    mkdir -p locale
    localedef -i $l -f UTF-8 "locale/$l.UTF-8" 2>/dev/null || echo "no $l locale: its paper is not checked"
done
declare -A paper=([en_US]='612 x 792 pts (letter)' [de_DE]='595 x 842 pts (A4)')
for l in en_US de_DE; do
    path=()
    locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$" || path=(LOCPATH="$work/locale")
    [ -e "locale/$l.UTF-8" ] || locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$" || continue
    env -u LC_ALL "${path[@]}" LANG=C LC_PAPER=$l.UTF-8 "$tool" --format pdf --output paper-$l.pdf acme.kbx 2>err || fail "LC_PAPER $l: $(cat err)"
    pdfinfo paper-$l.pdf | grep -qF "Page size:       ${paper[$l]}" || fail "LC_PAPER=$l: $(pdfinfo paper-$l.pdf | grep size)"
done
pdftotext -layout invoice-a4.pdf invoice.txt
for text in 'Invoice 2026-014' 'Mara Lindqvist Design' 'Harbour Street 12' 'Tax number DE 123 456 789' \
            'Acme Ltd' 'Industry Road 4' '2026-12-31' '2027-01-14' '2026-12-14 to 2026-12-15' \
            'IBAN DE02 1203 0000 0000 2020 51' 'Thank you for your business.'; do
    grep -qF "$text" invoice.txt || fail "'$text' is not in the invoice: $(cat invoice.txt)"
done
for line in '2026-12-14 +Design review +3\.25 +90\.00 +292\.50' '2026-12-14 +Site visit +0\.75 +90\.00 +67\.50' \
            'Add-ins: Site visit +25\.00' '2026-12-15 +Design review +2\.00 +90\.00 +180\.00' \
            'Subtotal +6\.00 +565\.00' 'Tax 19% +107\.35' 'Total +672\.35'; do
    grep -qE "$line" invoice.txt || fail "no line '$line' in the invoice: $(cat invoice.txt)"
done
pdffonts invoice-a4.pdf | tail -n +3 > fonts
[ -s fonts ] || fail "no fonts in the PDF"
awk '$(NF-4) != "yes" { exit 1 }' fonts || fail "a font is not embedded: $(cat fonts)"
pdftoppm -r 40 -png -f 1 -l 1 invoice-a4.pdf page
[ -s page-1.png ] || fail "the invoice's page could not be drawn"

# A report of a month and a half: chart and tables over several pages, each table's
# headings at the top of each page it runs onto, the PDF's text the same as the page's.
python3 - <<'PY'
import datetime
t0, elapsed, lines = datetime.datetime(2026, 11, 2, 9), 0, []
for d in range(45):
    for task in ("Build", "Client call", "Design review"):
        t = t0 + datetime.timedelta(days=d, minutes=len(lines) % 6 * 60)
        f = lambda s: "%02d:%02d:%02d" % (s // 3600, s // 60 % 60, s % 60)
        lines.append("Start\t%s\t%s\t$%.2f\t%s" % (t.strftime("%a %b %d %H:%M:%S"), f(elapsed), elapsed / 40, task))
        elapsed += 3000
        t += datetime.timedelta(seconds=3000)
        lines.append("Stop\t%s\t%s\t$%.2f\t%s" % (t.strftime("%a %b %d %H:%M:%S"), f(elapsed), elapsed / 40, task))
open("long.log", "w").write("".join(l + "\r\n" for l in lines))
PY
touch -d '2026-12-20 12:00' long.log
"$tool" --format pdf --paper letter --output long.pdf long.log 2>err || fail "a long report: $(cat err)"
pages=$(pdfinfo long.pdf | awk '/^Pages:/ {print $2}')
[ "$pages" -ge 3 ] || fail "a long table on $pages pages"
for ((p = 1; p <= pages; p++)); do
    pdftotext -f $p -l $p -layout long.pdf - | grep -qE '^ *Date +Task +Sessions +Time +Hours +Amount' ||
        fail "page $p has no table headings"
done
pdftotext -layout long.pdf - | grep -qE 'Total +135 +112:30:00 +112\.50 +10125\.00' || fail "the long report's total"
pdftotext -f 1 -l 1 long.pdf - | grep -qx 'hours' || fail "the chart's axis is not text in the PDF"
echo "kbx-report: the invoice and the PDF read back"
