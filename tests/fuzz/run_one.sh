#!/usr/bin/env bash
# One fuzz target for a bounded time (0: only tidy the corpus). New inputs go to a scratch
# folder; afterwards the repository's corpus becomes its hand-made seeds plus the smallest
# set of inputs that reaches all the code the old corpus and the new inputs reached. A
# finding is kept in OUT/findings.
# Usage: run_one.sh BINARY CORPUS OUT SECONDS
set -uo pipefail
bin="$1" corpus="$2" out="$3" seconds="$4"
name="$(basename "$bin")"
rm -rf "$out"
mkdir -p "$out/new" "$out/min" "$out/findings" "$corpus"
before="$(ls "$corpus" | wc -l)"
status=0
if [ "$seconds" -gt 0 ]; then
  "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/findings/" "$out/new" "$corpus" >"$out/log" 2>&1
  status=$?
fi
if "$bin" -set_cover_merge=1 -rss_limit_mb=2048 -timeout=10 "$out/min" "$corpus" "$out/new" \
  >"$out/merge.log" 2>&1; then
  # Inputs the fuzzer named (their SHA-1) are replaced; seeds with names of their own stay.
  find "$corpus" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
  seeds="$(cat "$corpus"/* 2>/dev/null | wc -c >/dev/null; for s in "$corpus"/*; do
    [ -f "$s" ] && sha1sum "$s" | cut -c1-40; done)"
  for f in "$out/min"/*; do
    [ -f "$f" ] || continue
    grep -q "$(basename "$f")" <<<"$seeds" || cp "$f" "$corpus/"
  done
fi
after="$(ls "$corpus" | wc -l)"
runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/log" 2>/dev/null | grep -o '[0-9]*$' | tail -1)"
took="$(grep -o 'Done [0-9]* runs in [0-9]* second' "$out/log" 2>/dev/null | grep -o 'in [0-9]*' | grep -o '[0-9]*' | tail -1)"
cov="$(grep -o 'cov: [0-9]*' "$out/log" 2>/dev/null | tail -1)"
finding="no finding"
if [ $status -ne 0 ] || [ -n "$(ls "$out/findings")" ]; then
  finding="FINDING: $(ls "$out/findings" | head -3 | sed "s|^|$out/findings/|" | tr '\n' ' ')(exit $status)"
fi
rm -rf "$out/new" "$out/min"
echo "$name: ${runs:-0} runs in ${took:-${seconds}} s, ${cov:-cov: ?}, corpus $before -> $after files ($(du -sh "$corpus" | cut -f1)), $finding" | tee "$out/summary"
