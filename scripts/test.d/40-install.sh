#!/usr/bin/env bash
# Installs Huetap as a desktop application into a temporary prefix and checks
# the tree (files, desktop-file-validate, appstreamcli, the installed program's
# window and icon under Xvfb), then builds the Debian package and checks it
# with lintian and dpkg-deb. Uses the build in build/ (scripts/setup.sh test).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh
ensure_packages desktop-file-utils appstream lintian dpkg-dev fakeroot file \
                xvfb openbox xdotool x11-utils imagemagick
fail() { echo "install: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
cmake --install build --prefix "$prefix" >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
desktop_files=("$prefix"/share/applications/*.desktop)
[ ${#desktop_files[@]} -eq 1 ] && [ -f "${desktop_files[0]}" ] || fail "not one desktop file"
id=$(basename "${desktop_files[0]}" .desktop)
[[ $id =~ ^[a-z_][a-z0-9_]*(\.[a-z_][a-z0-9_]*)+$ ]] || fail "'$id' is no reverse-DNS id"

# The files, each named by the one id.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
for f in "$prefix/bin/huetap" "$metainfo" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" \
         "$prefix/share/man/man1/huetap.1.gz" "$prefix/share/doc/huetap/copyright" \
         "$prefix/share/doc/huetap/changelog.gz" "$prefix/share/dbus-1/interfaces/$id.xml"; do
    [ -f "$f" ] || fail "missing ${f#"$prefix"/}"
done
# The scripts' interface, under the bus name the program takes.
grep -q "<interface name=\"$id\">" "$prefix/share/dbus-1/interfaces/$id.xml" ||
    fail "the D-Bus interface file does not describe $id"
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
    file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "${png#"$prefix"/}: $(file -b "$png" 2>&1)"
done
file -b "$prefix/share/icons/hicolor/scalable/apps/$id.svg" | grep -q "SVG" || fail "the svg is no SVG"
grep -qx "Icon=$id" "${desktop_files[0]}" || fail "the desktop file's Icon is not $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

# The validators: no errors, no warnings.
desktop-file-validate "${desktop_files[0]}"
validate=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || { echo "$validate"; fail "appstreamcli"; }
if grep -E '^(E|W):' <<<"$validate"; then fail "appstreamcli reports the above"; fi
# The tree as a whole: the metainfo's launchable and icon are there.
appstreamcli validate-tree --no-net "$prefix" >/dev/null || fail "appstreamcli validate-tree"
echo "install: desktop file and metainfo valid (appstreamcli: $(tail -n 1 <<<"$validate"))"

# The installed program, as the desktop sees it.
scripts/with-xvfb.sh scripts/check-installed-window.sh "$prefix" "$id" "Huetap $version"

# The Debian package.
cpack --config build/CPackConfig.cmake -G DEB -B "$tmp/deb" >/dev/null
deb=$tmp/deb/huetap_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb")"
lintian --fail-on error --tag-display-limit 0 --display-info "$deb" || fail "lintian reports errors"
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for f in ./usr/bin/huetap ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/icons/hicolor/48x48/apps/$id.png \
         ./usr/share/man/man1/huetap.1.gz ./usr/share/doc/huetap/copyright \
         ./usr/share/doc/huetap/changelog.gz ./usr/share/dbus-1/interfaces/$id.xml; do
    grep -qx "$f" <<<"$contents" || fail "$(basename "$deb") lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libx11-6 libxtst6 libwayland-client0 qt6-qpa-plugins qt6-wayland; do
    grep -q "\b$dep\b" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
# Its dependencies resolve (a dry run: nothing is installed).
apt-get install --simulate -qq "$deb" >/dev/null || fail "apt cannot install $(basename "$deb")"
echo "install: $(basename "$deb") ($(dpkg-deb -f "$deb" Section), Depends: $depends)"
echo "install: stage done in ${SECONDS} s"
