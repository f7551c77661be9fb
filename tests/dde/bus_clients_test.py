#!/usr/bin/python3
"""Peers in Python (dbus-python) and kbx-dde against running copies of the program, on
the private session bus the test is run on (dbus-run-session).

usage: bus_clients_test.py KOBALTIX KBX_DDE README"""
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time

import dbus

KOBALTIX, KBX_DDE, README = sys.argv[1:4]
work = tempfile.mkdtemp(prefix="kbx-bus-")
timers = []
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def timer_file(path, elapsed=0, rate=0.0, add_in=0.0, frequency=100, running=False):
    record = struct.pack("<iddiidi9i80s300s200s", frequency, rate, 0.0, int(time.time()) if running else 0, elapsed,
                         add_in, 1 if running else 0, 100, 100, 300, 200, 1, 0, 0, 0, 0, b"", b"", b"")
    assert len(record) == 656
    with open(path, "wb") as f:
        f.write(record)
    return path


def start_timer(path):
    """A running copy of the program on the timer file; its bus name once it serves."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work, XDG_RUNTIME_DIR=work)
    process = subprocess.Popen([KOBALTIX, path], env=env)
    timers.append(process)
    name = "org.kobaltix.DDE.KBX.instance%d" % process.pid
    bus = dbus.SessionBus()
    for _ in range(100):
        if name in bus.list_names():
            return name
        time.sleep(0.1)
    raise RuntimeError("the timer on %r did not come onto the bus" % path)


def kbx_dde(*args, timeout=15):
    result = subprocess.run([KBX_DDE, *args], capture_output=True, timeout=timeout)
    return result.returncode, result.stdout, result.stderr


def readme_macro():
    text = open(README, encoding="utf-8").read()
    return re.search(r"```python\n(.*?)```", text, re.S).group(1)


class Cell:
    Value = None


class Sheet:
    def __init__(self):
        self.cells = {}

    def getCellRangeByName(self, name):
        return self.cells.setdefault(name, Cell())


class Sheets:
    def __init__(self):
        self.sheet = Sheet()

    def getByIndex(self, index):
        return self.sheet


class Document:
    def __init__(self):
        self.Sheets = Sheets()


class ScriptContext:
    def __init__(self):
        self.document = Document()

    def getDocument(self):
        return self.document


class BusListingFirst:
    """The session bus, listing the given names first, in that order."""

    def __init__(self, bus, first):
        self.bus, self.first = bus, first

    def list_names(self):
        return self.first + [n for n in self.bus.list_names() if n not in self.first]

    def __getattr__(self, name):
        return getattr(self.bus, name)


def run_macro(path, first):
    """Runs the README's macro on a sheet of its own; the cell A1, or the error."""
    context = ScriptContext()
    scope = {"XSCRIPTCONTEXT": context}
    session_bus = dbus.SessionBus
    dbus.SessionBus = lambda: BusListingFirst(session_bus(), first)
    try:
        exec(readme_macro(), scope)
        scope["TIMER"] = path
        scope["total_to_a1"]()
        return context.document.Sheets.sheet.cells["A1"].Value
    except Exception as error:  # what the user would see
        return error
    finally:
        dbus.SessionBus = session_bus


try:
    acme = timer_file(os.path.join(work, "acme.kbx"), elapsed=3725, rate=100.0, add_in=2.5)
    other = timer_file(os.path.join(work, "other.kbx"), add_in=7.0)
    wanted_name, other_name = start_timer(acme), start_timer(other)

    # The macro: the wanted timer listed second, in another letter case; none at all.
    check(run_macro(acme, [other_name, wanted_name]) == 105.98, "the macro finds the timer listed second")
    check(run_macro(acme.upper(), [other_name, wanted_name]) == 105.98, "the macro takes the path in any case")
    check(run_macro(other, [wanted_name, other_name]) == 7.0, "the macro finds the timer listed first")
    missing = run_macro(os.path.join(work, "none.kbx"), [other_name, wanted_name])
    check(isinstance(missing, RuntimeError) and "No running timer has the file" in str(missing),
          "the macro says when no timer has the file: %r" % missing)

    # A timer file named on an older system, reached by the name the bus lists it under.
    cafe = timer_file(os.fsencode(work) + b"/caf\xe9.kbx", elapsed=60, rate=60.0)
    cafe_name = start_timer(cafe)
    bus = dbus.SessionBus()
    dde = dbus.Interface(bus.get_object(cafe_name, "/org/kobaltix/DDE"), "org.kobaltix.DDE")
    listed = [str(t) for s, t in dde.WildConnect("", "") if str(t) != "System"]
    expected = os.fsencode(work).decode().upper() + "/CAF\u00e9.KBX"
    check(listed == [expected], "WildConnect lists the path decoded: %r" % listed)
    for topic in (expected, expected.lower()):
        conv = dde.Connect(topic)
        total = bytes(dde.Request(conv, "Total", "TEXT"))
        check(total == b"  1.00\0", "dbus-python requests Total of %r: %r" % (topic, total))
        dde.AdviseStart(conv, "Time", "TEXT", False)
        dde.Disconnect(conv)
    status, out, err = kbx_dde("list")
    check(status == 0 and ("KBX\t" + expected + "\n").encode() in out, "kbx-dde lists it: %r %r" % (out, err))
    for topic in (expected.encode(), cafe):
        status, out, err = kbx_dde("request", "KBX", topic, "Cost")
        check((status, out) == (0, b"  1.00\n"), "kbx-dde requests Cost of %r: %r %r" % (topic, out, err))

    # kbx-dde advise on a stopped timer: the value at once, and only once.
    tool = subprocess.Popen([KBX_DDE, "advise", "KBX", acme, "Time"], stdout=subprocess.PIPE)
    first = tool.stdout.readline()
    time.sleep(1.5)
    tool.send_signal(signal.SIGINT)
    rest = tool.stdout.read()
    check(tool.wait(10) == 0 and first == b"01:02:05\n" and rest == b"",
          "advise on a stopped timer prints its value once: %r %r" % (first, rest))

    # At Frequency 50 the timer advises twice a second: one line for each new second.
    running = timer_file(os.path.join(work, "running.kbx"), frequency=50, running=True)
    start_timer(running)
    status, out, err = kbx_dde("advise", "KBX", running, "Time", "--count", "4")
    seconds = [int(line[-2:]) + 60 * int(line[3:5]) for line in out.decode().split()]
    check(status == 0 and len(seconds) == 4 and all(a < b for a, b in zip(seconds, seconds[1:])),
          "advise at Frequency 50 prints each second once: %r %r" % (out, err))
finally:
    for process in timers:
        process.terminate()
    for process in timers:
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
    subprocess.run(["rm", "-rf", work])

sys.exit(1 if failures else 0)
