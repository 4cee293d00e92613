# Toolchain for `cmake --preset windows`: the mingw-w64 compilers, the Windows
# build of Qt that scripts/windows/qt6-mingw.sh puts in the cache, the host's
# Qt tools of the same version (moc, uic, rcc) and Wine to run what is built.
#   HUETAP_QT_MINGW (cache or environment): where the Windows Qt tree is;
#   default ${XDG_CACHE_HOME:-~/.cache}/huetap/qt6-mingw-6.4.2.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

if(NOT HUETAP_QT_MINGW)
    if(DEFINED ENV{HUETAP_QT_MINGW})
        set(HUETAP_QT_MINGW "$ENV{HUETAP_QT_MINGW}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(HUETAP_QT_MINGW "$ENV{XDG_CACHE_HOME}/huetap/qt6-mingw-6.4.2")
    else()
        set(HUETAP_QT_MINGW "$ENV{HOME}/.cache/huetap/qt6-mingw-6.4.2")
    endif()
endif()
set(HUETAP_QT_MINGW "${HUETAP_QT_MINGW}" CACHE PATH "The Windows build of Qt (scripts/windows/qt6-mingw.sh)")
if(NOT EXISTS "${HUETAP_QT_MINGW}/lib/cmake/Qt6/Qt6Config.cmake")
    message(FATAL_ERROR "No Windows build of Qt in ${HUETAP_QT_MINGW}: "
                        "run scripts/windows/qt6-mingw.sh [qt6-mingw-6.4.2.tar.xz] first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${HUETAP_QT_MINGW}")
list(APPEND CMAKE_PREFIX_PATH "${HUETAP_QT_MINGW}")

# Debian keeps the host Qt's CMake packages under the multiarch folder.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX
                        dpkg-architecture -qDEB_HOST_MULTIARCH
                OUTPUT_VARIABLE huetap_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${huetap_multiarch}/cmake CACHE PATH "")

# Target programs (tests, try_run) run through Wine.
find_program(HUETAP_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(HUETAP_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${HUETAP_WINE}")
endif()
