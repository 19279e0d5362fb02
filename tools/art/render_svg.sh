#!/bin/sh
# render_svg.sh SVG PNG [WIDTH HEIGHT]: one picture for the atlas. rsvg-convert renders at
# the size the SVG declares unless a size is given. A picture that does not render leaves
# an empty PNG, which the packer reports and leaves out, so one broken file does not stop
# the build (the game draws its placeholder for it).
svg="$1"; png="$2"
mkdir -p "$(dirname "$png")"
if [ -n "$3" ] && [ -n "$4" ]; then
  size="-w $3 -h $4"
else
  size=""
fi
# shellcheck disable=SC2086
if ! rsvg-convert $size -o "$png.tmp" "$svg"; then
  echo "art: $svg does not render" >&2
  rm -f "$png.tmp"
  : > "$png"
  exit 0
fi
mv "$png.tmp" "$png"
