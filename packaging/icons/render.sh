#!/bin/sh
# Renders the desktop icon sizes that the window's own artwork (app/resources) lacks, from the same
# SVG source (needs rsvg-convert from librsvg2-bin; only when the artwork changes, never at build time).
set -e
cd "$(dirname "$0")"
for side in 22 24 64 256; do
    rsvg-convert -w $side -h $side ../../app/resources/svg/lumora.svg -o lumora-$side.png
done
