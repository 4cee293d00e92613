#!/usr/bin/env bash
# Proves that the Windows zip is self-contained: unpacks it into an empty
# folder and starts huetap.exe from there under Wine, with no DLL folder on
# its search path but Windows' own; its main window must show.
#   scripts/windows/check-package.sh <build folder> <Huetap-...-win64.zip>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
zip=$2
[ -f "$zip" ] || { echo "check-package: no such zip: $zip" >&2; exit 2; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
unzip -q "$zip" -d "$folder"
program=$(find "$folder" -name huetap.exe | head -n1)
[ -n "$program" ] || { echo "check-package: $zip holds no huetap.exe" >&2; exit 1; }
# The test driver needs Qt itself; it starts the program with a bare PATH.
qt_bin=$(sed -n 's/^HUETAP_QT_MINGW:PATH=//p' "$build/CMakeCache.txt")/bin
WINEPREFIX=$build/wineprefix WINEPATH="Z:$qt_bin" \
    "$here/with-wine.sh" "$build/tests/win32/win32_program.exe" "Z:$program" --isolated \
    --gtest_filter=ProgramTest.StartsWithItsWindowShownIdleAndFixedInSize
echo "check-package: $(basename "$zip") runs from an empty folder"
