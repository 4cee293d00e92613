#!/usr/bin/env bash
# Proves the Windows installer under 64-bit Wine: a silent install (/S) puts
# the program under C:\Program Files\Huetap with its Start-menu entries and
# an Apps entry (icon, version, publisher, size) in the 64-bit registry; the
# program starts from the Start-menu shortcut's target; the silent
# uninstaller leaves no file, shortcut or key behind.
#   scripts/windows/check-installer.sh <build folder> <Huetap-...-win64.exe>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "${1:-}" != "--in-wine" ]; then
    build=$(cd "$1" && pwd)
    [ -f "$2" ] || { echo "check-installer: no such installer: $2" >&2; exit 2; }
    installer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
    # The test driver needs Qt itself; the program runs with a bare PATH.
    qt_bin=$(sed -n 's/^HUETAP_QT_MINGW:PATH=//p' "$build/CMakeCache.txt")/bin
    WINEPREFIX=$build/wineprefix WINEPATH="Z:$qt_bin" \
        exec "$here/with-wine.sh" --host "$0" --in-wine "$build" "$installer"
fi
build=$2
installer=$3
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

fail() { echo "check-installer: $*" >&2; exit 1; }
drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/Huetap"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Huetap"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Huetap'
has_key() { "$WINE" reg query "$1" >/dev/null 2>&1; }
# The data of one value of the Apps entry.
value() {
    "$WINE" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
left_behind() {
    [ -e "$folder" ] && echo "$folder"
    [ -e "$menu" ] && echo "$menu"
    has_key "$key" && echo "$key"
    has_key 'HKLM\Software\Huetap' && echo 'HKLM\Software\Huetap'
    return 0
}

x86_64-w64-mingw32-objdump -f "$installer" | grep -q 'file format pei-x86-64' ||
    fail "$(basename "$installer") is no 64-bit program"
# What an earlier, failed check left in this prefix goes first.
if [ -n "$(left_behind)" ]; then
    echo "check-installer: removing an earlier install: $(left_behind)"
    rm -rf "$folder" "$menu"
    for k in "$key" 'HKLM\Software\Huetap'; do "$WINE" reg delete "$k" /f >/dev/null 2>&1 || true; done
    [ -z "$(left_behind)" ] || fail "cannot remove the earlier install: $(left_behind)"
fi

"$WINE" "$installer" /S || fail "the installer failed ($?)"
for file in huetap.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
{ [ -f "$menu/Huetap.lnk" ] && [ -f "$menu/Uninstall Huetap.lnk" ]; } ||
    fail "no Start-menu entries in $menu: $(ls "$menu" 2>&1)"
has_key "$key" || fail "no Apps entry $key"
[ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion '$(value DisplayVersion)'"
[ "$(value DisplayName)" = "Huetap $version" ] || fail "DisplayName '$(value DisplayName)'"
[ "$(value Publisher)" = "Huetap" ] || fail "Publisher '$(value Publisher)'"
[ "$(value DisplayIcon)" = 'C:\Program Files\Huetap\huetap.exe,0' ] ||
    fail "DisplayIcon '$(value DisplayIcon)'"
size=$(value EstimatedSize)
[ $((size)) -gt 1000 ] || fail "EstimatedSize '$size'"
has_key 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Huetap' &&
    fail "the Apps entry is in the 32-bit registry view"
echo "check-installer: installed, Apps entry $(value DisplayName), $((size)) KiB"

"$WINE" "$build/tests/win32/win32_program.exe" "Z:$menu/Huetap.lnk" --isolated \
    --gtest_filter=ProgramTest.StartsWithItsWindowShownIdleAndFixedInSize

"$WINE" "C:\\Program Files\\Huetap\\Uninstall.exe" /S || fail "the uninstaller failed ($?)"
# It runs on from a copy of itself in the temporary folder: wait for the end
# of every program of the prefix.
"$WINESERVER" -w
[ -z "$(left_behind)" ] || fail "left behind by the uninstaller: $(left_behind)"
echo "check-installer: $(basename "$installer") installs, starts from the Start menu and uninstalls cleanly"
