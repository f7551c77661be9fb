#!/usr/bin/python3
"""The add-in's reading of what a cell asks and what a timer sends, without LibreOffice.

usage: links_test.py PYTHONPATH_FOLDER"""
import os
import sys

sys.path.insert(0, sys.argv[1])
try:
    import kobaltix_links as links
except ImportError as error:
    print("SKIP: %s (python3-jeepney)" % error)
    sys.exit(77)

failures = []


def check(got, want, what):
    ok = got == want
    print(("ok    " if ok else "FAIL  ") + "%s: %r" % (what, got) + ("" if ok else ", not %r" % (want,)))
    if not ok:
        failures.append(what)


os.environ["HOME"] = "/home/me"
# The file as the user names it, and the topic the timer serves it under.
for path, topic in [
    ("/home/me/jobs/acme.kbx", "/HOME/ME/JOBS/ACME.KBX"),
    ("/Home/Me/Jobs/Acme.KBX", "/HOME/ME/JOBS/ACME.KBX"),  # any letter case
    ("  /home/me/acme.kbx ", "/HOME/ME/ACME.KBX"),  # blanks around it, as typed in a cell
    ("jobs/acme.kbx", "/HOME/ME/JOBS/ACME.KBX"),  # from the home folder
    ("~/jobs/acme.kbx", "/HOME/ME/JOBS/ACME.KBX"),
    ("/home/me/jobs/../acme.kbx", "/HOME/ME/ACME.KBX"),  # as the shell resolves ..
    ("/home/me/jobs/acme", "/HOME/ME/JOBS/ACME.KBX"),  # the default extension
    ("/home/me/jobs.d/acme", "/HOME/ME/JOBS.D/ACME.KBX"),  # a dot in a folder is no extension
    ("/home/me/acme.job", "/HOME/ME/ACME.JOB"),
    ("//home/me/acme.kbx", "/HOME/ME/ACME.KBX"),
    ("/home/me/café.kbx", "/HOME/ME/CAFé.KBX"),  # only a to z change case, as the timer's topic
]:
    check(links.topic_of(path), topic, "topic of %r" % path)

# What the bus can carry to a timer, and what it cannot (the cell shows Err:502).
for topic, valid in [("/HOME/ME/ACME.KBX", True), ("/HOME/ME/CAFé.KBX", True), ("/" + "A" * 1023, True),
                     ("/" + "A" * 1024, False), ("/" + "é" * 512, False), ("/HOME/\0.KBX", False),
                     ("/HOME/\x1b]0;X\x07.KBX", False), ("/HOME/\ud800.KBX", False)]:
    check(links.valid_topic(topic), valid, "valid topic %r" % topic[:40])

for name, item in [("Total", "Total"), ("total", "Total"), ("ADDIN", "AddIn"), (" Time ", "Time"), ("Cost", "Cost"),
                   ("Help", None), ("", None), ("Totals", None)]:
    check(links.item_of(name), item, "item %r" % name)

# A timer's texts: money as the number, the time as a fraction of a day, anything else
# none (the cell shows #N/A rather than a wrong figure).
for item, data, value in [
    ("Total", b"  0.00\0", 0.0),
    ("Total", b"1234.50\0", 1234.5),
    ("Cost", b"103.48\0", 103.48),
    ("AddIn", b"  2.50\0junk", 2.5),  # the text ends at its zero byte
    ("Time", b"01:02:05\0", 3725 / 86400),
    ("Time", b"125:00:00\0", 125 / 24),  # more than 99 hours
    ("Time", b"00:00:00", 0.0),
    ("Time", b"01:62:05\0", None),
    ("Time", b"1:2:3\0", None),
    ("Total", b"inf\0", None),
    ("Total", b"nan\0", None),
    ("Total", b"\0", None),
    ("Cost", b"12,50\0", None),
    ("Cost", b"\xff\xfe\0", None),
]:
    check(links.value_of(item, data), value, "%s %r" % (item, data))

print("%d failed" % len(failures) if failures else "PASS")
sys.exit(1 if failures else 0)
