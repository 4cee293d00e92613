#!/usr/bin/env bash
# Runs a Windows test program under Wine: with HUETAP_WINE_SHARED set, on the
# Wine server that scripts/windows/wine-fixture.sh keeps for this ctest run
# (and the display this one is given); else as scripts/windows/with-wine.sh
# does, on a private Xvfb. Listing the program's tests always goes the second
# way (ctest lists before any fixture starts), in Unix line ends.
#   WINEPREFIX=<folder> [WINEPATH=...] scripts/windows/on-wine.sh program.exe args...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for arg in "$@"; do
    if [ "$arg" = "--gtest_list_tests" ]; then
        "$here/with-wine.sh" "$@" | tr -d '\r'
        exit "${PIPESTATUS[0]}"
    fi
done
[ -n "${HUETAP_WINE_SHARED:-}" ] || exec "$here/with-wine.sh" "$@"
. "$here/wine-env.sh"
# The Wine services that the program's start may bring up outlive it and
# would hold its output open (ctest waits for that): they get a file.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$wine" "$@" </dev/null >"$log" 2>&1 || status=$?
cat "$log"
exit "$status"
