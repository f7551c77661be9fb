#!/usr/bin/python3
"""A panel host for the benchmarks: owns the StatusNotifierWatcher on the session bus,
takes the items that register, and reads an item's tip again whenever it says the tip
changed, as a panel does. Runs until killed."""

import os
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from status_watcher import WATCHER, Watcher  # noqa: E402

ITEM = "org.kde.StatusNotifierItem"


def read_tip_at_each_change(item):
    proxy = bus.get_object(item[0], item[1])
    read = lambda *_: proxy.Get(ITEM, "ToolTip", dbus_interface=dbus.PROPERTIES_IFACE,
                                reply_handler=lambda *_: None, error_handler=lambda *_: None)
    bus.add_signal_receiver(read, "NewToolTip", ITEM, item[0], item[1])
    bus.add_signal_receiver(read, "NewTitle", ITEM, item[0], item[1])


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
watcher = Watcher(bus, read_tip_at_each_change)
bus.request_name(WATCHER)
print("ready", flush=True)
GLib.MainLoop().run()
