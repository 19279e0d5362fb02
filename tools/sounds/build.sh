#!/usr/bin/env bash
# Generates every sound clip of the game into OUTDIR as mono 22050 Hz Ogg Vorbis.
# Effects and music are synthesised with sox, voice lines spoken by espeak-ng.
# Repeatable (sox -R): the same recipes give the same clips. Usage: build.sh OUTDIR
set -euo pipefail

OUT="${1:?usage: build.sh OUTDIR}"
for tool in sox espeak-ng; do
  command -v "$tool" >/dev/null || { echo "sounds: $tool is not installed" >&2; exit 1; }
done
sox --help 2>&1 | grep -q 'vorbis' || { echo "sounds: this sox cannot write Ogg Vorbis" >&2; exit 1; }

mkdir -p "$OUT"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

RATE=22050
SOX=(sox -R -V1)
ENC=(-r "$RATE" -c 1 -C 1) # vorbis quality 1: small files, fine for short effects

# synth NAME EFFECTS...: one generated clip, its peak normalised to LEVEL dB (default -2);
# harsh waves (square clicks) get a lower LEVEL so they sit under the voices
synth() {
  local name="$1"; shift
  "${SOX[@]}" -n "${ENC[@]}" "$OUT/$name.ogg" "$@" gain -n "${LEVEL:--2}"
}

# tone FILE DURATION FREQ [TYPE]: a plucked (or given wave) note, for jingles
tone() {
  local file="$1" dur="$2" freq="$3" type="${4:-pluck}"
  "${SOX[@]}" -n -r "$RATE" -c 1 "$TMP/$file.wav" synth "$dur" "$type" "$freq" fade q 0.005 "$dur" "$(awk -v d="$dur" 'BEGIN { print d * 0.6 }')"
}

# join NAME FILES...: notes one after another
join() {
  local name="$1"; shift
  local files=()
  for f in "$@"; do files+=("$TMP/$f.wav"); done
  "${SOX[@]}" "${files[@]}" "${ENC[@]}" "$OUT/$name.ogg" gain -n "${LEVEL:--2}"
}

# say NAME PITCH TEXT: a cheerful voice line, silence trimmed at both ends
say() {
  local name="$1" pitch="$2"; shift 2
  espeak-ng -v en-us+f3 -s 145 -p "$pitch" -a 180 -w "$TMP/say.wav" "$*"
  "${SOX[@]}" "$TMP/say.wav" "${ENC[@]}" "$OUT/$name.ogg" \
    silence 1 0.01 1% reverse silence 1 0.01 1% reverse gain -n -1
}

# --- clicks, pops, switches ---------------------------------------------------------
LEVEL=-9 synth click_1 synth 0.035 square 1800 fade q 0.001 0.035 0.03 lowpass 5000
LEVEL=-8 synth click_2 synth 0.04 sine 1200-2400 fade q 0.001 0.04 0.03
LEVEL=-8 synth click_3 synth 0.05 triangle 900-1500 fade q 0.001 0.05 0.04
LEVEL=-6 synth pop synth 0.09 sine 350-1500 fade q 0.002 0.09 0.07
LEVEL=-6 synth pop_2 synth 0.07 sine 600-2200 fade q 0.002 0.07 0.05
LEVEL=-8 synth light_on synth 0.12 square 600-1300 fade q 0.002 0.12 0.08 lowpass 3000
LEVEL=-8 synth light_off synth 0.12 square 1300-500 fade q 0.002 0.12 0.08 lowpass 3000
LEVEL=-6 synth lock synth 0.05 square 700 fade q 0.001 0.05 0.04 pad 0 0.06 lowpass 2500 \
  : synth 0.09 square 420 fade q 0.001 0.09 0.07 lowpass 2000
synth whoosh synth 0.45 pinknoise highpass 400 lowpass 4000 fade q 0.2 0.45 0.25 flanger

# --- washing tools --------------------------------------------------------------------
synth squish synth 0.35 brownnoise lowpass 900 tremolo 18 70 fade q 0.02 0.35 0.2
synth shampoo_squish synth 0.3 brownnoise sine 300-120 lowpass 1200 tremolo 24 60 fade q 0.01 0.3 0.18 remix -
LEVEL=-6 synth oil_drip synth 0.12 sine 900-300 fade q 0.002 0.12 0.09 : synth 0.06 sine 500-250 fade q 0.002 0.06 0.05
synth sponge_foam synth 0.6 pinknoise bandpass 2500 1500h tremolo 30 80 fade q 0.05 0.6 0.2
synth foam synth 0.8 whitenoise bandpass 4000 2500h tremolo 45 90 fade q 0.1 0.8 0.3
synth shower_water synth 1.6 pinknoise highpass 700 lowpass 7000 tremolo 5 20
LEVEL=-6 synth water_drop synth 0.1 sine 1400-500 fade q 0.002 0.1 0.08
synth towel_rub synth 0.5 brownnoise highpass 300 lowpass 2500 tremolo 9 90 fade q 0.05 0.5 0.15
synth louse_squash synth 0.12 brownnoise lowpass 1500 fade q 0.005 0.12 0.1 \
  : synth 0.1 sine 900-2400 fade q 0.002 0.1 0.08

