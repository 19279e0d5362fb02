#!/usr/bin/env bash
# One labelled contact sheet of the screenshots a driver run left:
#   tools/contact_sheet.sh [SCREENS_DIR] [OUT.png]
# defaults: build/artifacts/screens and build/artifacts/contact_sheet.png. Each picture is
# labelled with its file name (run, order, screen); the sheet is six pictures wide.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DIR="${1:-$ROOT/build/artifacts/screens}"
OUT="${2:-$ROOT/build/artifacts/contact_sheet.png}"
command -v montage >/dev/null || { echo "contact_sheet: ImageMagick montage is not installed" >&2; exit 1; }
mapfile -t shots < <(find "$DIR" -maxdepth 1 -name '*.png' | sort)
[ "${#shots[@]}" -gt 0 ] || { echo "contact_sheet: no screenshots in $DIR" >&2; exit 1; }
mkdir -p "$(dirname "$OUT")"
montage -label '%t' -font DejaVu-Sans -pointsize 14 "${shots[@]}" -tile 6x -geometry 270x480+6+6 \
  -background '#3b2a4a' -fill white "$OUT"
echo "$OUT (${#shots[@]} screens)"
