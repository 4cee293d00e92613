#!/usr/bin/env bash
# Runs a Windows program under Wine with the screen at the given dpi, set in
# the prefix's registry first as a user sets it (the display settings'
# scale). Meant for scripts/windows/with-wine.sh --host, which gives $WINE.
#   at-dpi.sh <dpi> program.exe [args...]
set -euo pipefail
dpi=$1
shift
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
exec "$WINE" "$@"