# --- studio tools ---------------------------------------------------------------------
# the scissors' snip, two metal clicks a quarter second apart; the source loops it while held
LEVEL=-7 synth snip synth 0.05 whitenoise highpass 3000 fade q 0.001 0.05 0.04 pad 0 0.07 \
  : synth 0.05 whitenoise highpass 2400 fade q 0.001 0.05 0.04 pad 0 0.08

# --- level tools: hair cutting and spa ---------------------------------------------------
# a hiss, a rising chime, the dryer's whirr and a kiss (the scissors use the studio's snip)
synth straightener_steam synth 1.2 whitenoise highpass 2500 lowpass 8000 tremolo 3 30
tone gm1 0.08 1568 sine; tone gm2 0.08 1976 sine; tone gm3 0.08 2349 sine; tone gm4 0.35 3136 sine
LEVEL=-7 join grower_magic gm1 gm2 gm3 gm4
synth dryer_blow synth 1.5 brownnoise highpass 150 lowpass 2200 tremolo 40 15
LEVEL=-5 synth kiss synth 0.09 pinknoise bandpass 1800 900h fade q 0.005 0.09 0.05 : synth 0.08 sine 900-1600 fade q 0.005 0.08 0.06

# --- the level line: its music, giggles, cheers and short voice lines ------------------
# level_music: an 8 s loop in G for the map and the levels (bouncy plucks over a walking bass);
# minigame_music: a quicker 5.25 s loop in F for the mini-games, light enough under a ticking clock
lmel=(784 988 1175 988 880 988 784 659 698 880 1047 880 784 659 587 659
      784 988 1175 1319 1175 988 880 784 659 784 880 988 784 587 659 784)
lbass=(196 196 247 247 165 165 147 147)
lfiles=()
for k in "${!lmel[@]}"; do tone "lm$k" 0.25 "${lmel[$k]}"; lfiles+=("$TMP/lm$k.wav"); done
lbfiles=()
for k in "${!lbass[@]}"; do tone "lb$k" 1.0 "${lbass[$k]}" sine; lbfiles+=("$TMP/lb$k.wav"); done
"${SOX[@]}" "${lfiles[@]}" "$TMP/lmelody.wav"
"${SOX[@]}" "${lbfiles[@]}" "$TMP/lbass.wav" vol 0.5
"${SOX[@]}" -m "$TMP/lmelody.wav" "$TMP/lbass.wav" "${ENC[@]}" "$OUT/level_music.ogg" gain -n -7
gmel=(698 880 1047 880 932 1047 1175 1047 880 698 784 880 698 587 523 587
      698 880 1047 1397 1175 1047 932 880 784 880 698 523)
gfiles=()
for k in "${!gmel[@]}"; do tone "mgm$k" 0.1875 "${gmel[$k]}"; gfiles+=("$TMP/mgm$k.wav"); done
gbfiles=()
for k in 0 1 2 3 4 5 6 7; do
  f=$([ $((k % 4)) -lt 2 ] && echo 175 || echo 233)
  tone "gb$k" 0.65625 "$f" sine; gbfiles+=("$TMP/gb$k.wav")
done
"${SOX[@]}" "${gfiles[@]}" "$TMP/gmelody.wav"
"${SOX[@]}" "${gbfiles[@]}" "$TMP/gbass.wav" vol 0.45
"${SOX[@]}" -m "$TMP/gmelody.wav" "$TMP/gbass.wav" "${ENC[@]}" "$OUT/minigame_music.ogg" gain -n -8
# giggles: a quick high "hee hee" and "tee hee", a child's laugh rather than words
espeak-ng -v en-us+f4 -s 230 -p 99 -a 170 -w "$TMP/giggle.wav" "hee hee hee"
"${SOX[@]}" "$TMP/giggle.wav" "${ENC[@]}" "$OUT/giggle_1.ogg" \
  silence 1 0.01 1% reverse silence 1 0.01 1% reverse pitch 300 tremolo 9 40 gain -n -2
