#!/usr/bin/python3
"""The add-in's bus client against stand-in timers on the private session bus the test
is run on (dbus-run-session): a name that lies about its process is never believed; a
file that a running timer takes up later is found by the periodic try; pushed values
reach the watcher; a withdrawn topic shows no timer.

usage: links_bus_test.py PYTHONPATH_FOLDER"""
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, sys.argv[1])
try:
    import kobaltix_links
except ImportError as error:
    print("SKIP: %s (python3-jeepney)" % error)
    sys.exit(77)

FAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_timer.py")
kobaltix_links.RETRY = 0.5  # the periodic try, made quick for the test
failures = []
fakes = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


class Fake:
    """A stand-in timer; name None for the name its own process would have."""

    def __init__(self, name=None):
        # Through a shell that execs it, the stand-in knows its own process id.
        self.process = subprocess.Popen(["sh", "-c", 'exec "$0" "$1" "${2:-org.kobaltix.DDE.KBX.instance$$}"',
                                         sys.executable, FAKE] + ([name] if name else []),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        fakes.append(self.process)
        assert self.process.stdout.readline().strip() == "ready"

    def say(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == "done"


class Watcher:
    def __init__(self):
        self.values = []
        self.changed = threading.Event()

    def __call__(self, value):
        self.values.append(value)
        self.changed.set()

    def wait(self, want, seconds=5):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.values and self.values[-1] == want:
                return True
            self.changed.wait(0.1)
            self.changed.clear()
        return False


try:
    links = kobaltix_links.Links()
    impostor = Fake("org.kobaltix.DDE.KBX.instance1")  # not process 1
    impostor.say("serve /JOBS/A.KBX")
    impostor.say("advise /JOBS/A.KBX Total 666.00")
    a = Watcher()
    links.watch("/JOBS/A.KBX", "Total", a)
    time.sleep(2)
    check(a.values == [] and links.value("/JOBS/A.KBX", "Total") is None,
          "a name whose owner is not the process it names is not believed: %r" % a.values)

    # The real timer is already on the bus when it takes up the file (File Open).
    timer = Fake()
    time.sleep(1)
    timer.say("serve /JOBS/A.KBX")
    timer.say("advise /JOBS/A.KBX Total 12.50")
    check(a.wait(12.5), "a file a running timer takes up later is found: %r" % a.values)
    timer.say("advise /JOBS/A.KBX Total 13.75")
    check(a.wait(13.75), "a pushed value reaches the watcher: %r" % a.values)
    check(666.0 not in a.values, "the impostor's value never shows")

    timer.say("advise /JOBS/A.KBX Time 01:00:00")
    t = Watcher()
    links.watch("/JOBS/A.KBX", "Time", t)
    check(t.wait(1 / 24), "a second item on the same file, its value now: %r" % t.values)

    timer.say("withdraw /JOBS/A.KBX")
    check(a.wait(None) and t.wait(None), "a withdrawn topic shows no timer: %r %r" % (a.values, t.values))
    timer.say("serve /JOBS/A.KBX")
    timer.say("advise /JOBS/A.KBX Total 14.00")
    check(a.wait(14.0), "served again, it is followed again: %r" % a.values)

    timer.process.stdin.close()  # the timer exits
    timer.process.wait(10)
    check(a.wait(None), "a timer that exits shows no timer: %r" % a.values)
finally:
    for process in fakes:
        if process.poll() is None:
            process.terminate()
            process.wait(10)

print("%d failed" % len(failures) if failures else "PASS")
sys.exit(1 if failures else 0)
