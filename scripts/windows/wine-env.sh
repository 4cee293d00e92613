# Sourced by the scripts that run Wine: the settings every run shares, and
# $wine and $wineserver.
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix folder}"
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all
# No offers to download Mono or Gecko; no debugger on a crash, which would
# wait until the test's time is up: the program ends with its fault.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Qt picks the windows platform plugin; a Linux choice must not leak in.
unset QT_QPA_PLATFORM
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Takes the prefix's lock (on file descriptor 9) until the caller ends.
lock_prefix() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 9>"$WINEPREFIX.lock"
    flock 9
}
# Makes the prefix on first use; the caller holds its lock.
make_prefix() {
    [ -f "$WINEPREFIX/.huetap-ready" ] && return 0
    "$wine" wineboot -i >/dev/null 2>&1
    "$wineserver" -w
    touch "$WINEPREFIX/.huetap-ready"
}
