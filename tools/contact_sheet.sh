#!/usr/bin/env bash
# Labelled contact sheets of screenshots:
#   tools/contact_sheet.sh [SCREENS_DIR] [OUT.png]
#     one sheet of the screenshots a driver run left; defaults build/artifacts/screens and
#     build/artifacts/contact_sheet.png. Each picture is labelled with its file name (run,
#     order, screen).
#   tools/contact_sheet.sh --lines [SCENES_DIR] [OUT_DIR]
#     one sheet per line (salon_line.png, level_line.png) of the scene screenshots that
#     salon_validate --screens writes: each scene of the line in the order a player meets
#     it, its first frame beside its busiest moment; defaults build/artifacts/scenes and
#     build/artifacts. The launch scenes and the menu open both sheets.
# Sheets are six pictures wide.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v montage >/dev/null || { echo "contact_sheet: ImageMagick montage is not installed" >&2; exit 1; }

sheet() { # OUT TITLE PICTURES... (each picture labelled by its file name unless given as file:label)
  local out="$1" title="$2"
  shift 2
  montage -font DejaVu-Sans -pointsize 14 -background '#3b2a4a' -fill white "$@" -depth 8 \
    -tile 6x -geometry 270x480+6+6 -title "$title" "$out"
}

if [ "${1:-}" != "--lines" ]; then
  DIR="${1:-$ROOT/build/artifacts/screens}"
  OUT="${2:-$ROOT/build/artifacts/contact_sheet.png}"
  mapfile -t shots < <(find "$DIR" -maxdepth 1 -name '*.png' | sort)
  [ "${#shots[@]}" -gt 0 ] || { echo "contact_sheet: no screenshots in $DIR" >&2; exit 1; }
  mkdir -p "$(dirname "$OUT")"
  sheet "$OUT" "$(basename "$DIR")" -label '%t' "${shots[@]}"
  echo "$OUT (${#shots[@]} screens)"
  exit 0
fi

DIR="${2:-$ROOT/build/artifacts/scenes}"
OUT_DIR="${3:-$ROOT/build/artifacts}"
mkdir -p "$OUT_DIR"
START=(Launch GameSplash menu)
SALON=(SalonEntry CharacterSelection_vorla HairSelection_vorla BoyHairSelection_vorla HairWashing
  HairMaking 6.HairBraided1 6.HairBraided2 6.HairBraided3 6.HairBraided4 6.HairBraided5
  7.BraidDecoration MakeUp-DressUp DressUp)
LEVEL=(LoadingScene 2.Selection 3.HairSPA 5.HairCutting 6.1.HairBraidSelec 6.HairBraided1
  6.HairBraided2 6.HairBraided3 6.HairBraided4 6.HairBraided5 7.BraidDecoration 4.DressUp
  DiffFindGame CardMiniGame)

line() { # OUT TITLE SCENES...
  local out="$1" title="$2" args=() missing=() scene f
  shift 2
  for scene in "$@"; do
    for moment in 1_first 2_busiest; do
      f="$(find "$DIR" -maxdepth 1 -name "[0-9][0-9]_${scene}_${moment}.png" | head -1)"
      if [ -z "$f" ]; then missing+=("${scene} ${moment#?_}"); continue; fi
      args+=(-label "${scene} (${moment#?_})" "$f")
    done
  done
  [ "${#missing[@]}" -eq 0 ] || { printf 'contact_sheet: no screenshot of %s\n' "${missing[@]}" >&2; exit 1; }
  sheet "$out" "$title" "${args[@]}"
  echo "$out ($(( ${#args[@]} / 3 )) screens)"
}

line "$OUT_DIR/salon_line.png" "Salon line: first frame and busiest moment of each scene" \
  "${START[@]}" "${SALON[@]}"
line "$OUT_DIR/level_line.png" "Level line: first frame and busiest moment of each scene" \
  "${START[@]}" "${LEVEL[@]}"
