#!/usr/bin/python3
"""Peers in Python (dbus-python) and kbx-dde against running copies of the program, on
the private session bus the test is run on (dbus-run-session).

usage: bus_clients_test.py KOBALTIX KBX_DDE"""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

import dbus

KOBALTIX, KBX_DDE = sys.argv[1:3]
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


try:
    acme = timer_file(os.path.join(work, "acme.kbx"), elapsed=3725, rate=100.0, add_in=2.5)
    other = timer_file(os.path.join(work, "other.kbx"), add_in=7.0)
    for path in (acme, other):
        start_timer(path)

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
