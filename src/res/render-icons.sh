#!/bin/sh
# Renders the icon drawings at the sizes the desktop asks for: the program's icon and
# the running timer's. The PNGs are committed; run this after changing an SVG.
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" kbx.svg -o "icons/kbx-$size.png"
    rsvg-convert -w "$size" -h "$size" kbx-running.svg -o "icons/kbx-running-$size.png"
done
