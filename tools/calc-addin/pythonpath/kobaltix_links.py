"""Hot links to running timers over the session bus.

One worker thread owns the bus connection and makes every call, each with a short
deadline, so the spreadsheet's own thread never waits on the bus. There is one link per
timer file and item, however many cells show it; each new value goes to the link's
watchers from the worker thread. No event loop is needed: the worker waits on the
bus's socket and a wake-up pipe itself."""
import math
import os
import re
import select
import threading
import time

from jeepney import DBusAddress, HeaderFields, MatchRule, MessageType, new_method_call
from jeepney.bus_messages import message_bus
from jeepney.io.blocking import open_dbus_connection

INSTANCE_PREFIX = "org.kobaltix.DDE.KBX.instance"
OBJECT = "/org/kobaltix/DDE"
INTERFACE = "org.kobaltix.DDE"
DEADLINE = 1.0  # seconds for each answer
RETRY = 5.0  # seconds between tries for links that no timer serves yet

# The items a timer serves, by their names in any letter case.
ITEMS = {name.lower(): name for name in ("Total", "Time", "Cost", "AddIn")}

_UPPER = str.maketrans("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ")


def topic_of(path):
    """The timer's topic for a file named as its user knows it: made absolute (from the
    home folder, as a timer started there would), the default extension added, the
    letters a to z in upper case."""
    path = os.path.expanduser(path.strip())
    if not os.path.isabs(path):
        path = os.path.join(os.path.expanduser("~"), path)
    path = os.path.normpath(path)
    if path.startswith("//"):
        path = path[1:]
    if "." not in os.path.basename(path):
        path += ".KBX"
    return path.translate(_UPPER)


NAME_LIMIT = 1024  # bytes of UTF-8 in a name the timer takes


def valid_topic(topic):
    """Whether the bus can carry the topic and a timer could serve it: UTF-8, no control
    characters, within the timers' limit."""
    try:
        encoded = topic.encode("utf-8")
    except UnicodeEncodeError:  # half of a surrogate pair
        return False
    return len(encoded) <= NAME_LIMIT and not any(ord(c) < 0x20 or ord(c) == 0x7F for c in topic)


def item_of(name):
    """The item's own name, or None for a name no timer serves."""
    return ITEMS.get(name.strip().lower())


_TIME = re.compile(r" *([0-9]+):([0-5][0-9]):([0-5][0-9])")


def value_of(item, data):
    """A figure's text from the timer as a number: money as it is, the time as a fraction
    of a day. None for a text that is neither."""
    text = bytes(data).split(b"\0", 1)[0].decode("ascii", "replace")
    if item == "Time":
        match = _TIME.fullmatch(text)
        if not match:
            return None
        hours, minutes, seconds = (int(part) for part in match.groups())
        return (hours * 3600 + minutes * 60 + seconds) / 86400.0
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


class _Link:
    def __init__(self):
        self.value = None
        self.watchers = []


class _Conversation:
    """The worker's conversation with one timer on one topic."""

    def __init__(self, owner, number):
        self.owner = owner  # the timer's unique bus name
        self.number = number
        self.items = set()  # items linked in it


class _Failed(Exception):
    pass


