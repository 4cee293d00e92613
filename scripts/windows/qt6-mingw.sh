#!/usr/bin/env bash
# Puts a Windows build of Qt 6.4.2 (qtbase, x86_64-w64-mingw32) in a cache
# folder outside the repository, where cmake/windows.cmake looks for it.
#   scripts/windows/qt6-mingw.sh [ARCHIVE]
# With ARCHIVE (a qt6-mingw-6.4.2.tar.xz holding a folder qt6-mingw/) it is
# unpacked; without it Qt is cross-built from Debian's own qt6-base source
# (scripts/windows/build-qt6-mingw.sh, about an hour on two cores).
# The folder is HUETAP_QT_MINGW, default ${XDG_CACHE_HOME:-~/.cache}/huetap/
# qt6-mingw-6.4.2; an existing complete tree is kept. Prints the folder last.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=${HUETAP_QT_MINGW:-${XDG_CACHE_HOME:-$HOME/.cache}/huetap/qt6-mingw-6.4.2}
stamp=$prefix/.huetap-complete

if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi
mkdir -p "$(dirname "$prefix")"
if [ $# -ge 1 ]; then
    archive=$1
    [ -f "$archive" ] || { echo "qt6-mingw: no such archive: $archive" >&2; exit 2; }
    # Unpack beside the target and move it in whole, so that an interrupted
    # run never leaves a half tree that looks complete.
    tmp=$(mktemp -d "$(dirname "$prefix")/.unpack.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
    tar -C "$tmp" -xJf "$archive"
    [ -f "$tmp/qt6-mingw/lib/cmake/Qt6/Qt6Config.cmake" ] ||
        { echo "qt6-mingw: $archive holds no qt6-mingw/ Qt tree" >&2; exit 2; }
    rm -rf "$prefix"
    mv "$tmp/qt6-mingw" "$prefix"
else
    echo "qt6-mingw: no archive given: building Qt from Debian's source (about an hour)" >&2
    PREFIX=$prefix WORK=${HUETAP_QT_MINGW_WORK:-$(dirname "$prefix")/qt6-mingw-work} \
        bash "$here/build-qt6-mingw.sh" >&2
fi
touch "$stamp"
echo "$prefix"
