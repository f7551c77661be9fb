#!/usr/bin/python3
"""The timer's icon in the desktop's panel, on a real X server with a window manager and
a private session bus. A test host registers as the StatusNotifierWatcher and reads the
item as a panel does: the item appears with the program, its tip follows the figures,
its icon changes with Start and Stop, Activate brings the window back, its menu's
commands reach the file and the log, and the item goes when the program ends. With no
host on the bus the program runs as before."""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

import dbus
import dbus.mainloop.glib
import dbus.service

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from main_loop import fail, pump, wait_for  # noqa: E402
from status_watcher import WATCHER, Watcher  # noqa: E402

PROGRAM = sys.argv[1]
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
RECORD = struct.Struct("<iddiidiiiiiiiiii80s300s200s")


def exit_status(program, when):
    """The status the program ends with, which it must do within 20 s."""
    try:
        return program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        fail("the program did not end " + when)


class Session:
    """A bus of its own and a work folder, on the display with a window manager that
    tests/support/display.sh runs the test on."""

    def __init__(self):
        self.work = tempfile.mkdtemp()
        self.children = []
        self.names = []  # bus names held, released when dropped
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.work, "config")
        os.environ["XDG_RUNTIME_DIR"] = os.path.join(self.work, "runtime")
        os.mkdir(os.environ["XDG_RUNTIME_DIR"], 0o700)
        os.environ.pop("QT_QPA_PLATFORMTHEME", None)
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        self.bus = dbus.SessionBus()

    def spawn(self, command, **options):
        child = subprocess.Popen(command, **options)
        self.children.append(child)
        return child

    def close(self):
        self.names.clear()
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                child.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def write_timer(path, title, log):
    """A stopped timer at one tick a second, logging to a log the user trusts."""
    record = RECORD.pack(100, 36.0, 0.0, 0, 0, 0.0, 0, 100, 100, 300, 200, 1, 1, 0, 0, 32, title.encode(),
                         log.encode(), b"Panel task")
    with open(path, "wb") as f:
        f.write(record)
    trusted = os.path.join(os.environ["XDG_CONFIG_HOME"], "kobaltix")
    os.makedirs(trusted, mode=0o700, exist_ok=True)
    with open(os.path.join(trusted, "trusted-logs"), "w") as f:
        f.write(log + "\n")
    os.chmod(os.path.join(trusted, "trusted-logs"), 0o600)


def running(path):
    with open(path, "rb") as f:
        return RECORD.unpack(f.read())[6] == 1


def log_events(path):
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        return [line.split(b"\t")[0].decode() for line in f.read().splitlines()]


def tip_seconds(tip):
    """The elapsed seconds in the tip's second line."""
    h, m, s = tip.split("\n")[1].split()[0].split(":")
    return int(h) * 3600 + int(m) * 60 + int(s)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def window_of(pid):
    return wait_for("the timer's window", lambda: xdotool("search", "--onlyvisible", "--pid", str(pid)))[0]


def program_windows():
    return xdotool("search", "--onlyvisible", "--class", "^kobaltix$")


def window_state(window):
    return subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], capture_output=True, text=True).stdout


def active_window():
    return xdotool("getactivewindow")[0]


