#!/usr/bin/python3
"""The Calc add-in in a real LibreOffice, on a real X server (the clipboard is X's) and
the private session bus the test is run on, against running copies of the program.
Cells are read back through UNO as a repaint reads them: no recalculation is asked.

The add-in is installed from the build as the Debian package installs it for every
user: into LibreOffice's folder of bundled extensions (here one of the test's own).

usage: calc_addin_test.py KOBALTIX CMAKE BUILD EXTENSIONS_FOLDER
Exits 77 (skipped) when LibreOffice or what the add-in needs is missing."""
import importlib.util
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

KOBALTIX, CMAKE, BUILD, EXTENSIONS = sys.argv[1:5]
SKIP = 77


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


SOFFICE = shutil.which("soffice")
if not SOFFICE:
    skip("LibreOffice (soffice) is not installed")
try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError:
    skip("LibreOffice's Python bridge (python3-uno) is not installed")
if importlib.util.find_spec("jeepney") is None:
    skip("python3-jeepney, which the add-in talks to the bus with, is not installed")
for tool in ("xdotool", "xclip", "dbus-monitor"):
    if not shutil.which(tool):
        skip(tool + " is not installed")

import unohelper  # noqa: E402
from com.sun.star.frame import XStatusListener  # noqa: E402

NA = 32767  # Calc's error number of #N/A
ADD_IN = 11  # the number of the Function Wizard's category Add-In
work = tempfile.mkdtemp(prefix="kbx-calc-")
failures = []
processes = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def wait_for(condition, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        result = condition()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(0.1)


def timer_file(name, task, elapsed=0, rate=0.0, add_in=0.0, running=False, copy=0):
    path = os.path.join(work, name)
    record = struct.pack("<iddiidi9i80s300s200s", 100, rate, 0.0, int(time.time()) if running else 0, elapsed,
                         add_in, 1 if running else 0, 100, 100, 300, 200, 1, 0, 0, 0, copy, task.encode(), b"", b"")
    with open(path, "wb") as f:
        f.write(record)
    return path


def bus_names():
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                         capture_output=True, text=True, timeout=10).stdout
    return [line.split('"')[1] for line in out.splitlines() if '"' in line]


def owner_of(name):
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.GetNameOwner", "string:" + name],
                         capture_output=True, text=True, timeout=10).stdout
    return out.split('"')[1]


