#!/usr/bin/env bash
# Runs a Windows program under Wine on a private Xvfb (scripts/with-xvfb.sh),
# in the Wine prefix WINEPREFIX (made on first use), and ends that prefix's
# Wine server afterwards, so that the next run starts on its own display.
# Its exit code is the program's.
#   WINEPREFIX=<folder> [WINEPATH=<dll folders>] scripts/windows/with-wine.sh \
#       [--size WxH] program.exe args...
# With --host, the command is a program of this machine that runs Wine
# itself (through $WINE, in the same prefix and display) as often as it needs.
# Runs in the same prefix wait for each other (a lock beside the prefix).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"

if [ "${1:-}" != "--in-xvfb" ]; then
    size=()
    if [ "${1:-}" = "--size" ]; then
        size=(--size "$2")
        shift 2
    fi
    exec "$here/../with-xvfb.sh" "${size[@]}" "$0" --in-xvfb "$@"
fi
shift

lock_prefix
stop() { "$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true; }
trap stop EXIT
make_prefix
status=0
if [ "${1:-}" = "--host" ]; then
    shift
    WINE=$wine WINESERVER=$wineserver "$@" || status=$?
else
    "$wine" "$@" || status=$?
fi
exit $status