espeak-ng -v en-us+f4 -s 210 -p 99 -a 170 -w "$TMP/giggle.wav" "tee hee"
"${SOX[@]}" "$TMP/giggle.wav" "${ENC[@]}" "$OUT/giggle_2.ogg" \
  silence 1 0.01 1% reverse silence 1 0.01 1% reverse pitch 350 tremolo 7 35 gain -n -2
say vo_yay 90 "Yay!"
say vo_hooray 85 "Hooray!"
say vo_so_soft 80 "So soft!"
say vo_so_shiny 80 "So shiny!"
say vo_i_love_it 80 "I love it!"
say vo_so_pretty 80 "So pretty!"
say vo_you_did_it 80 "You did it!"
say vo_try_again 75 "Oops! Try again!"

# --- voice prompts: a screen's instruction, said when it opens (VoicePrompt) ---------------
say vo_prompt_menu 75 "Tap play to start!"
say vo_prompt_enter 75 "Tap the door to come in!"
say vo_prompt_friend 75 "Pick a friend!"
say vo_prompt_style 75 "Pick a hairstyle!"
say vo_prompt_wash 75 "Drag the tools onto the hair!"
say vo_prompt_brush 75 "Follow the dots with the brush!"
say vo_prompt_dress 75 "Tap the clothes to dress up!"
say vo_prompt_map 75 "Tap a place on the map to play!"
say vo_prompt_spa 75 "Drag the tools onto the hair!"
say vo_prompt_cut 75 "Drag the scissors over the hair!"
say vo_prompt_braid_pick 75 "Pick a braid!"
say vo_prompt_braid 75 "Follow the arrows with your finger!"
say vo_prompt_decorate 75 "Drag the pretty things onto the braid!"
say vo_prompt_cards 75 "Find two cards that match!"
say vo_prompt_diff 75 "Tap the things that are different!"

# --- sparkles, coins, celebrations ------------------------------------------------------
tone s1 0.09 2093 sine; tone s2 0.09 2637 sine; tone s3 0.09 3136 sine; tone s4 0.3 4186 sine
LEVEL=-7 join sparkle_1 s1 s2 s3 s4
LEVEL=-7 join sparkle_2 s4 s3 s4
tone b5 0.07 988 square; tone e6 0.28 1319 square; tone g5 0.2 784 square
LEVEL=-7 join coin_add b5 e6
LEVEL=-7 join coin_sub e6 b5 g5
tone c5 0.12 523; tone e5 0.12 659; tone g5p 0.12 784; tone c6 0.45 1047; tone e6p 0.12 1319; tone g6 0.5 1568
join complete_1 c5 e5 g5p c6
join complete_2 g5p c6 e6p g6
join unlock c5 g5p c6
join splash_jingle c5 e5 g5p c6 e6p g6
say yay 85 "Yay!"
say hooray 80 "Hooray!"
"${SOX[@]}" "$OUT/complete_1.ogg" "$OUT/yay.ogg" "${ENC[@]}" "$OUT/cheer_1.ogg" gain -n -2
"${SOX[@]}" "$OUT/complete_2.ogg" "$OUT/hooray.ogg" "${ENC[@]}" "$OUT/cheer_2.ogg" gain -n -2
rm "$OUT/yay.ogg" "$OUT/hooray.ogg"

# --- telephone and printer (fields of the salon sound manager) ----------------------------
"${SOX[@]}" -n -r "$RATE" -c 2 "$TMP/ring.wav" synth 0.4 sine 440 sine 480 tremolo 20 100 pad 0 0.2
"${SOX[@]}" "$TMP/ring.wav" "$TMP/ring.wav" "${ENC[@]}" "$OUT/telephone.ogg" remix - gain -n -3
synth printer synth 1.0 brownnoise highpass 200 lowpass 3000 tremolo 12 80 fade q 0.05 1.0 0.1

# --- menu music: 8 s gentle loop in C, plucked melody over a soft bass ----------------------
melody=(523 659 784 659 587 698 880 698 523 659 784 1047 988 784 659 587
        523 659 784 659 698 880 1047 880 784 659 587 659 523 392 440 494)
bass=(131 131 175 175 131 131 196 196)
mfiles=()
for k in "${!melody[@]}"; do tone "m$k" 0.25 "${melody[$k]}"; mfiles+=("$TMP/m$k.wav"); done
bfiles=()
for k in "${!bass[@]}"; do tone "b$k" 1.0 "${bass[$k]}" sine; bfiles+=("$TMP/b$k.wav"); done
"${SOX[@]}" "${mfiles[@]}" "$TMP/melody.wav"
"${SOX[@]}" "${bfiles[@]}" "$TMP/bass.wav" vol 0.5
"${SOX[@]}" -m "$TMP/melody.wav" "$TMP/bass.wav" "${ENC[@]}" "$OUT/menu_music.ogg" gain -n -6