class Timer:
    """A running copy of the program on a timer file, its window and bus name."""

    def __init__(self, path, task):
        env = dict(os.environ, XDG_CONFIG_HOME=work, HOME=work)
        self.process = subprocess.Popen([KOBALTIX, path], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        processes.append(self.process)
        self.name = "org.kobaltix.DDE.KBX.instance%d" % self.process.pid
        if not wait_for(lambda: self.name in bus_names()):
            raise RuntimeError("the timer on %s did not come onto the bus" % path)
        self.window = wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % task],
            capture_output=True, text=True).stdout.split()[:1])[0]

    def keys(self, *keys):
        try:
            subprocess.run(["xdotool", "windowactivate", "--sync", self.window], timeout=10)
        except subprocess.TimeoutExpired:
            pass  # focus is enough for the keys
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=True, timeout=10)
        for key in keys:
            subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True, timeout=10)

    def end(self):
        self.process.terminate()
        try:
            self.process.wait(15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class State(unohelper.Base, XStatusListener):
    """What Calc's Edit menu hears of a command: enabled or greyed."""

    def __init__(self):
        self.enabled = None

    def statusChanged(self, event):
        self.enabled = event.IsEnabled

    def disposing(self, source):
        pass


def start_office():
    root = os.path.join(work, "root")
    subprocess.run([CMAKE, "--install", BUILD, "--component", "calc-addin", "--prefix", "/usr"],
                   env=dict(os.environ, DESTDIR=root), stdout=subprocess.DEVNULL, check=True)
    bundled = os.path.join(root, os.path.join("/usr", EXTENSIONS).lstrip("/"))
    installed = sorted(os.listdir(os.path.join(bundled, "kobaltix-calc")))
    check(installed == ["Accelerators.xcu", "Addons.xcu", "CalcAddIns.xcu", "META-INF", "ProtocolHandler.xcu",
                        "XFunctions.rdb", "description-en.txt", "description.xml", "kobaltix.png", "kobaltix_calc.py",
                        "pythonpath"],
          "the extension installed: %r" % installed)
    pipe = "kbx-calc-%d" % os.getpid()
    env = dict(os.environ, HOME=work, SAL_USE_VCLPLUGIN="gen")
    office = subprocess.Popen([SOFFICE, "--invisible", "--norestore", "--nologo", "--nodefault",
                               "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.join(work, "profile")),
                               "-env:BUNDLED_EXTENSIONS=" + uno.systemPathToFileUrl(bundled),
                               "--accept=pipe,name=%s;urp;" % pipe], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(office)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + 120  # a new profile makes soffice start twice
    while True:
        try:
            return office, resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if time.monotonic() > deadline or office.poll() is not None and time.monotonic() > deadline - 60:
                raise
            time.sleep(0.5)


def hidden(**more):
    props = []
    for name, value in dict(Hidden=True, **more).items():
        prop = PropertyValue()
        prop.Name, prop.Value = name, value
        props.append(prop)
    return tuple(props)


def value(cell):
    """A number, or None for an error (error number in .error)."""
    return None if cell.getError() else cell.getValue()


def changes(cell, seconds):
    first = value(cell)
    return wait_for(lambda: value(cell) is not None and value(cell) != first, seconds)


def steady(cell, seconds):
    first = value(cell)
    time.sleep(seconds)
    return first is not None and value(cell) == first


def advise_starts(monitor_log, owner):
    """The links the timer of that unique name was asked for, by item."""
    counts = {}
    lines = open(monitor_log, encoding="utf-8", errors="replace").read().splitlines()
    for index, line in enumerate(lines):
        if "member=AdviseStart" in line and "destination=" + owner + " " in line + " ":
            item = lines[index + 2].strip().split('"')[1]
            counts[item] = counts.get(item, 0) + 1
    return counts


try:
    acme_path = timer_file("acme.kbx", "Acme job", elapsed=3600, rate=60.0, add_in=2.5, running=True)
    other_path = timer_file("other.kbx", "Other job", elapsed=3725, add_in=7.0, copy=4)  # Copy gives Time
    office, context = start_office()
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, hidden())
    doc.Sheets.insertNewByName("Second", 1)
    first, second = doc.Sheets.getByIndex(0), doc.Sheets.getByIndex(1)
    formulas = {
        (first, "A1"): '=KBX("%s";"Total")' % acme_path,
        (first, "A2"): '=KBX("%s";"Time")' % acme_path.upper(),
        (first, "A3"): '=KBX("%s";"cost")' % acme_path,
        (first, "A4"): '=KBX("%s";"AddIn")' % os.path.splitext(acme_path)[0],  # .KBX is added
        (first, "A5"): '=A1*2',
        (second, "A1"): '=KBX("%s";"Total")' % acme_path,
        (second, "A2"): '=KBX("%s";"Total")' % other_path,
        (second, "A3"): '=KBX("%s";"Hours")' % acme_path,
        (second, "A4"): '=KBX("%s"&CHAR(27)&"x";"Total")' % work,
    }
    for (sheet, name), text in formulas.items():
        sheet.getCellRangeByName(name).setFormula(text)
    cell = lambda sheet, name: sheet.getCellRangeByName(name)  # noqa: E731
    total, time_cell, cost, add_in = (cell(first, n) for n in ("A1", "A2", "A3", "A4"))

    # The Function Wizard's entry: Calc lists every add-in function under Add-In.
    wizard = context.ServiceManager.createInstanceWithContext("com.sun.star.sheet.FunctionDescriptions", context)
    entry = {p.Name: p.Value for p in wizard.getByName("KBX")}
    arguments = [(a.Name, a.Description) for a in entry["Arguments"]]
    check(entry["Category"] == ADD_IN and "#N/A" in entry["Description"], "the wizard lists KBX under Add-In: %r"
          % ((entry["Category"], entry["Description"]),))
    check([name for name, _ in arguments] == ["File", "Item"] and all(text for _, text in arguments)
          and "Err:502" in arguments[1][1], "the wizard describes both arguments: %r" % arguments)
    check(total.getPropertyValue("FormulaLocal").startswith("=KBX("), "the function's English name is KBX: %r"
          % total.getPropertyValue("FormulaLocal"))

    # Ctrl+Alt+Shift+T, in Calc alone.
    key = uno.createUnoStruct("com.sun.star.awt.KeyEvent")
    key.KeyCode = uno.getConstantByName("com.sun.star.awt.Key.T")
    key.Modifiers = sum(uno.getConstantByName("com.sun.star.awt.KeyModifier." + m) for m in ("SHIFT", "MOD1", "MOD2"))
    ui = context.ServiceManager.createInstanceWithContext("com.sun.star.ui.ModuleUIConfigurationManagerSupplier",
                                                          context)
    shortcuts = ui.getUIConfigurationManager("com.sun.star.sheet.SpreadsheetDocument").getShortCutManager()
    check(shortcuts.getCommandByKeyEvent(key) == "org.kobaltix.calc:PasteTimerLink",
          "Ctrl+Alt+Shift+T is Paste Timer Link")

    check(total.getError() == NA and cell(second, "A2").getError() == NA,
          "with no timer running the cells show #N/A: %r" % total.getString())
    check(cell(second, "A3").getError() == 502, "an item no timer serves gives Err:502: %r"
          % cell(second, "A3").getString())
    check(cell(second, "A4").getError() == 502, "a file name no timer can have gives Err:502: %r"
          % cell(second, "A4").getString())

    # Two timers start after the cells were made: the cells connect by themselves, each
    # to its own timer whichever the bus lists first.
    other = Timer(other_path, "Other job")
    acme = Timer(acme_path, "Acme job")
    check(wait_for(lambda: value(total) is not None), "the cells connect when the timer starts")
    check(wait_for(lambda: value(cell(second, "A2")) == 7.0), "the other timer's total on the second sheet: %r"
          % cell(second, "A2").getString())
    check(wait_for(lambda: value(add_in) == 2.5), "AddIn, the file named without .KBX: %r" % add_in.getString())
    check(changes(time_cell, 5), "Time changes while the timer runs")
    check(time_cell.getValue() * 86400 >= 3600, "Time is a fraction of a day: %r" % time_cell.getValue())
    check(changes(cost, 5), "Cost changes while the timer runs")
    check(value(cell(second, "A1")) is not None and abs(cell(second, "A1").getValue() - total.getValue()) < 0.02,
          "the second sheet follows the same timer")
    check(abs(value(cell(first, "A5")) - 2 * total.getValue()) < 0.05, "a formula on a KBX cell follows it")

    # Stop freezes the figures.
    acme.keys("alt+t")
    time.sleep(1.5)
    check(steady(time_cell, 2.5) and steady(total, 0.1), "Stop freezes the cells at their last value")
    frozen = total.getValue()

    # Paste Timer Link: greyed for plain text, the formula after the timer's Copy.
    frame = doc.getCurrentController().getFrame()
    url = uno.createUnoStruct("com.sun.star.util.URL")
    url.Complete = "org.kobaltix.calc:PasteTimerLink"
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"plain text", check=True)
    state = State()
    dispatch = frame.queryDispatch(url, "_self", 0)
    check(dispatch is not None, "Calc finds the Paste Timer Link command")
    dispatch.addStatusListener(state, url)
    check(state.enabled is False, "Paste Timer Link is greyed with no timer link on the clipboard")
    acme.keys("ctrl+c")
    time.sleep(3)  # Calc's X clipboard keeps the list of formats it read for two seconds
    dispatch.removeStatusListener(state, url)
    dispatch.addStatusListener(state, url)
    check(state.enabled is True, "Paste Timer Link is offered after the timer's Copy")
    doc.getCurrentController().select(cell(first, "C1"))
    helper = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", context)
    helper.executeDispatch(frame, url.Complete, "", 0, ())
    pasted = cell(first, "C1")
    check("KBX(" in pasted.getFormula() and acme_path.upper() in pasted.getFormula() and '"Total"' in
          pasted.getFormula(), "the pasted link is the formula: %r" % pasted.getFormula())
    check(wait_for(lambda: value(pasted) == frozen), "the pasted cell shows the timer's total: %r"
          % pasted.getString())
    other.keys("ctrl+c")
    time.sleep(3)
    doc.getCurrentController().select(cell(first, "C2"))
    helper.executeDispatch(frame, url.Complete, "", 0, ())
    check(wait_for(lambda: cell(first, "C2").getString() == "01:02:05"),
          "a pasted Time shows as the timer shows it: %r" % cell(first, "C2").getString())

    # Saved and reopened: the cells reconnect.
    saved = uno.systemPathToFileUrl(os.path.join(work, "sheet.ods"))
    doc.storeToURL(saved, hidden(FilterName="calc8"))
    doc.close(True)
    doc = desktop.loadComponentFromURL(saved, "_blank", 0, hidden())
    first = doc.Sheets.getByIndex(0)
    total, time_cell = cell(first, "A1"), cell(first, "A2")
    acme.keys("alt+t")  # running again
    check(changes(time_cell, 8), "the reopened sheet follows the timer")
    check(changes(cell(first, "C1"), 8), "so does the pasted link")

    # The timer exits: #N/A; started again: the figures again.
    acme.end()
    check(wait_for(lambda: total.getError() == NA, 10), "the cells show #N/A once the timer has exited: %r"
          % total.getString())
    acme = Timer(acme_path, "Acme job")
    check(wait_for(lambda: value(total) is not None, 15), "a new start of the timer reconnects the cells")

    # A thousand cells on one timer hold one link for each item.
    bulk_path = timer_file("bulk.kbx", "Bulk job", rate=36.0, running=True)
    monitor_log = os.path.join(work, "monitor.log")
    monitor = subprocess.Popen(["dbus-monitor", "--session", "type='method_call',interface='org.kobaltix.DDE'"],
                               stdout=open(monitor_log, "w"), stderr=subprocess.DEVNULL)
    processes.append(monitor)
    bulk = Timer(bulk_path, "Bulk job")
    sheet = doc.Sheets.getByIndex(1)
    for row in range(500):
        for column, item in enumerate(("Total", "Time")):
            sheet.getCellByPosition(4 + column, row).setFormula('=KBX("%s";"%s")' % (bulk_path, item))
    # A hidden sheet is not painted: reading a cell of each column does what a repaint does.
    check(changes(sheet.getCellByPosition(4, 499), 8) and changes(sheet.getCellByPosition(5, 499), 8),
          "the thousandth cell follows the timer")
    time.sleep(1)
    counts = advise_starts(monitor_log, owner_of(bulk.name))
    check(counts == {"Total": 1, "Time": 1}, "a thousand cells cost one link per item: %r" % counts)

    doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass  # the bridge goes with the office
    office.wait(60)
finally:
    for process in reversed(processes):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(15)
            except subprocess.TimeoutExpired:
                process.kill()
    if not os.environ.get("KEEP_WORK"):
        shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("PASS")
