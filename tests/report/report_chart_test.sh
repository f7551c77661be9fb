#!/usr/bin/env bash
# The web page's chart as Chromium lays it out, for logs of four minutes, a day, a month
# and three years: its labels distinct and apart, measured from the SVG's text boxes.
set -euo pipefail
tool=$1
command -v chromium >/dev/null || { echo "SKIP: needs chromium (packaging/debian-packages.txt)"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: needs python3"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"
export TZ=UTC LC_ALL=C

# LOG DAYS SESSIONS MINUTES: SESSIONS sessions a day of MINUTES each, from 2024-01-01,
# tasks taking turns.
make_log() {
    python3 - "$@" <<'PY'
import datetime, sys
name, days, sessions, minutes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
f = lambda s: "%02d:%02d:%02d" % (s // 3600, s // 60 % 60, s % 60)
elapsed, lines = 0, []
for d in range(days):
    t = datetime.datetime(2024, 1, 1, 8) + datetime.timedelta(days=d)
    for n in range(sessions):
        task = ("Design", "Build", "Calls")[n % 3]
        lines.append("Start\t%s\t%s\t$%.2f\t%s" % (t.strftime("%a %b %d %H:%M:%S"), f(elapsed), elapsed / 40, task))
        t += datetime.timedelta(minutes=minutes)
        elapsed += minutes * 60
        lines.append("Stop\t%s\t%s\t$%.2f\t%s" % (t.strftime("%a %b %d %H:%M:%S"), f(elapsed), elapsed / 40, task))
        t += datetime.timedelta(minutes=5)
open(name, "w").write("".join(l + "\r\n" for l in lines))
PY
}
make_log minutes.log 1 1 4
make_log day.log 1 6 50
make_log month.log 30 3 50
make_log years.log 1095 2 90

sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)  # root cannot use the browser's sandbox
for span in minutes day month years; do
    year=$(python3 -c "import datetime; print((datetime.date(2024, 1, 1) + datetime.timedelta(days={'minutes': 0, 'day': 0, 'month': 29, 'years': 1094}['$span'])).year)")
    "$tool" --format html --year "$year" --output $span.html $span.log 2>err || fail "$span: $(cat err)"
    # The page forbids scripts; a copy without that rule measures its chart.
    python3 - $span.html measure.html <<'PY'
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
page = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>', "", page)
script = """<script>
const boxes = [...document.querySelectorAll("svg.chart text")].map(t => {
  const r = t.getBoundingClientRect();
  return {cls: t.getAttribute("class"), text: t.textContent, x: r.left, y: r.top, w: r.width, h: r.height};
});
const svg = document.querySelector("svg.chart").getBoundingClientRect();
const out = document.createElement("pre");
out.id = "boxes";
out.textContent = JSON.stringify({svg: {x: svg.left, w: svg.width}, boxes: boxes});
document.body.appendChild(out);
</script>"""
open(sys.argv[2], "w", encoding="utf-8").write(page.replace("</body>", script + "</body>"))
PY
    timeout 60 chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --user-data-dir="$work/profile" --window-size=1280,900 \
        --dump-dom "file://$work/measure.html" >dom.html 2>/dev/null || fail "chromium on $span"
    python3 - dom.html $span <<'PY' || fail "the $span chart's labels"
import html, json, re, sys
dom, span = open(sys.argv[1], encoding="utf-8").read(), sys.argv[2]
found = re.search(r'<pre id="boxes">(.*?)</pre>', dom, re.S)
assert found, "no measures: " + dom[-500:]
data = json.loads(html.unescape(found.group(1)))
boxes = data["boxes"]
ticks = [b for b in boxes if b["cls"] == "axis" and b["text"] not in ("hours", "minutes")]
labels = [b for b in boxes if b["cls"] == "label"]
unit = [b["text"] for b in boxes if b["text"] in ("hours", "minutes")]
values = [float(b["text"]) for b in ticks]
assert len(values) >= 2 and len(set(values)) == len(values), ("tick labels not distinct", values)
# Ticks on a 1-2-5 series: one step, a 1, 2 or 5 times a power of ten.
ordered = sorted(values)
steps = {round(b - a, 6) for a, b in zip(ordered, ordered[1:])}
assert len(steps) == 1, ("uneven ticks", values)
step = steps.pop()
while step >= 10: step /= 10
assert step in (1, 2, 5), ("not a 1-2-5 step", values)
def apart(a, b):
    return a["x"] + a["w"] <= b["x"] or b["x"] + b["w"] <= a["x"] or a["y"] + a["h"] <= b["y"] or b["y"] + b["h"] <= a["y"]
for group in (ticks, labels):
    for i, a in enumerate(group):
        for b in group[i + 1:]:
            assert apart(a, b), ("labels overlap", a, b)
svg = data["svg"]
for b in labels:
    assert b["x"] >= svg["x"] - 0.5 and b["x"] + b["w"] <= svg["x"] + svg["w"] + 0.5, ("a label outside the chart", b)
assert labels, "no date labels"
expect = {"minutes": "minutes", "day": "hours", "month": "hours", "years": "hours"}[span]
assert unit == [expect], (unit, expect)
print(span, len(labels), "labels,", "ticks", values)
PY
done
grep -q '<li>A bar a month</li>' years.html || fail "three years of days are not grouped by month, said in the legend"
echo "kbx-report: the charts read"
