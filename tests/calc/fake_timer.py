#!/usr/bin/python3
"""A stand-in for a timer on the session bus, for the add-in's bus client: it owns the
given bus name, serves the topics named on its standard input (one line each: "serve
TOPIC", "withdraw TOPIC", "advise TOPIC ITEM TEXT"), answers every item with the last
text advised for it, and prints "ready" once it is on the bus.

usage: fake_timer.py BUS_NAME"""
import sys
import threading

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

INTERFACE = "org.kobaltix.DDE"


class Timer(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/kobaltix/DDE")
        self.topics = {}  # topic -> {item: text}
        self.conversations = {}  # number -> (peer, topic)
        self.links = set()  # (number, item)

    @dbus.service.method(INTERFACE, in_signature="ss", out_signature="a(ss)")
    def WildConnect(self, service, topic):
        return [("KBX", t) for t in self.topics]

    @dbus.service.method(INTERFACE, in_signature="s", out_signature="t", sender_keyword="peer")
    def Connect(self, topic, peer=None):
        if topic.upper() not in self.topics:
            raise dbus.DBusException("refused", name=INTERFACE + ".Error.Refused")
        number = len(self.conversations) + 1
        self.conversations[number] = (peer, topic.upper())
        return dbus.UInt64(number)

    @dbus.service.method(INTERFACE, in_signature="tssb")
    def AdviseStart(self, number, item, format, warm):
        self.links.add((int(number), str(item)))

    @dbus.service.method(INTERFACE, in_signature="tss")
    def AdviseStop(self, number, item, format):
        self.links.discard((int(number), str(item)))

    @dbus.service.method(INTERFACE, in_signature="tss", out_signature="ay")
    def Request(self, number, item, format):
        peer, topic = self.conversations[int(number)]
        return dbus.ByteArray(self.topics[topic].get(str(item), "  0.00").encode() + b"\0")

    @dbus.service.method(INTERFACE, in_signature="t")
    def Disconnect(self, number):
        self.conversations.pop(int(number), None)

    def signal(self, peer, member, signature, *args):
        """A signal to the one client, as the timer sends them."""
        message = dbus.lowlevel.SignalMessage("/org/kobaltix/DDE", INTERFACE, member)
        message.set_destination(peer)
        message.append(*args, signature=signature)
        self.connection.send_message(message)

    def command(self, line):
        words = line.split()
        if words[0] == "serve":
            self.topics[words[1]] = {}
        elif words[0] == "withdraw":
            self.topics.pop(words[1], None)
            for number, (peer, topic) in list(self.conversations.items()):
                if topic == words[1]:
                    del self.conversations[number]
                    self.signal(peer, "Disconnected", "t", number)
        elif words[0] == "advise":
            topic, item, text = words[1:4]
            self.topics[topic][item] = text
            for number, (peer, t) in self.conversations.items():
                if t == topic and (number, item) in self.links:
                    self.signal(peer, "Advise", "tssay", number, item, "TEXT", text.encode() + b"\0")
        print("done", flush=True)


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
timer = Timer(bus)
name = dbus.service.BusName(sys.argv[1], bus)
loop = GLib.MainLoop()


def read_commands():
    for line in sys.stdin:
        GLib.idle_add(timer.command, line)
    GLib.idle_add(loop.quit)


threading.Thread(target=read_commands, daemon=True).start()
print("ready", flush=True)
loop.run()