class Item:
    """The item as the host reads it."""

    def __init__(self, bus, name, path):
        self.proxy = bus.get_object(name, path, introspect=False)
        self.name = name

    def get(self, prop):
        return self.proxy.Get(ITEM, prop, dbus_interface=dbus.PROPERTIES_IFACE)

    def tip(self):
        """The tip's text: title and description of the ToolTip structure."""
        _, _, title, text = self.get("ToolTip")
        return str(title) + "\n" + str(text)

    def picture(self):
        return bytes(max(self.get("IconPixmap"), key=lambda p: p[0])[2]) + str(self.get("IconName")).encode()

    def first_line(self):
        """The menu's first line: its label and whether it can be chosen."""
        return self.lines()[0]

    def lines(self):
        """The menu as a panel shows it: each line's label (a separator as "-") and
        whether it can be chosen."""
        menu = self.proxy.bus_name, str(self.get("Menu"))
        proxy = self.proxy._bus.get_object(menu[0], menu[1], introspect=False)
        proxy.AboutToShow(0, dbus_interface=MENU)
        _, layout = proxy.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
        lines = []
        for _, props, _ in layout[2]:
            label = "-" if props.get("type") == "separator" else str(props.get("label", ""))
            lines.append((label, bool(props.get("enabled", True))))
        return lines

    def choose(self, label):
        """Clicks the menu item with that label, as a panel's menu does."""
        menu = self.proxy.bus_name, str(self.get("Menu"))
        proxy = self.proxy._bus.get_object(menu[0], menu[1], introspect=False)
        proxy.AboutToShow(0, dbus_interface=MENU)
        _, layout = proxy.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
        labels = {}
        for child in layout[2]:
            child_id, props, _ = child
            labels[str(props.get("label", "")).replace("_", "")] = (child_id, props.get("enabled", True))
        if label not in labels:
            fail(f"the menu has no {label}: {sorted(labels)}")
        proxy.Event(labels[label][0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
        return sorted(labels)


def test_panel(session):
    watcher = Watcher(session.bus)
    session.names.append(dbus.service.BusName(WATCHER, session.bus))
    timer_file = os.path.join(session.work, "panel.KBX")
    log = os.path.join(session.work, "panel.log")
    write_timer(timer_file, "Panel job", log)
    program = session.spawn([PROGRAM, timer_file], stdout=subprocess.DEVNULL)
    window = window_of(program.pid)

    name, path = wait_for("the item to register", lambda: watcher.items and watcher.items[-1])
    owner = name if name.startswith(":") else session.bus.get_name_owner(name)
    pid = session.bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetConnectionUnixProcessID", "s", (owner,))
    if pid != program.pid:
        fail(f"the item is served by process {pid}, not the timer {program.pid}")
    item = Item(session.bus, name, path)

    # Stopped: the title and the figures, the stopped icon, Start offered.
    stopped_tip = wait_for("the stopped tip", lambda: "Panel job" in item.tip() and item.tip())
    if "00:00:00" not in stopped_tip or "$0.00" not in stopped_tip:
        fail("the stopped tip does not show the figures: " + repr(stopped_tip))
    stopped_picture = item.picture()
    # The panel and the menu's first line name the timer, so that several can be told apart.
    if item.get("Title") != "Panel job":
        fail(f"the item's title is {item.get('Title')!r}, not the timer's")
    if item.first_line() != ("Panel job", False):
        fail(f"the menu's first line is {item.first_line()}, not the timer's name")

    # Start from the menu: the same command as the toggle key, so the file and the log.
    labels = item.choose("Start")
    for wanted in ("Copy", "Show", "Exit"):
        if wanted not in labels:
            fail(f"the menu lacks {wanted}: {labels}")
    wait_for("the file to hold the start", lambda: running(timer_file))
    wait_for("the log's Start", lambda: log_events(log) == ["Start"])
    wait_for("the running icon", lambda: item.picture() != stopped_picture)
    # The tip follows the ticks: the elapsed time moves on, the total with it (a cent a
    # second at 36.00 an hour). A tick late on a busy machine may skip a second.
    first = wait_for("the tip to count", lambda: tip_seconds(item.tip()))
    later = wait_for("the tip to count on", lambda: tip_seconds(item.tip()) > first and item.tip())
    seconds = tip_seconds(later)
    if later != f"Panel job\n{seconds // 3600:02}:{seconds // 60 % 60:02}:{seconds % 60:02}  ${seconds / 100:.2f}":
        fail("the running tip does not show the title and the figures: " + repr(later))

    # Activate brings the minimized window back to the front.
    subprocess.run(["xdotool", "windowminimize", "--sync", window], check=True)
    wait_for("the window to be minimized", lambda: "_NET_WM_STATE_HIDDEN" in window_state(window))
    item.proxy.Activate(0, 0, dbus_interface=ITEM)
    wait_for("the window to be restored", lambda: "_NET_WM_STATE_HIDDEN" not in window_state(window))
    wait_for("the window to be in front", lambda: active_window() == window)

    # Stop from the menu.
    item.choose("Stop")
    wait_for("the file to hold the stop", lambda: not running(timer_file))
    wait_for("the log's Stop", lambda: log_events(log) == ["Start", "Stop"])
    wait_for("the stopped icon", lambda: item.picture() == stopped_picture)
    tip = item.tip()
    pump(1.5)
    if item.tip() != tip:
        fail("the tip changes while the timer is stopped")

    # Show from the menu, after another window took the front.
    subprocess.run(["xdotool", "windowminimize", "--sync", window], check=True)
    wait_for("the window to be minimized", lambda: "_NET_WM_STATE_HIDDEN" in window_state(window))
    item.choose("Show")
    wait_for("the window to be restored by Show", lambda: "_NET_WM_STATE_HIDDEN" not in window_state(window))

    # Exit from the menu: the program ends and its item leaves the bus.
    item.choose("Exit")
    status = exit_status(program, "after Exit from the menu")
    if status != 0:
        fail(f"exit status {status}")
    wait_for("the item to leave the bus", lambda: not session.bus.name_has_owner(name))
    print("panel: PASS")


def signature(value):
    """The D-Bus type of a value as it came off the bus."""
    simple = {dbus.String: "s", dbus.Int32: "i", dbus.UInt32: "u", dbus.Boolean: "b", dbus.ObjectPath: "o",
              dbus.Byte: "y"}
    for kind, code in simple.items():
        if isinstance(value, kind):
            return code
    if isinstance(value, dbus.Array):
        return "a" + value.signature
    if isinstance(value, dbus.Struct):
        return "(" + "".join(signature(v) for v in value) + ")"
    raise TypeError(repr(value))


ITEM_PROPERTIES = {"Category": "s", "Id": "s", "Title": "s", "Status": "s", "WindowId": "i", "IconName": "s",
                   "IconPixmap": "a(iiay)", "OverlayIconName": "s", "OverlayIconPixmap": "a(iiay)",
                   "AttentionIconName": "s", "AttentionIconPixmap": "a(iiay)", "AttentionMovieName": "s",
                   "ToolTip": "(sa(iiay)ss)", "ItemIsMenu": "b", "Menu": "o"}
ITEM_MEMBERS = {"ContextMenu", "Activate", "SecondaryActivate", "Scroll", "NewTitle", "NewIcon", "NewAttentionIcon",
                "NewOverlayIcon", "NewToolTip", "NewStatus"}
MENU_PROPERTIES = {"Version": "u", "TextDirection": "s", "Status": "s", "IconThemePath": "as"}
MENU_MEMBERS = {"GetLayout", "GetGroupProperties", "GetProperty", "Event", "EventGroup", "AboutToShow",
                "AboutToShowGroup", "ItemsPropertiesUpdated", "LayoutUpdated", "ItemActivationRequested"}


def introspected(proxy, interface):
    """The properties (name: type) and the other members an object's introspection
    declares for that interface."""
    xml = ElementTree.fromstring(str(proxy.Introspect(dbus_interface=dbus.INTROSPECTABLE_IFACE)))
    node = next((i for i in xml.iter("interface") if i.get("name") == interface), None)
    if node is None:
        fail(f"the introspection has no {interface}")
    properties = {p.get("name"): p.get("type") for p in node.iter("property")}
    return properties, {m.get("name") for m in node if m.tag in ("method", "signal")}


def test_host_reads(session):
    """What a panel host reads of the item, as panels read it. The host comes while the
    timer starts, and the item registers once. One GetAll gives every property with its
    type, as the introspection declares them; the menu's object too. Each NewToolTip
    comes after the tip changed, so the host's Get right after it reads the new text, and
    a running timer announces its tip at most once a tick."""
    timer_file = os.path.join(session.work, "reads.KBX")
    write_timer(timer_file, "Reads", os.path.join(session.work, "reads.log"))
    program = session.spawn([PROGRAM, timer_file], stdout=subprocess.DEVNULL)
    watcher = Watcher(session.bus)
    session.names.append(dbus.service.BusName(WATCHER, session.bus, allow_replacement=True))
    window_of(program.pid)
    name, path = wait_for("the item to register", lambda: watcher.items and watcher.items[-1])
    pump(1)
    if len(watcher.items) != 1:
        fail(f"the item registered {len(watcher.items)} times with one watcher")
    item = Item(session.bus, name, path)

    properties = item.proxy.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
    types = {str(k): signature(v) for k, v in properties.items()}
    if types != ITEM_PROPERTIES:
        fail(f"GetAll gives {types}, not {ITEM_PROPERTIES}")
    declared, members = introspected(item.proxy, ITEM)
    if declared != ITEM_PROPERTIES or not ITEM_MEMBERS <= members:
        fail(f"the item's introspection declares {declared} and {sorted(members)}")
    if (properties["Category"], properties["Status"], properties["Title"], properties["Menu"]) != (
            "ApplicationStatus", "Active", "Reads", "/MenuBar"):
        fail(f"the item's properties are {dict(properties)}")
    menu = session.bus.get_object(name, str(properties["Menu"]), introspect=False)
    menu_properties = menu.GetAll(MENU, dbus_interface=dbus.PROPERTIES_IFACE)
    if {str(k): signature(v) for k, v in menu_properties.items()} != MENU_PROPERTIES or menu_properties["Version"] != 3:
        fail(f"the menu's properties are {dict(menu_properties)}")
    declared, members = introspected(menu, MENU)
    if declared != MENU_PROPERTIES or not MENU_MEMBERS <= members:
        fail(f"the menu's introspection declares {declared} and {sorted(members)}")
    try:
        item.proxy.Get(ITEM, "NoSuchProperty", dbus_interface=dbus.PROPERTIES_IFACE)
        fail("an unknown property was answered")
    except dbus.DBusException as e:
        if "UnknownProperty" not in e.get_dbus_name():
            fail("an unknown property gets " + e.get_dbus_name())

    # The calls of the menu for several items at once, as other panels' menus make them;
    # 3 is Start, 99 no item.
    wanted = [(1, {"label": "Reads"}), (3, {"label": "_Start"})]
    got = menu.GetGroupProperties([1, 3, 99], ["label"], dbus_interface=MENU)
    if [(int(i), {str(k): str(v) for k, v in p.items()}) for i, p in got] != wanted:
        fail(f"GetGroupProperties gives {got}, not {wanted}")
    if bool(menu.GetProperty(1, "enabled", dbus_interface=MENU)):
        fail("the timer's name in the menu can be chosen")
    for call in (lambda: menu.GetProperty(99, "label", dbus_interface=MENU),
                 lambda: menu.GetProperty(3, "no-such", dbus_interface=MENU)):
        try:
            call()
            fail("GetProperty answered for no item or no property")
        except dbus.DBusException as e:
            if "InvalidArgs" not in e.get_dbus_name():
                fail("GetProperty of nothing gets " + e.get_dbus_name())
    updates, errors = menu.AboutToShowGroup([0, 3, 99], dbus_interface=MENU)
    if list(updates) != [] or list(errors) != [99]:
        fail(f"AboutToShowGroup gives {updates}, {errors}")

    reads = []  # the tip the host read at each NewToolTip
    session.bus.add_signal_receiver(lambda: reads.append(item.tip()), "NewToolTip", ITEM, name, path)
    # Start from a group of events: the unknown item is named back, Start acts.
    click = dbus.Struct((dbus.Int32(3), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0)), signature="isvu")
    nothing = dbus.Struct((dbus.Int32(99), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0)),
                          signature="isvu")
    unknown = menu.EventGroup(dbus.Array([click, nothing], signature="(isvu)"), dbus_interface=MENU)
    if list(unknown) != [99]:
        fail(f"EventGroup names {unknown} as unknown, not [99]")
    wait_for("the file to hold the start", lambda: running(timer_file))
    started = time.monotonic()
    pump(4)
    counted = time.monotonic() - started
    item.choose("Stop")
    wait_for("the file to hold the stop", lambda: not running(timer_file))
    pump(0.5)
    if len(reads) < 3:
        fail(f"the host read {len(reads)} tips over {counted:.1f} s of a running timer")
    if len(reads) > counted + 2:
        fail(f"{len(reads)} NewToolTip over {counted:.1f} s: more than one a tick")
    seconds = [tip_seconds(t) for t in reads]
    if any(b <= a for a, b in zip(seconds, seconds[1:])):
        fail(f"a Get after NewToolTip read a tip that had not changed: {reads}")
    if not all(t.startswith("Reads\n") for t in reads):
        fail(f"the tips read do not name the timer: {reads}")

    # A panel that takes the watcher's name from the one before it is told of the item.
    other = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    replacing = Watcher(other)
    session.names.append(dbus.service.BusName(WATCHER, other, replace_existing=True))
    wait_for("the item to register with the new watcher", lambda: replacing.items)
    if replacing.items[0][0] != name:
        fail(f"the new watcher got {replacing.items}, not the item {name}")
    program.terminate()
    status = exit_status(program, "at SIGTERM")
    if status != 0:
        fail(f"exit status {status} at SIGTERM")
    print("host reads: PASS")


