#!/usr/bin/env bash
# kbx-report as a user runs it: exit status, messages, each form read back by its own
# parser (python3's csv, json and html modules), and the page rendered by Chromium with
# its chart on the screen.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"
export TZ=UTC

# Two days of a job in 2026, with a line that is not a log line and an open session.
printf '%s\r\n' \
    $'Start\tMon Dec 14 09:00:00\t00:00:00\t$0.00\tDesign review' \
    $'Stop\tMon Dec 14 12:15:00\t03:15:00\t$292.50\tDesign review' \
    $'Start\tMon Dec 14 13:00:00\t03:15:00\t$292.50\tCaf\xe9, "north"' \
    $'Stop\tMon Dec 14 13:45:00\t04:00:00\t$360.00\tCaf\xe9, "north"' \
    $'Stop\tMon Dec 14 14:00:00\t04:00:00' \
    $'Start\tTue Dec 15 09:00:00\t04:00:00\t$360.00\tDesign review' \
    $'Stop\tTue Dec 15 11:00:00\t06:00:00\t$540.00\tDesign review' \
    $'Start\tWed Dec 16 09:00:00\t06:00:00\t$540.00\tDesign review' > acme.log
touch -d '2026-12-16 18:00' acme.log

status() { set +e; "$@" >out 2>err; echo $?; set -e; }

# Exit status and messages.
[ "$(status "$tool" acme.log)" = 0 ] || fail "a report: $(cat err)"
grep -qx 'acme.log:5: not a log line: it has fewer than 5 fields' err || fail "bad line message: $(cat err)"
grep -qx 'acme.log:8: Start with no Stop after it: the session is open and not counted' err || fail "open: $(cat err)"
grep -q '^Total  *3  *6:00:00  *6.00  *540.00$' out || fail "text total: $(cat out)"
head -1 out | grep -qx acme || fail "a log is headed by its name alone: $(head -1 out)"
[ "$(status "$tool" missing.log)" = 1 ] || fail "no log readable"
grep -q 'missing.log: No such file or directory' err || fail "missing log message"
[ "$(status "$tool" missing.log acme.log)" = 0 ] || fail "one log of two readable"
for args in "" "--by year acme.log" "--from 2026-02-30 acme.log" "--format xml acme.log" "--bogus acme.log" \
            "--from 2026-12-15 --to 2026-12-14 acme.log" "--year 26 acme.log" "acme.log --output" \
            "--round 7 acme.log" "--round acme.log"; do
    # shellcheck disable=SC2086
    [ "$(status "$tool" $args)" = 2 ] || fail "usage error not reported for: $args"
    grep -q "Try 'kbx-report --help'" err || fail "usage message for: $args"
done
[ "$(status "$tool" --help)" = 0 ] && grep -q '^usage: kbx-report' out || fail "--help"
[ "$(status "$tool" --version)" = 0 ] && grep -q '^kbx-report [0-9]' out || fail "--version"

# CSV, read back with a CSV parser.
"$tool" --format csv --output report.csv acme.log 2>/dev/null
python3 - report.csv <<'PY' || fail "CSV"
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert rows[0] == ["log", "period", "task", "sessions", "seconds", "hours", "amount", "timer", "billed_seconds",
                   "add_ins"], rows[0]
assert [r[:7] for r in rows[1:]] == [
    ["acme.log", "2026-12-14", 'Café, "north"', "1", "2700", "0.75", "67.50"],
    ["acme.log", "2026-12-14", "Design review", "1", "11700", "3.25", "292.50"],
    ["acme.log", "2026-12-15", "Design review", "1", "7200", "2.00", "180.00"],
], rows
PY
"$tool" --format csv --by task --from 2026-12-15 acme.log 2>/dev/null >task.csv
python3 - task.csv <<'PY' || fail "CSV by task"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8")))
assert [(r["period"], r["task"], r["seconds"]) for r in rows] == [("", "Design review", "7200")], rows
PY

# JSON, read back with a JSON parser.
"$tool" --format json --by week acme.log 2>/dev/null >report.json
python3 - report.json <<'PY' || fail "JSON"
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
[log] = report["logs"]
assert log["log"] == "acme.log"
assert [(r["period"], r["task"], r["sessions"], r["seconds"], r["amount"]) for r in log["rows"]] == [
    ("2026-W51", 'Café, "north"', 1, 2700, 67.5), ("2026-W51", "Design review", 2, 18900, 472.5)], log["rows"]
