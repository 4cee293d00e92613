# Toolchain: Debian's mingw-w64 compilers (posix thread model, which Qt 6
# needs for std::thread) targeting 64-bit Windows. Used to cross-build Qt
# itself; cmake/windows.cmake adds Qt and Wine on top for the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(HUETAP_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${HUETAP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HUETAP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HUETAP_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${HUETAP_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${HUETAP_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Target headers, libraries and packages only from the mingw sysroot (and what
# the including file appends); programs only from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${HUETAP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
