#!/usr/bin/python3
"""What a screen reader gets of the timer, read from the desktop's accessibility bus as
one reads it: on a real X server with a window manager, a private session bus and the
accessibility bus it starts. The figures are static texts as the window shows them,
where it shows them, and follow the ticks, told at most once a second; the buttons and
the dialogs' fields have their names; the Add-In and Task dialogs open from the
keyboard; a message box says its text. With the desktop's colours dark ("dark"), the
window is drawn in them."""

import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

PROGRAM = sys.argv[1]
RECORD = struct.Struct("<iddiidiiiiiiiiii80s300s200s")
# A dark colour scheme as the desktop's settings hold it; the window's background and
# text are its view colours, as GetSysColor tells them.
DARK_SCHEME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "dark-scheme.kdeglobals")


def scheme_colour(name):
    scheme = configparser.ConfigParser()
    scheme.read(DARK_SCHEME)
    return tuple(int(v) for v in scheme["Colors:View"][name].split(","))


def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)


class Session:
    """A work folder, a session bus of its own and the accessibility bus on it."""

    def __init__(self, dark):
        self.work = tempfile.mkdtemp()
        self.children = []
        config = os.path.join(self.work, "config")
        os.makedirs(config)
        os.environ["XDG_CONFIG_HOME"] = config
        os.environ["XDG_RUNTIME_DIR"] = os.path.join(self.work, "runtime")
        os.mkdir(os.environ["XDG_RUNTIME_DIR"], 0o700)
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        for name in ("QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "XDG_CURRENT_DESKTOP", "KDE_SESSION_VERSION"):
            os.environ.pop(name, None)
        if dark:
            # The toolkit reads the colour scheme of such a desktop.
            os.environ["XDG_CURRENT_DESKTOP"] = "KDE"
            os.environ["KDE_SESSION_VERSION"] = "5"
            shutil.copy(DARK_SCHEME, os.path.join(config, "kdeglobals"))
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        # The accessibility bus is there before the program, as on a desktop.
        started = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                  "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                                 capture_output=True, text=True)
        if started.returncode != 0:
            print("SKIP: no accessibility bus (at-spi2-core): " + started.stderr.strip())
            self.close()
            sys.exit(0)

    def spawn(self, command, **options):
        child = subprocess.Popen(command, **options)
        self.children.append(child)
        return child

    def close(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                child.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def write_timer(path, title, task, frequency):
    """A stopped timer at 36.00 an hour: a cent every second."""
    with open(path, "wb") as f:
        f.write(RECORD.pack(frequency, 36.0, 0.0, 0, 0, 0.0, 0, 100, 100, 420, 320, 1, 0, 0, 0, 32,
                            title.encode(), b"", task.encode()))


pyatspi = None
pump = None
wait_for = None


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def descendants(node, role):
    found = []
    for child in children(node):
        if child is None:
            continue
        if child.getRole() == role:
            found.append(child)
        found += descendants(child, role)
    return found


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def window(app, role, name):
    for child in children(app):
        if child is not None and child.getRole() == role and child.name == name:
            return child
    return None


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def figure_lines(frame):
    """The static texts of the client area, in the order the reader gets them."""
    client = [c for c in children(frame) if c.getRole() == pyatspi.ROLE_FILLER][0]
    return [c for c in children(client) if c.getRole() == pyatspi.ROLE_LABEL]


def menu_choice(app, menu_key, item_key):
    """Opens a menu of the main window by its key and chooses an item by its own, once the
    menu is shown."""
    key("alt+" + menu_key)
    wait_for("the menu", lambda: [m for m in descendants(app, pyatspi.ROLE_POPUP_MENU)
                                  if m.getState().contains(pyatspi.STATE_SHOWING)], 10)
    key(item_key)


def dialog_fields(dialog):
    return [f.name for f in descendants(dialog, pyatspi.ROLE_TEXT)]


def closes(app, role, name):
    key("Escape")
    wait_for(f"'{name}' to close", lambda: window(app, role, name) is None, 10)


def start(session, title, task, frequency=100):
    path = os.path.join(session.work, "job.KBX")
    write_timer(path, title, task, frequency)
    program = session.spawn([PROGRAM, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = wait_for("the program on the accessibility bus", lambda: application(program.pid))
    frame = wait_for("the timer's window", lambda: window(app, pyatspi.ROLE_FRAME, title))
    wait_for("the figures", lambda: len(figure_lines(frame)) == 5)
    return program, app, frame


def test_reader(session):
    program, app, frame = start(session, "Acme", "Design review", frequency=10)
    lines = figure_lines(frame)
    if [l.name for l in lines] != ["00:00:00", "$0.00", "+$0.00", "$0.00", "Design review"]:
        fail("the figures read " + repr([l.name for l in lines]))
    # Each where the window shows it: inside the window, top to bottom.
    fx, fy, fw, fh = extents(frame)
    tops = []
    for line in lines:
        x, y, w, h = extents(line)
        if w <= 0 or h <= 0 or x < fx or y < fy or x + w > fx + fw or y + h > fy + fh:
            fail(f"'{line.name}' is at {(x, y, w, h)}, the window at {(fx, fy, fw, fh)}")
        tops.append(y)
    if tops != sorted(tops):
        fail(f"the lines are not in reading order: {tops}")
    buttons = sorted(b.name for b in descendants(frame, pyatspi.ROLE_PUSH_BUTTON))
    if buttons != ["Copy", "Start", "Stop"]:
        fail("the buttons are named " + repr(buttons))

    # Running at ten ticks a second, each figure is told at most once a second.
    told = {}

    def heard(event):
        if event.source is not None:
            told.setdefault(event.source.get_index_in_parent(), []).append(time.monotonic())

    pyatspi.Registry.registerEventListener(heard, "object:text-changed")
    subprocess.run(["xdotool", "windowactivate", "--sync",
                    subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                                   capture_output=True, text=True).stdout.split()[0]], check=False)
    key("alt+t")
    wait_for("the time to run", lambda: text_of(figure_lines(frame)[0]) >= "00:00:03", 15)
    told.clear()
    began = time.monotonic()
    pump(3.5)
    heard_for = time.monotonic() - began
    key("alt+t")
    lines = figure_lines(frame)
    time_text, cost_text = text_of(lines[0]), text_of(lines[1])
    if time_text == "00:00:00" or cost_text == "$0.00":
        fail(f"the figures did not follow the ticks: {time_text}, {cost_text}")
    if len(told.get(0, [])) < 2:
        fail(f"no text change was told while the time ran: {told}")
    for times in told.values():
        gaps = [b - a for a, b in zip(times, times[1:])]
        # One line's insert and delete come as a pair; pairs come a second apart.
        if len(times) > 2 * (int(heard_for) + 2) or any(0.05 < g < 0.9 for g in gaps):
            fail(f"a line was told more than once a second: {told}")
    pyatspi.Registry.deregisterEventListener(heard, "object:text-changed")

    # The Rate dialog's fields, named by their labels.
    menu_choice(app, "s", "r")
    rate = wait_for("the Rate dialog", lambda: window(app, pyatspi.ROLE_FRAME, "Edit"))
    if dialog_fields(rate) != ["Title", "Hourly Rate $", "Initial Value $"]:
        fail("the Rate dialog's fields are named " + repr(dialog_fields(rate)))
    closes(app, pyatspi.ROLE_FRAME, "Edit")

    # The Add-In dialog by its key and the Task dialog by the menu, with no mouse.
    key("ctrl+d")
    add_in = wait_for("the Add In dialog", lambda: window(app, pyatspi.ROLE_FRAME, "Add In"))
    if dialog_fields(add_in) != ["Add In"]:
        fail("the Add In field is named " + repr(dialog_fields(add_in)))
    checks = [c.name for c in descendants(add_in, pyatspi.ROLE_CHECK_BOX)]
    if checks != ["Replace Previous Amount"]:
        fail("the Add In check box is named " + repr(checks))
    # Checked from the reader, the box makes the label say "Replace": the field's name
    # follows its label.
    descendants(add_in, pyatspi.ROLE_CHECK_BOX)[0].queryAction().doAction(0)
    wait_for("the field to be named Replace", lambda: dialog_fields(add_in) == ["Replace"], 10)
    closes(app, pyatspi.ROLE_FRAME, "Add In")
    menu_choice(app, "s", "t")
    task = wait_for("the Task dialog", lambda: window(app, pyatspi.ROLE_FRAME, "Edit Task"))
    if dialog_fields(task) != ["Edit Task"]:
        fail("the task field is named " + repr(dialog_fields(task)))
    closes(app, pyatspi.ROLE_FRAME, "Edit Task")

    # A task written from the keyboard is read as the window then shows it; with no
    # task its line goes.
    for task, lines in (("Invoices", 5), ("", 4)):
        key("ctrl+t")
        wait_for("the Task dialog", lambda: window(app, pyatspi.ROLE_FRAME, "Edit Task"))
        key("Home", "shift+End", "BackSpace")
        if task:
            subprocess.run(["xdotool", "type", "--delay", "50", task], check=True)
        key("Return")
        wait_for(f"the task line to read {task!r}",
                 lambda: len(figure_lines(frame)) == lines and (not task or figure_lines(frame)[4].name == task), 10)

    # A message box is an alert named by its caption that says its text.
    menu_choice(app, "f", "r")
    box = wait_for("the Reset question", lambda: [a for a in descendants(app, pyatspi.ROLE_ALERT)] or
                   [a for a in children(app) if a is not None and a.getRole() == pyatspi.ROLE_ALERT])
    box = box[0]
    said = [box.description] + [l.name for l in descendants(box, pyatspi.ROLE_LABEL)]
    if not any("Reset Acme?" in s for s in said):
        fail(f"the Reset question says {said!r}, named {box.name!r}")
    key("Escape")
    wait_for("the question to close", lambda: not [a for a in children(app)
                                                   if a is not None and a.getRole() == pyatspi.ROLE_ALERT], 10)
    print("reader: PASS")


def screen():
    """The whole screen as rows of (r, g, b)."""
    ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    fields = ppm.split(maxsplit=4)
    width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
    return lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


def test_dark(session):
    if not shutil.which("import"):
        print("SKIP: no ImageMagick import to read the screen")
        return
    program, app, frame = start(session, "Night", "Late job")
    pump(1)
    background, text = scheme_colour("BackgroundNormal"), scheme_colour("ForegroundNormal")
    pixel = screen()
    lines = figure_lines(frame)
    x, y, w, h = extents(lines[0])
    fx, fy, fw, fh = extents(figure_lines(frame)[0].parent)
    # The client area's left edge, beside the time, is the background; the time's
    # strokes are the text colour.
    if pixel(fx + 3, y + h // 2) != background:
        fail(f"the background is {pixel(fx + 3, y + h // 2)}, not {background}")
    inked = {pixel(px, py) for px in range(x, x + w) for py in range(y, y + h)}
    if text not in inked:
        fail(f"the time is not drawn in {text}: {sorted(inked)[:8]}")
    print("dark: PASS")


def main():
    which = sys.argv[2]
    session = Session(dark=which == "dark")
    global pyatspi, pump, wait_for
    try:
        # Once the session's bus is there: the library finds the accessibility bus on it.
        import pyatspi
        from main_loop import pump, wait_for
    except ImportError as e:
        print(f"SKIP: python3-pyatspi is not installed ({e})")
        session.close()
        return
    try:
        {"reader": test_reader, "dark": test_dark}[which](session)
    finally:
        session.close()


main()
