# What Windows shows of huetap.exe: the program's icon in every size Explorer,
# the Start menu and the Apps list ask for (rendered at build time from
# src/ui/AppIcon.cpp, as the Linux icons are), the version information from
# project(), and the manifest (the Windows versions it was made for,
# per-monitor DPI awareness v2 as Qt 6 expects, no elevation).

# The renderer must run here: the one a native build of this tree made
# (desktop/), when given, else one built here for this machine.
set(HUETAP_ICON_RENDER "" CACHE FILEPATH
    "huetap_icon_render of a native build of these sources (empty: build one)")
if(HUETAP_ICON_RENDER)
    set(huetap_host_render ${HUETAP_ICON_RENDER})
    set(huetap_host_render_target "")
else()
    include(ExternalProject)
    set(huetap_host_render_dir ${CMAKE_BINARY_DIR}/host-icon-render)
    set(huetap_host_render_target huetap_host_icon_render)
    set(huetap_host_args -DHUETAP_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release)
    if(CMAKE_CROSSCOMPILING)
        # The build machine's compiler and Qt, found by that build itself.
        set(huetap_host_render ${huetap_host_render_dir}/huetap_icon_render)
    else()
        # Built on Windows: this build's compiler and Qt.
        set(huetap_host_render
            ${huetap_host_render_dir}/huetap_icon_render${CMAKE_EXECUTABLE_SUFFIX})
        string(REPLACE ";" "|" huetap_prefix_path "${CMAKE_PREFIX_PATH}")
        list(APPEND huetap_host_args -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
             -DCMAKE_PREFIX_PATH=${huetap_prefix_path})
    endif()
    ExternalProject_Add(huetap_host_icon_render
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/HostIconRender
        BINARY_DIR ${huetap_host_render_dir}
        LIST_SEPARATOR |
        CMAKE_ARGS ${huetap_host_args}
        BUILD_ALWAYS ON # its sources live outside its folder: its own build decides
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${huetap_host_render})
endif()

# 20, 24 and 40 are what 125 % and 150 % scaling take for the 16 and 32 ones.
set(HUETAP_ICO_SIZES 16 20 24 32 40 48 64 256 CACHE INTERNAL "Sizes in huetap.ico")
set(HUETAP_ICO ${CMAKE_CURRENT_BINARY_DIR}/huetap.ico)
add_custom_command(OUTPUT ${HUETAP_ICO}
    COMMAND ${huetap_host_render} --ico ${HUETAP_ICO} ${HUETAP_ICO_SIZES}
    DEPENDS ${huetap_host_render_target} ${huetap_host_render}
    COMMENT "Rendering huetap.ico"
    VERBATIM)

# The copyright line of the licence, as the file's properties show it.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE HUETAP_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

set(HUETAP_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/huetap.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/platform/win32/huetap.manifest.in ${HUETAP_MANIFEST}
               @ONLY)
set(huetap_rc ${CMAKE_CURRENT_BINARY_DIR}/huetap.rc)
configure_file(${PROJECT_SOURCE_DIR}/src/platform/win32/huetap.rc.in ${huetap_rc} @ONLY)
set_source_files_properties(${huetap_rc} PROPERTIES OBJECT_DEPENDS "${HUETAP_ICO};${HUETAP_MANIFEST}")
target_sources(huetap PRIVATE ${huetap_rc})
