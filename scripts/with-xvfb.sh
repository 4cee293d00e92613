#!/usr/bin/env bash
# Runs a command against a private Xvfb on a free display number, then stops
# the server. Never touches the user's display.
#   scripts/with-xvfb.sh [--size WxH] command args...
set -euo pipefail
size=1024x768
if [ "${1:-}" = "--size" ]; then
    size=$2
    shift 2
fi
command -v Xvfb >/dev/null || { echo "with-xvfb: Xvfb is not installed (run scripts/setup.sh)" >&2; exit 2; }

fifo=$(mktemp -u)
mkfifo "$fifo"
# -displayfd makes Xvfb pick a free display number and print it once it is ready.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${size}x24" 3>"$fifo" 2>/dev/null &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$fifo"; }
trap cleanup EXIT
read -r -t 20 display <"$fifo" || { echo "with-xvfb: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
"$@"