def tray_icons(tray, program):
    """The program's windows embedded in the XEmbed tray's panel."""
    lines = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout.splitlines()
    panel = next((i for i, line in enumerate(lines) if '("panel" "trayer")' in line), None)
    if panel is None:
        return []
    depth = len(lines[panel]) - len(lines[panel].lstrip())
    below = []
    for line in lines[panel + 1:]:
        if line.strip() and len(line) - len(line.lstrip()) <= depth:
            break
        below.append(line.split()[0] if line.strip() else "")
    return [w for w in xdotool("search", "--pid", str(program.pid)) if hex(int(w)) in below]


def items_on_bus(session):
    return [n for n in session.bus.list_names() if n.startswith(ITEM)]


def test_late_panel(session):
    """The usual login: the timer starts with only an XEmbed tray, then the panel's
    watcher comes. The icon moves to the watcher and leaves the tray; when the watcher
    goes it is back in the tray, and a watcher that comes again has it again. One icon
    at a time, never two."""
    tray = session.spawn(["trayer", "--edge", "bottom", "--widthtype", "request"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    wait_for("the tray", lambda: xdotool("search", "--pid", str(tray.pid)))
    timer_file = os.path.join(session.work, "late.KBX")
    log = os.path.join(session.work, "late.log")
    write_timer(timer_file, "Late & panel", log)
    program = session.spawn([PROGRAM, timer_file], stdout=subprocess.DEVNULL)
    window_of(program.pid)
    wait_for("the icon in the tray", lambda: tray_icons(tray, program))
    if items_on_bus(session):
        fail("an item is on the bus with no watcher")

    watcher = Watcher(session.bus)
    for turn in ("first", "again"):
        watcher.items.clear()
        name = dbus.service.BusName(WATCHER, session.bus)
        item_name, path = wait_for(f"the item to register ({turn})", lambda: watcher.items and watcher.items[-1])
        item = Item(session.bus, item_name, path)
        wait_for(f"the icon to leave the tray ({turn})", lambda: not tray_icons(tray, program))
        if len(items_on_bus(session)) != 1:
            fail(f"not one item on the bus: {items_on_bus(session)}")
        if item.get("Title") != "Late & panel":
            fail(f"the item's title is {item.get('Title')!r}")
        lines = item.lines()
        wanted = [("Late & panel", False), ("-", True), ("_Start", True), ("_Copy", True), ("S_how", True),
                  ("-", True), ("E_xit", True)]
        if turn == "again":
            wanted[2] = ("S_top", True)
        if lines != wanted:
            fail(f"the menu is {lines}, not {wanted}")
        if turn == "first":
            # Start from the panel's menu: the same command as Alt+T, so the file and the log.
            item.choose("Start")
            wait_for("the file to hold the start", lambda: running(timer_file))
            wait_for("the log's Start", lambda: log_events(log) == ["Start"])
            wait_for("the menu to offer Stop", lambda: item.lines()[2] == ("S_top", True))
        # The watcher goes: the item leaves the bus, the icon is back in the tray.
        del name
        wait_for(f"the item to leave the bus ({turn})", lambda: not items_on_bus(session))
        wait_for(f"the icon back in the tray ({turn})", lambda: tray_icons(tray, program))

    # Ended as the session ends it, with its icon back in the tray.
    program.terminate()
    status = exit_status(program, "at SIGTERM")
    if status != 0:
        fail(f"exit status {status} at SIGTERM")
    print("late panel: PASS")


def test_no_host(session):
    """No watcher on the bus and no XEmbed tray: nothing is shown, the timer works."""
    timer_file = os.path.join(session.work, "nohost.KBX")
    log = os.path.join(session.work, "nohost.log")
    write_timer(timer_file, "No host", log)
    program = session.spawn([PROGRAM, timer_file], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = window_of(program.pid)
    pump(1)
    windows = xdotool("search", "--pid", str(program.pid))
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+t"], check=True)
    wait_for("the start by the key", lambda: running(timer_file) and log_events(log) == ["Start"])
    if any(n.startswith(ITEM) for n in session.bus.list_names()):
        fail("an item is on the bus with no host")
    if xdotool("search", "--pid", str(program.pid)) != windows:
        fail("the program made a window after its start")
    # Each key waits for what the one before it did: on a busy machine a key sent before
    # the File menu is up goes to the window instead.
    subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+t"], check=True)
    wait_for("the stop by the key", lambda: not running(timer_file))
    shown = set(program_windows())
    subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+f"], check=True)
    wait_for("the File menu", lambda: set(program_windows()) - shown)
    subprocess.run(["xdotool", "key", "x"], check=True)
    status = exit_status(program, "after File, Exit")
    errors = program.stderr.read().decode()
    if status != 0 or errors:
        fail(f"exit status {status}, errors {errors!r}")
    if running(timer_file) or log_events(log) != ["Start", "Stop"]:
        fail("the key's Stop did not reach the file and the log")
    print("no host: PASS")


def test_xembed(session):
    """No watcher, but an XEmbed tray: the icon is embedded in it, and the display going
    away while it is shown ends the program without a crash (the icon is not torn down
    after the toolkit)."""
    tray = session.spawn(["trayer", "--edge", "bottom", "--widthtype", "request"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    wait_for("the tray", lambda: xdotool("search", "--pid", str(tray.pid)))
    timer_file = os.path.join(session.work, "xembed.KBX")
    write_timer(timer_file, "XEmbed", os.path.join(session.work, "xembed.log"))
    program = session.spawn([PROGRAM, timer_file], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = window_of(program.pid)
    # The icon is a window of the program's own inside the tray's panel.
    def embedded():
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
        panel = tree.find('("panel" "trayer")')
        return panel >= 0 and [w for w in xdotool("search", "--pid", str(program.pid))
                               if w != window and hex(int(w)) + " " in tree[panel:]]

    icon = wait_for("the icon in the tray", embedded)[0]
    # With the tip shown, which the toolkit's tray icon owns.
    subprocess.run(["xdotool", "mousemove", "--window", icon, "5", "5"], check=True)
    pump(0.3)
    subprocess.run(["xdotool", "mousemove", "--window", icon, "6", "6"], check=True)
    pump(2)
    os.kill(int(os.environ["KBX_XVFB_PID"]), signal.SIGTERM)  # the display goes
    status = exit_status(program, "with its display")
    if status < 0:
        fail(f"the program ended by signal {-status}")
    print("xembed: PASS")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    which = sys.argv[2]
    session = Session()
    try:
        {"panel": test_panel, "late-panel": test_late_panel, "no-host": test_no_host,
         "xembed": test_xembed, "host-reads": test_host_reads}[which](session)
    finally:
        session.close()


main()
