"""Waiting in a test whose peers reach it through GLib's main loop (a session bus, the
accessibility bus): the loop delivers while the test waits."""

import sys
import time

from gi.repository import GLib

try:
    import dbus
    PEER_ERRORS = (GLib.Error, dbus.DBusException)
except ImportError:
    PEER_ERRORS = (GLib.Error,)


def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)


def pump(seconds):
    """Lets the loop deliver for that long."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(what, check, seconds=20):
    """Waits for check() to give something true and returns it; a peer's error (one not
    there yet) counts as not yet. Fails after the deadline, which only bounds a failing
    run."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump(0.05)
        try:
            result = check()
        except PEER_ERRORS:
            result = None
        if result:
            return result
    fail("timed out waiting for " + what)
