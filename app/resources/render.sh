#!/bin/sh
# Renders the artwork's SVG sources into the PNG files the program embeds (needs rsvg-convert from
# librsvg2-bin; only when the artwork changes, never at build time).
set -e
cd "$(dirname "$0")"
for name in enhance-colors sharpen resize watermark create-copy replace; do
    for side in 16 32; do rsvg-convert -w $side -h $side svg/$name.svg -o $name-$side.png; done
done
for side in 16 32 48 128; do rsvg-convert -w $side -h $side svg/lumora.svg -o lumora-$side.png; done
for name in previous next; do rsvg-convert -w 16 -h 16 svg/$name.svg -o $name-16.png; done