class Links:
    def __init__(self, connect=open_dbus_connection):
        self._connect = connect
        self._lock = threading.Lock()
        self._links = {}  # (topic, item) -> _Link
        self._thread = None
        self._wake_read, self._wake_write = os.pipe2(os.O_CLOEXEC | os.O_NONBLOCK)
        # The worker's own state.
        self._bus = None
        self._conversations = {}  # topic -> _Conversation
        self._incoming = []  # messages read while waiting for a reply
        self._next_try = 0.0

    # The spreadsheet's side: no call here waits for the bus.

    def watch(self, topic, item, watcher):
        """Calls watcher(value) from the worker at each new value of the link, None when
        no timer serves it; the value now."""
        with self._lock:
            link = self._links.get((topic, item))
            if link is None:
                link = self._links[(topic, item)] = _Link()
                self._next_try = 0.0
            link.watchers.append(watcher)
            value = link.value
            if self._thread is None:
                self._thread = threading.Thread(target=self._run, name="kobaltix-links", daemon=True)
                self._thread.start()
        self._wake()
        return value

    def unwatch(self, topic, item, watcher):
        with self._lock:
            link = self._links.get((topic, item))
            if link is None or watcher not in link.watchers:
                return
            link.watchers.remove(watcher)
            if not link.watchers:
                del self._links[(topic, item)]
        self._wake()

    def value(self, topic, item):
        with self._lock:
            link = self._links.get((topic, item))
            return link.value if link else None

    def _wake(self):
        try:
            os.write(self._wake_write, b"\0")
        except BlockingIOError:
            pass  # a wake-up is pending already

    # The worker.

    def _run(self):
        while True:
            if self._bus is None and not self._open():
                self._wait(None, RETRY)
                continue
            try:
                self._follow()
                self._dispatch()
                timeout = max(self._next_try - time.monotonic(), 0.0) if self._pending() else None
                self._wait(self._bus.sock, timeout)
            except Exception:  # the bus failed or sent what cannot be read
                self._lost()
                self._wait(None, DEADLINE)

    def _wait(self, sock, timeout):
        ready, _, _ = select.select([self._wake_read] + ([sock] if sock else []), [], [], timeout)
        if self._wake_read in ready:
            try:
                os.read(self._wake_read, 4096)
            except BlockingIOError:
                pass

    def _open(self):
        try:
            self._bus = self._connect()
        except (OSError, KeyError, TimeoutError, ValueError):
            return False
        rule = MatchRule(type="signal", sender="org.freedesktop.DBus", interface="org.freedesktop.DBus",
                         member="NameOwnerChanged")
        rule.add_arg_condition(0, INSTANCE_PREFIX.rsplit(".", 1)[0], "namespace")
        try:
            self._call(message_bus.AddMatch(rule))
        except _Failed:
            pass  # the links still work; a timer started later is found at the next try
        self._next_try = 0.0
        return True

    def _lost(self):
        """The bus went away: every link shows no timer until a new connection."""
        try:
            self._bus.close()
        except OSError:
            pass
        self._bus = None
        self._conversations.clear()
        self._incoming.clear()
        self._publish_all(None)

    def _call(self, message):
        """The reply's body; _Failed for an error or no answer in time."""
        bus = self._bus
        serial = next(bus.outgoing_serial)
        bus.send(message, serial=serial)
        deadline = time.monotonic() + DEADLINE
        while True:
            try:
                reply = bus.receive(timeout=max(deadline - time.monotonic(), 0.0))
            except TimeoutError:
                raise _Failed("no answer in time") from None
            if reply.header.fields.get(HeaderFields.reply_serial) != serial:
                self._incoming.append(reply)
                continue
            if reply.header.message_type == MessageType.error:
                raise _Failed(reply.header.fields.get(HeaderFields.error_name, ""))
            return reply.body

    def _timer_call(self, owner, method, signature, *body):
        address = DBusAddress(OBJECT, bus_name=owner, interface=INTERFACE)
        return self._call(new_method_call(address, method, signature, body))

    def _timers(self):
        """The unique names of the running timers, each checked to be the process its
        bus name says."""
        names = self._call(message_bus.ListNames())[0]
        timers = []
        for name in names:
            if not name.startswith(INSTANCE_PREFIX) or not name[len(INSTANCE_PREFIX):].isdigit():
                continue
            try:
                owner = self._call(message_bus.GetNameOwner(name))[0]
                pid = self._call(message_bus.GetConnectionUnixProcessID(owner))[0]
            except _Failed:
                continue  # gone meanwhile
            if str(pid) == name[len(INSTANCE_PREFIX):]:
                timers.append(owner)
        return timers

    def _topics(self, owner, wanted):
        """The wanted topics among those the timer serves: one question to each timer,
        however many files the cells name. Without the list, every wanted topic."""
        try:
            pairs = self._timer_call(owner, "WildConnect", "ss", "KBX", "")[0]
        except _Failed:
            return set(wanted)
        served = {topic.translate(_UPPER) for _, topic in pairs}
        return {topic for topic in wanted if topic in served}

    def _wanted(self):
        with self._lock:
            return set(self._links)

    def _pending(self):
        return any(topic not in self._conversations or item not in self._conversations[topic].items
                   for topic, item in self._wanted())

    def _follow(self):
        """Makes the links held on the bus those the cells want."""
        wanted = self._wanted()
        for topic, conversation in list(self._conversations.items()):
            for item in list(conversation.items):
                if (topic, item) not in wanted:
                    conversation.items.discard(item)
                    self._quietly(conversation.owner, "AdviseStop", "tss", conversation.number, item, "TEXT")
            if not any(t == topic for t, _ in wanted):
                del self._conversations[topic]
                self._quietly(conversation.owner, "Disconnect", "t", conversation.number)

        missing = {topic for topic, _ in wanted if topic not in self._conversations}
        if missing and time.monotonic() >= self._next_try:
            self._next_try = time.monotonic() + RETRY
            try:
                timers = self._timers()
            except _Failed:
                timers = []
            for owner in timers:
                for topic in missing & self._topics(owner, missing):
                    try:
                        number = self._timer_call(owner, "Connect", "s", topic)[0]
                    except _Failed:
                        continue  # withdrawn meanwhile
                    self._conversations[topic] = _Conversation(owner, number)
                    missing.discard(topic)

        for topic, item in wanted:
            conversation = self._conversations.get(topic)
            if conversation is None or item in conversation.items:
                continue
            try:
                # The link first, so that no tick falls between it and the value now.
                self._timer_call(conversation.owner, "AdviseStart", "tssb", conversation.number, item, "TEXT",
                                 False)
                data = self._timer_call(conversation.owner, "Request", "tss", conversation.number, item,
                                        "TEXT")[0]
            except _Failed:
                self._end(topic)
                self._next_try = time.monotonic() + RETRY
                continue
            conversation.items.add(item)
            self._publish(topic, item, value_of(item, data))

    def _quietly(self, owner, method, signature, *body):
        try:
            self._timer_call(owner, method, signature, *body)
        except _Failed:
            pass  # the timer has gone: nothing to end

    def _end(self, topic):
        """The timer no longer serves the topic: its cells show no timer, and the topic
        is tried again."""
        conversation = self._conversations.pop(topic, None)
        if conversation is None:
            return
        for item in conversation.items:
            self._publish(topic, item, None)

    def _dispatch(self):
        while True:
            if self._incoming:
                message = self._incoming.pop(0)
            else:
                try:
                    message = self._bus.receive(timeout=0)
                except TimeoutError:
                    return
            self._handle(message)

    def _handle(self, message):
        header = message.header
        if header.message_type != MessageType.signal:
            return
        sender = header.fields.get(HeaderFields.sender)
        member = header.fields.get(HeaderFields.member)
        interface = header.fields.get(HeaderFields.interface)
        if interface == "org.freedesktop.DBus" and member == "NameOwnerChanged" and sender == "org.freedesktop.DBus":
            name, old, new = message.body
            if not name.startswith(INSTANCE_PREFIX):
                return
            if old:
                for topic, conversation in list(self._conversations.items()):
                    if conversation.owner == old:
                        self._end(topic)
            if new:
                self._next_try = 0.0  # a timer has started: it may have a wanted file
            return
        if interface != INTERFACE:
            return
        for topic, conversation in list(self._conversations.items()):
            if conversation.owner != sender or conversation.number != message.body[0]:
                continue
            if member == "Disconnected":
                self._end(topic)
            elif member == "Advise" and header.fields.get(HeaderFields.signature) == "tssay":
                item = item_of(message.body[1])
                if item in conversation.items:
                    self._publish(topic, item, value_of(item, message.body[3]))

    def _publish(self, topic, item, value):
        with self._lock:
            link = self._links.get((topic, item))
            if link is None or link.value == value:
                return
            link.value = value
            watchers = list(link.watchers)
        for watcher in watchers:
            watcher(value)

    def _publish_all(self, value):
        for topic, item in self._wanted():
            self._publish(topic, item, value)
