#!/bin/sh
# Regenerates the reference pictures of the GIF decoder tests with ImageMagick (Debian package
# "imagemagick"), an independent decoder. For every fixture NAME.gif here, and for the program's
# animations resources/stream0.gif .. stream4.gif when present, it writes:
#   NAME.ffffff.rgb  every frame coalesced over white, 8-bit RGB, the frames one after another
#   NAME.204080.rgb  the same over 0x204080, a colour that no fixture uses, so that "background
#                    shows through" cannot be mistaken for a white or a palette pixel
#   NAME.frames      one line per frame: logical screen width, height, delay in hundredths of a second
# ImageMagick's coalescing leaves transparent what is uncovered or disposed to the background, and
# "-alpha remove" puts that over the chosen colour: the decoder under test, given that colour as its
# background, must produce the same pixels.
#
# The hand-built fixtures come from make_fixtures.py (python3); run it first when it changes.
# Usage: tests/unit/data/gif/make_references.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
resources="$here/../../../../resources"

reference() {  # reference SOURCE.gif NAME
  for bg in ffffff 204080; do
    convert "$1" -coalesce -background "#$bg" -alpha remove -alpha off -depth 8 "rgb:$here/$2.$bg.rgb"
  done
  identify -format "%W %H %T\n" "$1" >"$here/$2.frames"
}

for gif in "$here"/*.gif; do
  reference "$gif" "$(basename "$gif" .gif)"
done
for n in 0 1 2 3 4; do
  if [ -f "$resources/stream$n.gif" ]; then
    reference "$resources/stream$n.gif" "stream$n"
  fi
done
