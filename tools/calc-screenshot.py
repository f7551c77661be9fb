#!/usr/bin/python3
"""The README's picture of a Calc sheet following a running timer, from the real program
and the real add-in. Run on a display and a bus of its own:

  dbus-run-session -- tests/support/display.sh --window-manager \\
      /usr/bin/python3 tools/calc-screenshot.py [BUILD_DIR] [OUT_DIR]

Needs LibreOffice Calc, python3-uno, python3-jeepney, xdotool and imagemagick."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build/normal"))
out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(top, "docs/images"))
work = tempfile.mkdtemp(prefix="kbx-calc-shot-")
processes = []

PROFILE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.0</value></prop></item>
</oor:items>
"""


def wait_for(condition, seconds=60):
    deadline = time.monotonic() + seconds
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise RuntimeError("gave up waiting")
        time.sleep(0.2)
    return result


def window(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True, text=True)
    return found.stdout.split()[:1]


def props(**values):
    result = []
    for name, value in values.items():
        prop = PropertyValue()
        prop.Name, prop.Value = name, value
        result.append(prop)
    return tuple(result)


try:
    # A running timer: 2 h 14 min in, at 85.00 an hour, 40.00 added in.
    os.mkdir(os.path.join(work, "jobs"))
    timer = os.path.join(work, "jobs/acme.kbx")
    record = struct.pack("<iddiidi9i80s300s200s", 100, 85.0, 0.0, int(time.time()), 8040, 40.0, 1, 860, 60, 300,
                         200, 1, 0, 0, 0, 0, b"Acme redesign", b"", b"")
    with open(timer, "wb") as f:
        f.write(record)
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work)
    processes.append(subprocess.Popen([os.path.join(build, "src/app/kobaltix"), timer], env=env))
    wait_for(lambda: window("^Acme redesign$"))

    # The add-in as the package installs it, and a profile past its first-run questions.
    root = os.path.join(work, "root")
    subprocess.run(["cmake", "--install", build, "--component", "calc-addin", "--prefix", "/usr"],
                   env=dict(os.environ, DESTDIR=root), stdout=subprocess.DEVNULL, check=True)
    bundled = os.path.join(root, "usr/lib/libreoffice/share/extensions")
    os.makedirs(os.path.join(work, "profile/user"))
    with open(os.path.join(work, "profile/user/registrymodifications.xcu"), "w") as f:
        f.write(PROFILE)
    pipe = "kbx-calc-shot-%d" % os.getpid()
    processes.append(subprocess.Popen(
        ["soffice", "--norestore", "--nologo", "--nodefault",
         "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.join(work, "profile")),
         "-env:BUNDLED_EXTENSIONS=" + uno.systemPathToFileUrl(bundled), "--accept=pipe,name=%s;urp;" % pipe],
        env=dict(env, SAL_USE_VCLPLUGIN="gen")))
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)

    def connect():
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            return None

    context = wait_for(connect, 120)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, ())
    sheet = doc.Sheets.getByIndex(0)
    formats = doc.getNumberFormats()
    locale = uno.createUnoStruct("com.sun.star.lang.Locale", "en", "US", "")

    def format_of(code):
        key = formats.queryKey(code, locale, False)
        return key if key != -1 else formats.addNew(code, locale)

    rows = [("Job", None, None), ("Time", "Time", "[HH]:MM:SS"), ("Cost", "Cost", "$#,##0.00"),
            ("Add-in", "AddIn", "$#,##0.00"), ("Total", "Total", "$#,##0.00"), ("", None, None),
            ("Budget", None, "$#,##0.00"), ("Left", None, "$#,##0.00")]
    for row, (label, item, code) in enumerate(rows):
        sheet.getCellByPosition(0, row).setString(label)
        cell = sheet.getCellByPosition(1, row)
        if item:
            cell.setFormula('=KBX("~/jobs/acme.kbx";"%s")' % item)  # the home folder is work
        if code:
            cell.setPropertyValue("NumberFormat", format_of(code))
    sheet.getCellByPosition(1, 0).setString("Acme redesign")
    sheet.getCellByPosition(1, 6).setValue(500)
    sheet.getCellByPosition(1, 7).setFormula("=B7-B5")
    for row in (0, 4, 7):
        sheet.getCellByPosition(0, row).setPropertyValue("CharWeight", 150.0)
    sheet.getColumns().getByIndex(0).setPropertyValue("Width", 2600)
    sheet.getColumns().getByIndex(1).setPropertyValue("Width", 4200)
    doc.getCurrentController().select(sheet.getCellByPosition(1, 4))

    # Calc on the left, the timer beside it.
    frame = doc.getCurrentController().getFrame().getContainerWindow()
    frame.IsMaximized = False
    frame.setPosSize(0, 24, 660, 520, 15)  # below its title bar
    main = window("^Acme redesign$")[0]
    subprocess.run(["xdotool", "windowmove", main, "680", "40", "windowactivate", main], check=True)
    time.sleep(4)  # a few ticks
    os.makedirs(out, exist_ok=True)
    shot = os.path.join(work, "screen.png")
    subprocess.run(["import", "-window", "root", shot], check=True)
    subprocess.run(["convert", shot, "-crop", "1024x548+0+0", "+repage", os.path.join(out, "calc-sheet.png")],
                   check=True)

    # The timer's Copy, then Calc's Edit menu offers the link.
    subprocess.run(["xdotool", "windowactivate", "--sync", main, "key", "ctrl+c"], check=True)
    time.sleep(3)  # Calc's X clipboard keeps the list of formats it read for two seconds
    subprocess.run(["xdotool", "windowactivate", "--sync", window("LibreOffice Calc")[0], "key", "alt+e"], check=True)
    time.sleep(2)
    subprocess.run(["import", "-window", "root", shot], check=True)
    subprocess.run(["convert", shot, "-crop", "660x420+0+0", "+repage",
                    os.path.join(out, "calc-paste-timer-link.png")], check=True)
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    doc.setModified(False)
    desktop.terminate()
finally:
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            process.wait(30)
    shutil.rmtree(work, ignore_errors=True)
