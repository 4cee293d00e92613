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
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix folder}"
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all
# No offers to download Mono or Gecko; no debugger on a crash, which would
# wait until the test's time is up: the program ends with its fault.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Qt picks the windows platform plugin; a Linux choice must not leak in.
unset QT_QPA_PLATFORM

if [ "${1:-}" != "--in-xvfb" ]; then
    size=()
    if [ "${1:-}" = "--size" ]; then
        size=(--size "$2")
        shift 2
    fi
    exec "$here/../with-xvfb.sh" "${size[@]}" "$0" --in-xvfb "$@"
fi
shift

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
stop() { "$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true; }
trap stop EXIT
if [ ! -f "$WINEPREFIX/.huetap-ready" ]; then
    "$wine" wineboot -i >/dev/null 2>&1
    "$wineserver" -w
    touch "$WINEPREFIX/.huetap-ready"
fi
status=0
if [ "${1:-}" = "--host" ]; then
    shift
    WINE=$wine WINESERVER=$wineserver "$@" || status=$?
else
    "$wine" "$@" || status=$?
fi
exit $status
