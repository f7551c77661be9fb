#!/usr/bin/env bash
# kbx-report's CSV of a generated log of 1 000 000 lines against awk summing the same
# field of the same file, both run here; and its own peak memory on a tenth of the log,
# which must be the same when the log streams.
# Usage: bench/report_bench.sh [BUILD_DIR] [LINES]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/normal}" && pwd)
lines=${2:-1000000}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$build/tools/kbx-report/kbx-report" "$work" "$lines" "$runs" <<'PY'
import datetime, os, subprocess, sys, time
tool, work, lines, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
tasks = ["Design review", "Meetings", "Client call", "Caf\xe9 refit", "Invoices"]

def generate(path, count):
    # Ten years of sessions at 85.00 an hour, spread evenly: a log of more lines has
    # more sessions a day, not more days, so its report has the same rows.
    t, elapsed, cents = datetime.datetime(2016, 12, 5, 0, 0), 0, 0
    slot = 3650 * 86400 // (count // 2)
    with open(path, "w", encoding="cp1252", newline="") as f:
        for i in range(count // 2):
            task = tasks[i % len(tasks)]
            f.write("Start\t%s\t%02d:%02d:%02d\t$%d.%02d\t%s\r\n" % (
                t.strftime("%a %b %d %H:%M:%S"), elapsed // 3600, elapsed // 60 % 60, elapsed % 60,
                cents // 100, cents % 100, task))
            length = slot * (30 + (i * 7919) % 60) // 100
            elapsed += length
            cents = -(-elapsed * 8500 // 3600)
            f.write("Stop\t%s\t%02d:%02d:%02d\t$%d.%02d\t%s\r\n" % (
                (t + datetime.timedelta(seconds=length)).strftime("%a %b %d %H:%M:%S"), elapsed // 3600,
                elapsed // 60 % 60, elapsed % 60, cents // 100, cents % 100, task))
            t += datetime.timedelta(seconds=slot)
    stamp = t.timestamp()
    os.utime(path, (stamp, stamp))

def run(command):
    """Best wall time of the runs."""
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best

big, small = os.path.join(work, "big.log"), os.path.join(work, "small.log")
generate(big, lines)
generate(small, lines // 10)
awk = ["awk", "-F\t", "{ s += substr($4, 2) } END { printf \"%.2f\\n\", s }", big]
report = [tool, "--format", "csv", big]
awk_time = run(awk)
report_time = run(report)
def peak_of(command):
    """The program's own peak resident size in KiB, read from its /proc entry while it
    runs: the rusage of a child counts the memory of the process it was forked from."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    peak = 0
    while child.poll() is None:
        try:
            with open(f"/proc/{child.pid}/status") as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]))
        except (FileNotFoundError, ProcessLookupError):
            pass
        time.sleep(0.002)
    if child.returncode:
        sys.exit(f"{command[0]} failed")
    return peak

small_peak = peak_of([tool, "--format", "csv", small])
big_peak = peak_of(report)
size = os.path.getsize(big) / 1024 / 1024
print(f"log: {lines} lines, {size:.1f} MiB; best of {runs} runs")
print(f"awk -F'\\t' summing the amounts: {awk_time * 1000:.0f} ms")
print(f"kbx-report --format csv:        {report_time * 1000:.0f} ms   ratio {report_time / awk_time:.2f}")
print(f"peak memory: {lines // 10} lines {small_peak / 1024:.1f} MiB, {lines} lines {big_peak / 1024:.1f} MiB"
      f"   ratio {big_peak / small_peak:.2f}")
PY
