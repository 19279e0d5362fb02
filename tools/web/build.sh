#!/usr/bin/env bash
# ./run web [--port N] [--host ADDR] [--no-serve]
# Builds the browser version (build/web/site) and serves it on http://127.0.0.1:8080/.
# Only what changed is rebuilt: the art pipeline natively (build/assets), then the web build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"
PORT=8080
HOST=127.0.0.1
SERVE=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) PORT="${2:?--port needs a number}"; shift 2 ;;
    --port=*) PORT="${1#--port=}"; shift ;;
    --host) HOST="${2:?--host needs an address}"; shift 2 ;;
    --no-serve) SERVE=0; shift ;;
    *) echo "usage: ./run web [--port N] [--host ADDR] [--no-serve]" >&2; exit 2 ;;
  esac
done
JOBS="${JOBS:-$(nproc)}"

if ! command -v emcc >/dev/null 2>&1; then
  echo "web: Emscripten is missing: apt-get install emscripten" >&2
  exit 1
fi
# Debian's Emscripten runs offline once Node finds Debian's own modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# The atlases and sounds come from the native art pipeline.
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build build --target salon_assets -j "$JOBS"

[ -f build/web/build.ninja ] || cmake --preset web >/dev/null
cmake --build build/web -j "$JOBS"

[ "$SERVE" = 1 ] || exit 0
exec python3 "$ROOT/tools/web/serve.py" --dir "$ROOT/build/web/site" --host "$HOST" --port "$PORT"
