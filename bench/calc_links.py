#!/usr/bin/python3
"""Calc's responsiveness under 1,000 live cells: the round trip of a UNO call into Calc
(a cell's value read, which takes Calc's own lock as a repaint does) while the cells'
links fire, against the same calls while they are quiet. 500 cells on Total and 500 on
Time of one timer ticking every 100 ms, on a visible sheet (so Calc repaints them);
the quiet phase is the same timer stopped.

  dbus-run-session -- tests/support/display.sh --window-manager \\
      /usr/bin/python3 bench/calc_links.py [BUILD_DIR]

BUILD_DIR holds the program and the add-in (a build with LibreOffice's SDK found)."""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import uno

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build/normal"))
CALLS = int(os.environ.get("CALLS", "1000"))  # in each round of each phase
ROUNDS = int(os.environ.get("ROUNDS", "5"))
work = tempfile.mkdtemp(prefix="kbx-calc-bench-")
processes = []


def timer_file(path, running):
    # Frequency 10: a tick every 100 ms, ten times the usual rate.
    record = struct.pack("<iddiidi9i80s300s200s", 10, 90.0, 0.0, int(time.time()) if running else 0, 3600, 0.0,
                         1 if running else 0, 700, 40, 300, 200, 1, 0, 0, 0, 0, b"Bench job", b"", b"")
    with open(path, "wb") as f:
        f.write(record)


def start(command, env=None):
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(process)
    return process


def round_trips(cell):
    """Microseconds of each of CALLS reads of a plain cell."""
    times = []
    for _ in range(CALLS):
        t0 = time.perf_counter_ns()
        cell.getValue()
        times.append((time.perf_counter_ns() - t0) / 1000)
    return times


def cpu_percent(pid, seconds):
    """The share of a core the process used over the next seconds."""
    def ticks():
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    before = ticks()
    time.sleep(seconds)
    return 100.0 * (ticks() - before) / os.sysconf("SC_CLK_TCK") / seconds


def soffice_bin(pid):
    """LibreOffice's own process: the launcher's child."""
    for _ in range(100):
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                    if int(fields[1]) == pid:
                        return int(entry)
                except OSError:
                    pass
        time.sleep(0.1)
    return pid


def wait_for(condition, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError("gave up waiting")
        time.sleep(0.1)


try:
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work)
    timer = os.path.join(work, "bench.kbx")
    root = os.path.join(work, "root")
    subprocess.run(["cmake", "--install", build, "--component", "calc-addin", "--prefix", "/usr"],
                   env=dict(os.environ, DESTDIR=root), stdout=subprocess.DEVNULL, check=True)
    pipe = "kbx-calc-bench-%d" % os.getpid()
    office = start(["soffice", "--norestore", "--nologo", "--nodefault",
           "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.join(work, "profile")),
           "-env:BUNDLED_EXTENSIONS=" + uno.systemPathToFileUrl(os.path.join(root, "usr/lib/libreoffice/share/extensions")),
           "--accept=pipe,name=%s;urp;" % pipe], dict(env, SAL_USE_VCLPLUGIN="gen"))
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    context = None
    deadline = time.monotonic() + 120
    while context is None:
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.5)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, ())
    sheet = doc.Sheets.getByIndex(0)
    plain = sheet.getCellByPosition(10, 0)
    plain.setValue(1)

    # One timer, running; Stop and Start (Alt+T in its window) make the phases, taken in
    # turn so that the machine's other load falls on both alike.
    timer_file(timer, True)
    start([os.path.join(build, "src/app/kobaltix"), timer], env)
    for row in range(500):
        for column, item in enumerate(("Total", "Time")):
            sheet.getCellByPosition(column, row).setFormula('=KBX("%s";"%s")' % (timer, item))
    first = sheet.getCellByPosition(1, 0)
    wait_for(lambda: not first.getError())
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Bench job$"],
                            capture_output=True, text=True, check=True).stdout.split()[0]
    calc = soffice_bin(office.pid)
    results, cpu = {"quiet": [], "firing": []}, {"quiet": [], "firing": []}
    running = True
    for _ in range(ROUNDS):
        for phase in ("quiet", "firing"):
            if running != (phase == "firing"):
                subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+t"],
                               check=True)
                running = not running
            last = first.getValue()
            time.sleep(1)
            if running:
                wait_for(lambda: first.getValue() != last)  # the links fire
            results[phase] += round_trips(plain)
            cpu[phase].append(cpu_percent(calc, 2))

    def quantile(values, q):
        return statistics.quantiles(values, n=100)[q - 1]

    quiet, firing = results["quiet"], results["firing"]
    print("%-40s %10s %10s %8s" % ("UNO round trip, %d calls (us)" % (CALLS * ROUNDS), "quiet", "firing", "ratio"))
    for name, q in (("median", 50), ("95th percentile", 95), ("99th percentile", 99)):
        a, b = quantile(quiet, q), quantile(firing, q)
        print("%-40s %10.0f %10.0f %8.2f" % (name, a, b, b / a))
    print("%-40s %10.1f %10.1f" % ("LibreOffice's CPU (% of a core)", statistics.mean(cpu["quiet"]),
                                     statistics.mean(cpu["firing"])))
    doc.setModified(False)
    desktop.terminate()
finally:
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
    shutil.rmtree(work, ignore_errors=True)
