#!/usr/bin/env bash
# Writes a sample log of two weeks of a job and its timer file, prints the README's sample
# report of it, takes the README's picture of its HTML chart in headless Chromium, and
# of the first page of its PDF invoice (docs/examples/invoice.ini) with pdftoppm.
# Usage: tools/kbx-report/screenshot.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tool=$(realpath "${1:-$top/build/normal}")/tools/kbx-report/kbx-report
out=${2:-$top/docs/images}
command -v chromium >/dev/null || { echo "needs chromium (apt-get install chromium)" >&2; exit 1; }
command -v pdftoppm >/dev/null || { echo "needs pdftoppm (apt-get install poppler-utils)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC

# Two weeks at 85.00 an hour, a few sessions a day, 40.00 of materials added on the 9th;
# Friday afternoon's session is still running.
python3 - "$work/acme.log" "$work/acme.kbx" <<'PY'
import struct
import datetime, sys
days = [  # (day of December, [(start, minutes, task)])
    (7, [("09:00", 150, "Design review"), ("13:30", 60, "Client call")]),
    (8, [("08:45", 225, "Design review"), ("14:00", 90, "Invoices")]),
    (9, [("09:15", 300, "Shop fitting")]),
    (10, [("09:00", 120, "Design review"), ("11:30", 45, "Client call"), ("14:00", 150, "Shop fitting")]),
    (11, [("10:00", 180, "Shop fitting")]),
    (14, [("09:00", 195, "Design review"), ("13:00", 45, "Client call")]),
    (15, [("09:00", 240, "Shop fitting"), ("14:30", 60, "Invoices")]),
    (16, [("08:30", 150, "Design review"), ("13:00", 120, "Shop fitting")]),
    (17, [("09:00", 90, "Client call"), ("11:00", 210, "Design review")]),
    (18, [("09:30", 120, "Shop fitting"), ("14:00", None, "Design review")]),
]
elapsed, added = 0, 0
def line(event, when, task):
    cents = -(-elapsed * 8500 // 3600) + added
    return "%s\t%s\t%02d:%02d:%02d\t$%d.%02d\t%s\r\n" % (event, when.strftime("%a %b %d %H:%M:%S"), elapsed // 3600,
                                                        elapsed // 60 % 60, elapsed % 60, cents // 100, cents % 100, task)
with open(sys.argv[1], "w", newline="") as log:
    for day, sessions in days:
        for start, minutes, task in sessions:
            at = datetime.datetime(2026, 12, day, int(start[:2]), int(start[3:]))
            log.write(line("Start", at, task))
            if minutes is None:
                continue
            elapsed += minutes * 60
            if day == 9:
                added = 4000
            log.write(line("Stop", at + datetime.timedelta(minutes=minutes), task))
record = struct.pack("<iddiidi", 100, 85.0, 0.0, 0, elapsed, added / 100, 0) + bytes(36)
record += b"Acme Shopfitting Ltd".ljust(80, b"\0") + b"acme.log".ljust(300, b"\0") + bytes(200)
open(sys.argv[2], "wb").write(record)
PY
touch -d '2026-12-18 16:00' "$work/acme.log"
(cd "$work" && "$tool" --from 2026-12-14 acme.log)
(cd "$work" && "$tool" --format html --output acme.html acme.log 2>/dev/null)
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)  # root cannot use the browser's sandbox
chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" --hide-scrollbars \
    --window-size=880,620 --screenshot="$out/report-chart.png" "file://$work/acme.html" >/dev/null 2>&1
echo "wrote $out/report-chart.png"
(cd "$work" && LC_ALL=de_DE.UTF-8 "$tool" --format pdf --paper a4 --invoice "$top/docs/examples/invoice.ini" \
    --from 2026-12-01 --to 2026-12-31 --output invoice.pdf acme.kbx 2>/dev/null)
pdftoppm -r 80 -png -f 1 -l 1 -singlefile "$work/invoice.pdf" "$out/report-invoice"
echo "wrote $out/report-invoice.png"
