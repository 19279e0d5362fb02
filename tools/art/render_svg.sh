#!/bin/sh
# render_svg.sh SVG PNG [WIDTH HEIGHT]: one picture for the atlas. rsvg-convert renders at
# the size the SVG declares unless a size is given; data-scale="0.5" on the <svg> element
# renders it smaller (the packer lowers its pixels per unit to match, so it keeps its size
# on screen: a memory lever for large soft pictures such as backgrounds). A picture that does not render leaves
# an empty PNG, which the packer reports and leaves out, so one broken file does not stop
# the build (the game draws its placeholder for it).
svg="$1"; png="$2"
mkdir -p "$(dirname "$png")"
scale="$(sed -n 's/.*<svg[^>]*data-scale="\([0-9.]*\)".*/\1/p' "$svg" | head -n 1)"
if [ -n "$3" ] && [ -n "$4" ]; then
  size="-w $3 -h $4"
elif [ -n "$scale" ]; then
  size="-z $scale"
else
  size=""
fi
# A fixture broken on purpose (SALON_ART_EXPECT_BROKEN=1) fails quietly.
quiet=""
[ "${SALON_ART_EXPECT_BROKEN:-}" = 1 ] && quiet=1
# shellcheck disable=SC2086
if ! rsvg-convert $size -o "$png.tmp" "$svg" 2>"$png.err"; then
  [ -n "$quiet" ] || { cat "$png.err" >&2; echo "art: $svg does not render" >&2; }
  rm -f "$png.tmp" "$png.err"
  : > "$png"
  exit 0
fi
rm -f "$png.err"
mv "$png.tmp" "$png"
