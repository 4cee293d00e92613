#!/usr/bin/env bash
# Starts an installed Huetap the way its menu entry does (the desktop file's
# Exec line, with the prefix's bin/ on the PATH) under a window manager on the
# current (private) display and checks what the desktop sees: the main window with its title,
# the WM_CLASS that the menu entry names, and the window icon, which must be
# the picture of the installed 32-pixel icon file. Then closes the window the
# way a user does (Alt+F4) and expects the program to end cleanly.
# Run it under scripts/with-xvfb.sh:
#   scripts/check-installed-window.sh <prefix> <app-id> <title>
set -euo pipefail
prefix=$1 id=$2 title=$3
fail() { echo "installed window: $*" >&2; exit 1; }

command=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$id.desktop")
[[ $command != *%* ]] || fail "the Exec line takes arguments: $command"
read -r -a command <<<"$command"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
# The window manager first, so that it manages the window from its start.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
PATH="$prefix/bin:$PATH" "${command[@]}" &
app=$!
trap 'kill $app $wm 2>/dev/null || true' EXIT

win=$(timeout 30 xdotool search --sync --onlyvisible --pid $app --name "^${title}\$" | head -n 1) || {
    kill -0 $app 2>/dev/null || fail "the program ended at start"
    fail "no visible window titled '$title'; windows: $(xdotool search --name . getwindowname %@ | tr '\n' '|')"
}
xprop -id "$win" WM_CLASS | grep -q '"Huetap"' || fail "WM_CLASS is $(xprop -id "$win" WM_CLASS)"

# _NET_WM_ICON: width, height, then width*height ARGB pixels, per size.
icon_pixels() {
    xprop -id "$win" -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON |
        sed 's/^[^=]*=//' | tr -d ' ' | tr ',' '\n' |
        awk -v want=32 'BEGIN { state = "w" }
            state == "w" { w = $1; state = "h"; next }
            state == "h" { h = $1; left = w * h; state = "p"; take = (w == want && h == want); next }
            state == "p" { if (take) printf "%d %d %d %d\n", int($1 / 65536) % 256, int($1 / 256) % 256, $1 % 256, int($1 / 16777216)
                           if (--left == 0) state = "w" }'
}
file_pixels() {
    convert "$1" -depth 8 rgba:- | od -An -v -tu1 -w4 | awk '{ print $1, $2, $3, $4 }'
}
shown=$(icon_pixels)
[ "$(wc -l <<<"$shown")" -eq 1024 ] || fail "the window has no 32x32 icon"
installed=$(file_pixels "$prefix/share/icons/hicolor/32x32/apps/$id.png")
# Alpha-weighted colours may round differently between the two paths.
paste -d ' ' <(echo "$shown") <(echo "$installed") | awk '
    function d(a, b) { return a > b ? a - b : b - a }
    { for (i = 1; i <= 4; i++) if (d($i, $(i + 4)) > 2) bad++ }
    END { exit bad > 0 }' || fail "the window icon differs from the installed 32x32 icon"

# Alt+F4 is the window manager's: it asks the program to close the window.
xdotool windowactivate --sync "$win" >/dev/null || fail "the window manager does not activate the window"
xdotool key alt+F4 || fail "cannot type Alt+F4"
for _ in $(seq 100); do
    kill -0 $app 2>/dev/null || break
    sleep 0.1
done
kill -0 $app 2>/dev/null && fail "still running 10 s after Alt+F4"
wait $app || fail "exited with status $?"
echo "installed window: '$title', WM_CLASS Huetap, icon as installed, closed cleanly"
