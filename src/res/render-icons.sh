#!/bin/sh
# Renders the icon drawing at the sizes the desktop asks for. The PNGs are committed;
# run this after changing kbx.svg.
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" kbx.svg -o "icons/kbx-$size.png"
done
