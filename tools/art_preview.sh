#!/usr/bin/env bash
# Renders every SVG under content/art at its declared size and builds labelled contact
# sheets, one per folder, so the art can be checked by eye. Fails on any SVG that does not
# render. Usage: tools/art_preview.sh [OUTDIR]   (default: build/art_preview)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/build/art_preview}"
ART="$ROOT/content/art"
mkdir -p "$OUT/png"
fail=0
while IFS= read -r svg; do
  name="${svg#"$ART"/}"; name="${name%.svg}"
  png="$OUT/png/${name//\//__}.png"
  if ! rsvg-convert "$svg" -o "$png" 2>"$OUT/err.txt"; then
    echo "art: $name.svg does not render: $(head -1 "$OUT/err.txt")" >&2
    fail=1
  fi
done < <(find "$ART" -name '*.svg' | sort)
[ "$fail" -eq 0 ] || exit 1
for dir in $(cd "$OUT/png" && ls | sed 's/__.*//' | sort -u); do
  montage -background '#cccccc' -label '%t' -pointsize 11 -geometry '160x160>+6+6' -tile 8x \
    "$OUT/png/${dir}__"*.png "$OUT/sheet_${dir}.png"
done
montage -background '#cccccc' -label '%t' -pointsize 9 -geometry '96x96>+3+3' -tile 16x \
  "$OUT/png/"*.png "$OUT/sheet_all.png"
echo "art: $(find "$OUT/png" -name '*.png' | wc -l) sprites rendered, sheets in $OUT"
