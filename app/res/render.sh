#!/bin/sh
# Regenerate every raster image in this folder from its SVG source.
#
#   flower.svg  -> flower-{16,32,48,64,128,256}.png and flower.ico
#   warning.svg -> warning-{32,64}.png and warning.ico
#
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and icotool
# (icoutils).  Run from anywhere; the outputs are written next to this script.
set -eu
cd "$(dirname "$0")"

for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" flower.svg -o "flower-$size.png"
done
for size in 32 64; do
    rsvg-convert -w "$size" -h "$size" warning.svg -o "warning-$size.png"
done

# Windows icon: 16, 32, 48 and 64 px as 32-bit (alpha) images, 256 px as a
# PNG (as Windows keeps its large icons), plus a classic 8-bit palettized 32x32
# image whose transparency is a 1-bit AND mask.
# The palettized source gets at most 255 colours and on/off alpha;
# icotool -b 8 then stores it as an 8 bpp BMP entry with a mask.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert flower-32.png -channel A -threshold 50% +channel \
        -colors 255 "PNG8:$tmp/flower-32-8.png"
icotool -c -o flower.ico \
        -b 32 flower-16.png flower-32.png flower-48.png flower-64.png \
        -r flower-256.png \
        -b 8 "$tmp/flower-32-8.png"

# The warning sign's icon: 32 and 64 px as 32-bit images, and the classic 8-bit 32x32 one.
convert warning-32.png -channel A -threshold 50% +channel \
        -colors 255 "PNG8:$tmp/warning-32-8.png"
icotool -c -o warning.ico \
        -b 32 warning-32.png warning-64.png \
        -b 8 "$tmp/warning-32-8.png"
