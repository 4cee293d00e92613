# The Debian package: `cpack -G DEB` in the build folder makes
# huetap_<version>_<arch>.deb with the program, its menu entry, icons and
# metainfo, and the documents Debian asks of every package (copyright,
# changelog). The dependencies come from the binary (dpkg-shlibdeps) plus Qt's
# window-system plugins, which Qt loads at run time and no linker sees.

# "2026-12-16" -> "Wed, 16 Dec 2026 00:00:00 +0000", the changelog's date form.
function(huetap_changelog_date out iso)
    if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "release date '${iso}' is not YYYY-MM-DD")
    endif()
    set(year_text ${CMAKE_MATCH_1})
    set(month_text ${CMAKE_MATCH_2})
    set(day_text ${CMAKE_MATCH_3})
    set(year ${year_text})
    string(REGEX REPLACE "^0" "" month "${month_text}")
    string(REGEX REPLACE "^0" "" day "${day_text}")
    # Sakamoto's weekday rule: 0 is Sunday.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    if(month LESS 3)
        math(EXPR year "${year} - 1")
    endif()
    math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${index} month_name)
    set(${out} "${weekday_name}, ${day_text} ${month_name} ${year_text} 00:00:00 +0000"
        PARENT_SCOPE)
endfunction()

set(huetap_maintainer "The Huetap developers <${HUETAP_MAIL}>")
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/huetap)
set(deb_dir ${CMAKE_CURRENT_BINARY_DIR}/deb)

# copyright, in Debian's machine-readable form, with the text of LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license_text}")
set(copyright_holders "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\nCopyright[^\n]*\n" "" license_text "${license_text}")
string(STRIP "${license_text}" license_text)
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/copyright.in ${deb_dir}/copyright @ONLY)

# changelog.gz: the package is Debian-native (no revision), hence the name.
huetap_changelog_date(release_date_rfc2822 "${HUETAP_RELEASE_DATE}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/changelog.in ${deb_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${deb_dir}/changelog.gz
    COMMAND gzip -n -9 -c ${deb_dir}/changelog > ${deb_dir}/changelog.gz
    DEPENDS ${deb_dir}/changelog
    VERBATIM)
add_custom_target(huetap_deb_docs ALL DEPENDS ${deb_dir}/changelog.gz)
install(FILES ${deb_dir}/copyright ${deb_dir}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME huetap)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Huetap developers")
set(CPACK_PACKAGE_CONTACT "${huetap_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "click the mouse wherever a chosen colour shows")
set(CPACK_PACKAGE_DESCRIPTION
    "Huetap clicks the mouse automatically wherever a chosen colour shows on the
screen. Pick the colour live from the screen, optionally draw the part of the
screen to search, choose the button, the kind of click and the interval, and
start with a button or a global hotkey (Ctrl+F2, stop with Ctrl+F3): at every
interval Huetap clicks the first pixel of that colour and counts the clicks.
It runs on X11, on wlroots Wayland compositors (sway, Hyprland, river,
labwc), on GNOME and KDE Plasma through the desktop portal (screen sharing and
remote control, with the desktop's consent), elsewhere through XWayland.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${huetap_maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${HUETAP_HOME_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt platform plugins, which no library links: X11's and Wayland's.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
# What the libraries it links need comes from shlibdeps (libpipewire, libdbus);
# the portal itself is a service it talks to, present on GNOME and KDE.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-desktop-portal")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
