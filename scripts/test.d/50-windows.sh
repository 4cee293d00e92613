#!/usr/bin/env bash
# The Windows program: cross-built with mingw-w64 against a Windows build of
# Qt (unpacked from HUETAP_QT_MINGW_ARCHIVE, by default the shared archive
# beside the project, else built from Debian's source), its tests under Wine
# on a private Xvfb, then the zip and the installer, the zip proven to run
# from an empty folder, the installer proven to install, start and uninstall
# cleanly under 64-bit Wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh
start=$(date +%s)
# The host's Qt (with Svg) builds the icon renderer that draws huetap.ico
# where the main build has none.
ensure_packages g++-mingw-w64-x86-64 wine wine64 googletest qt6-base-dev qt6-base-dev-tools \
    qt6-svg-dev cmake ninja-build xvfb xz-utils unzip nsis

archive=${HUETAP_QT_MINGW_ARCHIVE:-../shared/qt6-mingw/qt6-mingw-6.4.2.tar.xz}
if [ -f "$archive" ]; then
    qt=$(scripts/windows/qt6-mingw.sh "$archive" | tail -n1)
else
    qt=$(scripts/windows/qt6-mingw.sh | tail -n1) # a cached tree, else a build from source
fi
export HUETAP_QT_MINGW=$qt
echo "windows: Qt in $qt after $(($(date +%s) - start)) s"

# The main build's icon renderer, when it is newer than its sources, spares
# building another one for this machine.
render=build/desktop/huetap_icon_render
if [ -x "$render" ] && [ "$render" -nt desktop/IconRender.cpp ] && [ "$render" -nt src/ui/AppIcon.cpp ]; then
    render=$PWD/$render
else
    render=
fi
cmake --preset windows -DHUETAP_ICON_RENDER="$render" >/dev/null
cmake --build --preset windows
echo "windows: built after $(($(date +%s) - start)) s"
ctest --preset windows
echo "windows: tested after $(($(date +%s) - start)) s"

# The installer with zlib here: lzma (cpack's default, for releases) costs
# CI half a minute more.
(cd build-windows && cpack -G ZIP >/dev/null && cpack -G NSIS -D CPACK_NSIS_COMPRESSOR=zlib >/dev/null)
# The packages' names carry the version of the build.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
package=build-windows/Huetap-$version-win64
scripts/windows/check-package.sh build-windows "$package.zip"
scripts/windows/check-installer.sh build-windows "$package.exe"
ls -l "$package".*
echo "windows: ok after $(($(date +%s) - start)) s"