assert log["open"] == [{"date": "2026-12-16", "time": "09:00:00", "task": "Design review"}], log["open"]
assert log["total_seconds"] == 21600 and log["total_amount"] == 540.0
PY

# Timer files: the title heads the report, the rate splits time from add-ins, rounding
# bills whole quarters at the rate, and a shared log is split between its timers.
python3 - <<'PY'
import struct
def timer(path, title, rate, elapsed, add_in, log):
    record = struct.pack("<iddiidi", 100, rate, 0.0, 0, elapsed, add_in, 0) + bytes(36)
    record += title.encode("cp1252").ljust(80, b"\0") + log.encode().ljust(300, b"\0") + bytes(200)
    assert len(record) == 656
    open(path, "wb").write(record)
timer("acme.kbx", "Acme Ltd", 90.0, 6 * 3600, 0.0, "acme.log")
# I and G on one log: Start I, Start G, Stop I, Stop G; at 60.00 and 120.00 an hour.
timer("i.kbx", "Initech", 60.0, 7, 0.0, "shared.log")
timer("g.kbx", "Globex", 120.0, 9, 0.30, "shared.log")
PY
printf '%s\r\n' \
    $'Start\tMon Dec 14 09:00:00\t00:00:00\t$0.00\tI' \
    $'Start\tMon Dec 14 09:00:03\t00:00:00\t$0.00\tG' \
    $'Stop\tMon Dec 14 09:00:07\t00:00:07\t$0.12\tI' \
    $'Stop\tMon Dec 14 09:00:12\t00:00:09\t$0.60\tG' > shared.log
touch -d '2026-12-16 18:00' shared.log
cp acme.kbx acme-before.kbx
"$tool" --format json acme.kbx i.kbx g.kbx 2>err >timers.json || fail "timer files: $(cat err)"
python3 - timers.json <<'PY' || fail "timer files as read: $(cat timers.json)"
import json, sys
logs = {l["heading"]: l for l in json.load(open(sys.argv[1], encoding="utf-8"))["logs"]}
assert list(logs) == ["Acme Ltd", "Initech", "Globex"], list(logs)
assert logs["Acme Ltd"]["rate"] == 90 and logs["Acme Ltd"]["log"] == "acme.log"
i, g = logs["Initech"]["rows"], logs["Globex"]["rows"]
assert [(r["task"], r["seconds"], r["amount"], r["add_ins"]) for r in i] == [("I", 7, 0.12, 0)], i
assert [(r["task"], r["seconds"], r["amount"], r["add_ins"]) for r in g] == [("G", 9, 0.6, 0.3)], g
assert not logs["Initech"]["ambiguous"] and not logs["Globex"]["ambiguous"]
PY
cmp -s acme.kbx acme-before.kbx || fail "a timer file was changed"
[ "$(status "$tool" --output acme.log acme.kbx)" = 1 ] || fail "--output over a timer's log"
"$tool" --round 30 acme.kbx 2>/dev/null >rounded.txt
grep -q '^Total  *3  *6:00:00  *6:30:00  *6.50  *0.00  *585.00$' rounded.txt || fail "--round 30: $(cat rounded.txt)"

# Amounts and hours in the reader's locale; CSV and JSON stay the machine's.
# A locale the machine lacks is made here, and only its own runs look for it here.
mkdir -p locale
in_locale() {
    local l=$1; shift
    if locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$"; then
        LC_ALL=$l.UTF-8 "$@"
    else
        LOCPATH=$work/locale LC_ALL=$l.UTF-8 "$@"
    fi
}
declare -A expect=([de_DE]='^Total .* 6,00  *540,00 €$' [en_US]='^Total .* 6.00  *\$540.00$' [fr_FR]='^Total .* 6,00  *540,00 €$')
for l in de_DE en_US fr_FR; do
    locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$" || localedef -i $l -f UTF-8 "locale/$l.UTF-8" 2>/dev/null || true
    if [ -z "$(in_locale $l locale currency_symbol 2>/dev/null)" ]; then
        echo "skip: no $l.UTF-8 locale could be made" >&2
        continue
    fi
    in_locale $l "$tool" acme.log 2>/dev/null | sed 's/\xc2\xa0/ /g; s/\xe2\x80\xaf/ /g' >loc.txt
    grep -q "${expect[$l]}" loc.txt || fail "$l text: $(cat loc.txt)"
    in_locale $l "$tool" --format csv acme.log 2>/dev/null | grep -q ',11700,3.25,292.50,' || fail "$l CSV"
    in_locale $l "$tool" --format json acme.log 2>/dev/null | grep -q '"total_amount": 540.00' || fail "$l JSON"