# --- scene music: 8 s loops, each its own tune and timbre ----------------------------------
# loop NAME TYPE NOTE_SECONDS "MELODY..." "BASS...": a melody of equal notes over a bass of
# 1 s notes (both lists fill 8 s), mixed and kept soft under the voices
loop() {
  local name="$1" type="$2" len="$3" mel=($4) bas=($5) files=() k
  for k in "${!mel[@]}"; do tone "${name}_m$k" "$len" "${mel[$k]}" "$type"; files+=("$TMP/${name}_m$k.wav"); done
  "${SOX[@]}" "${files[@]}" "$TMP/${name}_mel.wav"
  files=()
  for k in "${!bas[@]}"; do tone "${name}_b$k" 1.0 "${bas[$k]}" sine; files+=("$TMP/${name}_b$k.wav"); done
  "${SOX[@]}" "${files[@]}" "$TMP/${name}_bass.wav" vol 0.5
  "${SOX[@]}" -m "$TMP/${name}_mel.wav" "$TMP/${name}_bass.wav" "${ENC[@]}" "$OUT/$name.ogg" gain -n -7
}
# the salon's entry and selection screens: a skipping tune in G
loop salon_music pluck 0.25 "392 494 587 494 523 659 587 494 392 494 587 784 740 587 494 440
  392 494 587 494 523 659 784 659 587 494 440 494 392 294 330 370" "98 98 131 131 147 147 98 98"
# the washing: bubbly high plucks, a little slower
loop wash_music pluck 0.333 "784 988 1175 988 880 1047 1319 1047 784 988 1175 1568 1319 1175 988 880
  784 988 880 784 659 784 880 988" "196 196 262 262 220 220 196 196"
# the studio: soft triangle notes in F
loop studio_music triangle 0.25 "349 440 523 440 466 587 523 440 349 440 523 698 659 523 440 392
  349 440 523 440 466 587 698 587 523 440 392 440 349 262 294 330" "87 87 117 117 131 131 87 87"
# the dress-up and the final show: bright and quick, in D
loop dressup_music pluck 0.2 "587 740 880 740 587 740 880 1175 988 880 740 659 587 659 740 880
  988 880 740 659 587 740 880 740 659 587 554 587 659 740 880 988 1175 988 880 740 659 587 494 554" "147 147 196 196 220 220 147 147"

# --- the characters' own voices: a giggle or a laugh each, girls 1 to 3, boys 4 to 7 --------
# voice NAME VARIANT PITCH TEXT
voice() {
  local name="$1" variant="$2" pitch="$3"; shift 3
  espeak-ng -v "en-us+$variant" -s 150 -p "$pitch" -a 170 -w "$TMP/voice.wav" "$*"
  "${SOX[@]}" "$TMP/voice.wav" "${ENC[@]}" "$OUT/$name.ogg" \
    silence 1 0.01 1% reverse silence 1 0.01 1% reverse gain -n -2
}
voice voice_1 f3 88 "Hee hee! So pretty!"
voice voice_2 f4 82 "Yay! I love it!"
voice voice_3 f2 80 "Hee hee! Wow!"
voice voice_4 m3 62 "Ha ha! Cool!"
voice voice_5 m7 56 "Ha ha! Awesome!"
voice voice_6 m2 70 "Woo hoo!"
voice voice_7 m4 64 "Ha ha! Nice!"

# --- voice lines ----------------------------------------------------------------------------
say praise_great 70 "Great!"
say praise_wow 80 "Wow!"
say praise_super 75 "Super!"
say praise_awesome 70 "Awesome!"
say praise_well_done 70 "Well done!"
say vo_kill_lice 65 "Oh no, lice! Tap them all away!"
say vo_blower 70 "Blow dry the hair!"
say vo_boom 80 "Boom!"
say vo_dust_remover 70 "Wipe away the dust!"
say vo_paintbrush 70 "Paint with the brush!"
say vo_shower 70 "Time for a shower!"
say vo_spider_boom 75 "Bye bye, spider!"
say vo_sponge 70 "Scrub with the sponge!"
say vo_wiper 70 "Wipe it clean!"
say vo_pluck_leaves 70 "Pluck the leaves!"
say vo_put_strawberry 70 "Put on the strawberry!"

# every clip must exist and hold sound
count=0
for f in "$OUT"/*.ogg; do
  [ -s "$f" ] || { echo "sounds: $f is empty" >&2; exit 1; }
  count=$((count + 1))
done
echo "sounds: $count clips in $OUT"
