#!/usr/bin/python3
"""The Frequency field's frame, whole on all four sides, with the focus and without it,
at the font densities users set (QT_FONT_DPI 96, 144, 170 and 192): on a real X server
with a window manager, read off the dialog's pixels."""

import os
import struct
import subprocess
import sys
import tempfile
import time

PROGRAM = sys.argv[1]
RECORD = struct.Struct("<iddiidiiiiiiiiii80s300s200s")
# The template: a dialog of 136 by 84 units, its field at 55,46 and 25 by 12 units;
# the texts above it end at 42, the buttons below start at 64.
DIALOG_UNITS = (136, 84)
AROUND_FIELD = (30, 43, 105, 62)


def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def await_window(name, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = xdotool("search", "--onlyvisible", "--name", f"^{name}$")
        if found:
            return found[0]
        time.sleep(0.1)
    fail(f"no window {name!r}")


def shot(window):
    """The window's pixels as a function of (x, y), with its width and height."""
    ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True,
                         check=True).stdout
    fields = ppm.split(maxsplit=4)
    width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
    return (lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])), width, height


def highlighted(rgb):
    r, g, b = rgb
    return b >= 150 and b >= r + 80


def frame_of(pixel, width, height):
    """The field's frame drawn in the highlight colour: left, top, right, bottom, taken
    from its side lines."""
    ux, uy = width / DIALOG_UNITS[0], height / DIALOG_UNITS[1]
    x0, y0, x1, y1 = (round(AROUND_FIELD[0] * ux), round(AROUND_FIELD[1] * uy), round(AROUND_FIELD[2] * ux),
                      round(AROUND_FIELD[3] * uy))
    columns = [x for x in range(x0, x1) if sum(highlighted(pixel(x, y)) for y in range(y0, y1)) > 4 * uy]
    if not columns:
        fail("the field shows no focus frame")
    left, right = columns[0], columns[-1]
    rows = [y for y in range(y0, y1) if highlighted(pixel(left, y))]
    return left, rows[0], right, rows[-1]


def covered(pixel, test, y, left, right):
    """The share of the row's pixels between the side lines that the test accepts."""
    return sum(test(pixel(x, y)) for x in range(left, right + 1)) / (right - left + 1)


def check(dpi, work):
    path = os.path.join(work, f"dpi{dpi}.KBX")
    with open(path, "wb") as f:
        f.write(RECORD.pack(100, 0, 0, 0, 0, 0, 0, 100, 120, 400, 300, 1, 0, 0, 0, 0, f"Dense {dpi}".encode(), b"",
                            b""))
    env = dict(os.environ, QT_FONT_DPI=str(dpi))
    program = subprocess.Popen([PROGRAM, path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = await_window(f"Dense {dpi}")
        time.sleep(0.5)
        xdotool("windowactivate", "--sync", window)
        xdotool("key", "--clearmodifiers", "alt+s")
        time.sleep(0.5)
        xdotool("key", "f")
        dialog = await_window("Kobaltix Settings")
        time.sleep(0.8)
        shots = os.environ.get("KBX_E2E_SHOTS")
        if shots:
            subprocess.run(["import", "-window", dialog, os.path.join(shots, f"frequency-{dpi}.png")])

        # The field has the focus as the dialog opens: its frame is in the highlight colour.
        pixel, width, height = shot(dialog)
        left, top, right, bottom = frame_of(pixel, width, height)
        if right - left < width // 10 or bottom - top < height // 12:
            fail(f"at {dpi} dpi the focus frame is {right - left}x{bottom - top} pixels: not the field's")
        for side, y in (("top", top), ("bottom", bottom)):
            share = covered(pixel, highlighted, y, left, right)
            if share < 0.9:
                fail(f"at {dpi} dpi the focused field's {side} border covers {share:.0%} of its width "
                     f"(row {y} of the frame {left},{top} to {right},{bottom} in {width}x{height})")

        # Without the focus the same frame is in the desktop's dark shade.
        xdotool("key", "Tab")
        time.sleep(0.5)
        pixel, _, _ = shot(dialog)
        background = pixel(2, 2)
        for side, y in (("top", top), ("bottom", bottom)):
            share = covered(pixel, lambda rgb: sum(abs(a - b) for a, b in zip(rgb, background)) > 60, y, left, right)
            if share < 0.9:
                fail(f"at {dpi} dpi the field's {side} border without the focus covers {share:.0%} (row {y})")
        xdotool("key", "Escape")
    finally:
        program.terminate()
        program.wait(10)
    print(f"{dpi} dpi: the field's frame is whole")


def main():
    for tool in ("import", "xdotool"):
        if subprocess.run(["which", tool], capture_output=True).returncode != 0:
            print(f"SKIP: no {tool}")
            return
    with tempfile.TemporaryDirectory() as work:
        for dpi in (96, 144, 170, 192):
            check(dpi, work)
    print("PASS")


if __name__ == "__main__":
    main()
