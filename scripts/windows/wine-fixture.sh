#!/usr/bin/env bash
# One Xvfb and one Wine server for a whole ctest run of the Windows build,
# so that each test's program starts in a fifth of a second instead of
# seconds: `start FILE` starts the Xvfb (scripts/xvfb-fixture.sh, which
# names it in FILE), makes the prefix WINEPREFIX on first use and keeps its
# server running (wineserver -p); `stop FILE` ends both. The tests reach
# them through scripts/on-xvfb.sh and scripts/windows/on-wine.sh.
#   WINEPREFIX=<folder> scripts/windows/wine-fixture.sh start|stop FILE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"
file=${2:?usage: wine-fixture.sh start|stop FILE}
case $1 in
start)
    "$here/../xvfb-fixture.sh" start "$file"
    read -r display _ <"$file"
    export DISPLAY=":$display"
    lock_prefix
    make_prefix
    # Detached, its output and the lock closed: ctest waits for the test's
    # pipes, and with-wine.sh for the lock.
    setsid "$wineserver" -p </dev/null >/dev/null 2>&1 9>&-
    ;;
stop)
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    "$here/../xvfb-fixture.sh" stop "$file"
    ;;
*)
    echo "usage: wine-fixture.sh start|stop FILE" >&2
    exit 2
    ;;
esac
