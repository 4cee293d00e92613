#!/usr/bin/env bash
# Cross-builds the part of Qt 6.4.2 that Huetap needs (qtbase: Core, Gui,
# Widgets, the windows and minimal platform plugins, the windowsvista style)
# for 64-bit Windows with Debian 12's mingw-w64, from Debian's own qt6-base
# source package: shared libraries, Release, stripped. Run again, it resumes.
# Called by scripts/windows/qt6-mingw.sh when no archive is given.
#   PREFIX  where the tree goes (it works from wherever it is moved later)
#   WORK    sources and build folder (several GB)
#   JOBS    parallel compile jobs (default: the number of cores)
# About 67 CPU-minutes to build; needs root (or sudo) only to install the
# build's Debian packages.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
: "${PREFIX:?PREFIX must name the install folder}"
WORK=${WORK:-$PWD/qt6-mingw-work}
JOBS=${JOBS:-$(nproc)}
. "$root/scripts/lib/packages.sh"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# 1. Packages. The host Qt of the same version provides moc, rcc, uic and
#    syncqt for the cross build.
ensure_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    qt6-base-dev qt6-base-dev-tools cmake ninja-build perl dpkg-dev xz-utils patch
hostver=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case "$hostver" in
    6.4.2*) ;;
    *) echo "build-qt6-mingw: the host's qt6-base-dev is $hostver, 6.4.2 is needed" >&2; exit 1 ;;
esac

# 2. Debian's qt6-base source (6.4.2+dfsg with Debian's patches), fetched
#    through a private apt configuration (sources list, package lists and
#    caches under $WORK/apt): the system's apt sources and state stay as
#    they are, and no root is needed. The archive is verified with the same
#    keyring as the system's own entry for it.
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
cd "$WORK"
# An earlier version of this script added a one-line deb-src entry without
# Signed-By, which apt on Debian 12 rejects next to deb822 sources: remove it.
stale=/etc/apt/sources.list.d/huetap-deb-src.list
if [ -f "$stale" ] && grep -qxE 'deb-src http://deb.debian.org/debian [a-z]+ main' "$stale"; then
    $sudo rm -f "$stale"
fi
mirror=http://deb.debian.org/debian
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
keyring=$(awk -v uri="$mirror" '
    /^$/ { if (hit && key != "") { print key; exit } hit = 0; key = "" }
    $1 == "URIs:" { for (i = 2; i <= NF; i++) if ($i == uri || $i == uri "/") hit = 1 }
    $1 == "Signed-By:" { key = $2 }
    END { if (hit && key != "") print key }' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
keyring=${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}
aptdir=$WORK/apt
mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
echo "deb-src [signed-by=$keyring] $mirror $codename main" >"$aptdir/sources.list"
private_apt=(
    -o Dir::Etc::SourceList="$aptdir/sources.list" -o Dir::Etc::SourceParts=-
    -o Dir::State::Lists="$aptdir/lists" -o Dir::Cache="$aptdir/cache"
    # downloads into folders of the caller's own, so no switch to user _apt
    -o APT::Sandbox::User="$(id -un)"
)
src=$(ls -d "$WORK"/qt6-base-6.4.2*/ 2>/dev/null | head -n1 || true)
if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
    apt-get "${private_apt[@]}" update -qq
    apt-get "${private_apt[@]}" source -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" ||
        apt-get "${private_apt[@]}" source -qq qt6-base
    src=$(ls -d "$WORK"/qt6-base-6.4.2*/ | head -n1)
fi
# qwindows.dll does not link with direct2d off (see the patch's header).
patch_file=$here/qwindows-directwrite3-without-direct2d.patch
if ! patch -d "$src" -p1 -R --dry-run -s -f <"$patch_file" >/dev/null 2>&1; then
    patch -d "$src" -p1 -s <"$patch_file"
fi

# 3. Configure (again only when the options changed).
build=$WORK/build
opts=(
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DCMAKE_INSTALL_PREFIX="$PREFIX"
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DQT_BUILD_MANUAL_TESTS=OFF
    # what a Widgets program does not need
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_icu=OFF
    -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_zstd=OFF -DFEATURE_freetype=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_direct2d=OFF
    -DFEATURE_pkg_config=OFF -DFEATURE_androiddeployqt=OFF
    # Debian's +dfsg tarball drops src/3rdparty/wintab, which tablet support includes
    -DFEATURE_tabletevent=OFF
    # zlib, pcre2, libpng, harfbuzz, md4c, double-conversion: the bundled copies
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_textmarkdownreader=OFF
)
if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/.options" 2>/dev/null)" != "${opts[*]}" ]; then
    nice -n 19 cmake -G Ninja -S "$src" -B "$build" "${opts[@]}" >"$WORK/configure.log" 2>&1 ||
        { tail -n 30 "$WORK/configure.log" >&2; exit 1; }
    printf '%s' "${opts[*]}" >"$build/.options"
fi

# 4. Build and install.
if ! nice -n 19 cmake --build "$build" --parallel "$JOBS" >"$WORK/build.log" 2>&1; then
    grep -E '^FAILED|error:' "$WORK/build.log" | head -n 30 >&2
    echo "build-qt6-mingw: the build failed, see $WORK/build.log" >&2
    exit 1
fi
cmake --install "$build" >"$WORK/install.log"

# 5. The mingw runtime DLLs that Qt's DLLs need go next to them, so the tree
#    (and what is built against it) runs without a mingw installation; Qt's
#    own DLLs find their plugins relative to themselves.
gccdir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
for dll in "$gccdir/libstdc++-6.dll" "$gccdir/libgcc_s_seh-1.dll" \
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll; do
    cp -u "$dll" "$PREFIX/bin/"
done
# Release builds carry no debug info; stripping drops the symbol tables
# (Debian's libstdc++-6.dll goes from 24 MB to 2 MB).
find "$PREFIX" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
echo "build-qt6-mingw: Qt is in $PREFIX"
