#!/usr/bin/env bash
# Regenerates every scene and prefab under content/ from the generators in this folder.
# Each make_*.py owns the scenes it writes; the order does not matter.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for script in make_*.py; do
  python3 "$script"
done