done
LC_ALL=C "$tool" --currency CHF acme.log 2>/dev/null | grep -q '540.00CHF$' || fail "--currency"

# The report never takes a log's place.
cp acme.log before.log
[ "$(status "$tool" --output acme.log acme.log)" = 1 ] || fail "--output over a log"
cmp -s acme.log before.log || fail "the log was changed"

# HTML: self-contained, a bar per day and task, and the chart on the screen.
"$tool" --format html --output report.html acme.log 2>/dev/null
python3 - report.html <<'PY' || fail "HTML structure"
import sys
from html.parser import HTMLParser
class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.bars, self.external, self.svg = [], [], 0
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "svg": self.svg += 1
        if tag == "rect" and a.get("class") == "bar": self.bars.append(float(a["height"]))
        for name in ("src", "href"):
            if name in a: self.external.append(a[name])
page = Page()
page.feed(open(sys.argv[1], encoding="utf-8").read())
assert page.svg == 1 and not page.external, (page.svg, page.external)
# 0.75 h, 3.25 h and 2 h, in that order: heights in proportion.
assert len(page.bars) == 3, page.bars
assert abs(page.bars[0] / page.bars[1] - 0.75 / 3.25) < 0.01 and abs(page.bars[2] / page.bars[1] - 2 / 3.25) < 0.01
PY

command -v chromium >/dev/null || fail "needs chromium (packaging/debian-packages.txt)"
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)  # root cannot use the browser's sandbox
timeout 60 chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" --window-size=900,800 \
    --screenshot="$work/page.png" "file://$work/report.html" >/dev/null 2>&1 || fail "chromium"
python3 - page.png <<'PY' || fail "the chart is not on the screen"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
assert depth == 8 and colour in (2, 6), (depth, colour)
bpp = 3 if colour == 2 else 4
raw, stride = zlib.decompress(idat), width * bpp
rows, prev = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
def count(rgb):
    return sum(1 for line in rows for x in range(width) if tuple(line[x * bpp:x * bpp + 3]) == rgb)
# The two tasks' colours, as bars far larger than their legend swatches.
for rgb in ((0x1f, 0x5f, 0xa8), (0xe0, 0x8a, 0x1e)):
    n = count(rgb)
    assert n > 1000, (rgb, n)
PY
# One task of 65,000 bytes among 20,000 short ones: the text table cuts it to its column
# and writes its rows as it makes them, so it needs no more memory than the CSV, which
# holds its whole text, and no row is padded to the long task.
python3 - "$tool" <<'PY' || fail "the text table of a long task: its rows or its memory"
import datetime, os, resource, subprocess, sys
lines, elapsed, t = [], 0, datetime.datetime(2026, 12, 1, 8)
for i in range(20000):
    task = "x" * 65000 if i == 10000 else "task %d" % i
    f = lambda s: "%02d:%02d:%02d" % (s // 3600, s // 60 % 60, s % 60)
    lines.append("Start\t%s\t%s\t$%.2f\t%s" % (t.strftime("%a %b %d %H:%M:%S"), f(elapsed), elapsed / 40, task))
    t += datetime.timedelta(seconds=60)
    elapsed += 60
    lines.append("Stop\t%s\t%s\t$%.2f\t%s" % (t.strftime("%a %b %d %H:%M:%S"), f(elapsed), elapsed / 40, task))
open("long-task.log", "w").write("".join(l + "\r\n" for l in lines))
stamp = t.timestamp()
os.utime("long-task.log", (stamp, stamp))
def peak(form):
    # Each form in a fresh process, so one run's peak cannot hide the other's.
    code = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:-1], check=True, stdout=open(sys.argv[-1], 'w'));"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    run = [sys.executable, "-c", code, sys.argv[1], "--format", form, "long-task.log", "long-task." + form]
    return int(subprocess.run(run, capture_output=True, text=True, check=True).stdout)
text_peak, csv_peak = peak("text"), peak("csv")
rows = open("long-task.text", encoding="utf-8").read().splitlines()
assert len(rows) == 20003 and max(len(r) for r in rows) < 120, (len(rows), max(len(r) for r in rows))
assert any(("x" * 59 + "\u2026") in r for r in rows)
assert text_peak <= csv_peak * 1.1, (text_peak, csv_peak)
PY
echo "kbx-report: every form reads back"
