#!/usr/bin/python3
"""The package's install for every user, met by a user who ran LibreOffice before: the
add-in appears in LibreOffice's folder of bundled extensions and Calc has KBX at its
next start, with no step; when the package takes it away, KBX is gone at the next start.
LibreOffice headless, with a folder of bundled extensions of the test's own.

usage: bundled_test.py EXTENSION_FOLDER
Exits 77 (skipped) when LibreOffice is missing."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

EXTENSION = sys.argv[1]
SOFFICE = shutil.which("soffice")
if not SOFFICE:
    print("SKIP: LibreOffice (soffice) is not installed")
    sys.exit(77)
try:
    import uno
except ImportError:
    print("SKIP: LibreOffice's Python bridge (python3-uno) is not installed")
    sys.exit(77)

work = tempfile.mkdtemp(prefix="kbx-calc-bundled-")
bundled = os.path.join(work, "extensions")
os.mkdir(bundled)
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def has_kbx():
    """Starts LibreOffice on the one profile, asks whether Calc has KBX, and ends it."""
    pipe = "kbx-calc-bundled-%d" % os.getpid()
    office = subprocess.Popen([SOFFICE, "--headless", "--norestore", "--nologo", "--nodefault",
                               "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.join(work, "profile")),
                               "-env:BUNDLED_EXTENSIONS=" + uno.systemPathToFileUrl(bundled),
                               "--accept=pipe,name=%s;urp;" % pipe], env=dict(os.environ, HOME=work),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 120  # a new profile makes soffice start twice
        while True:
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.5)
        wizard = context.ServiceManager.createInstanceWithContext("com.sun.star.sheet.FunctionDescriptions",
                                                                  context)
        found = wizard.hasByName("KBX")
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge goes with the office
        office.wait(60)
        return found
    finally:
        if office.poll() is None:
            office.kill()
            office.wait()


try:
    check(not has_kbx(), "a first start, before the package: no KBX")
    shutil.copytree(EXTENSION, os.path.join(bundled, "kobaltix-calc"), ignore=shutil.ignore_patterns("__pycache__"))
    check(has_kbx(), "the next start after the install has KBX")
    shutil.rmtree(os.path.join(bundled, "kobaltix-calc"))
    check(not has_kbx(), "the next start after the removal has no KBX")
finally:
    shutil.rmtree(work, ignore_errors=True)

print("%d failed" % len(failures) if failures else "PASS")
sys.exit(1 if failures else 0)
