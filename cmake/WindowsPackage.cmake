# The Windows package (cpack in the build folder): huetap.exe with the Qt
# DLLs, the platform and style plugins and the mingw runtime DLLs it needs,
# so that it runs on a Windows machine with nothing installed. A ZIP always,
# a 64-bit NSIS installer (Start-menu entries, the Apps entry, an uninstaller)
# where makensis exists.

# The Qt DLLs and plugins, wherever this Qt lives.
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

# The compiler's runtime. MinGW: next to Qt's DLLs in a tree built by
# scripts/windows/qt6-mingw.sh, else where the compiler keeps it.
if(MINGW)
    get_target_property(huetap_qtcore_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(huetap_qt_bin "${huetap_qtcore_dll}" DIRECTORY)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                    OUTPUT_VARIABLE huetap_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(huetap_gcc_dir "${huetap_libgcc}" DIRECTORY)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        find_file(huetap_runtime_${dll} ${dll}
                  HINTS ${huetap_qt_bin} ${huetap_gcc_dir} /usr/x86_64-w64-mingw32/lib
                  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
        if(NOT huetap_runtime_${dll})
            message(FATAL_ERROR "The mingw runtime ${dll} was not found for the package")
        endif()
        install(FILES ${huetap_runtime_${dll}} DESTINATION .)
    endforeach()
else()
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
    include(InstallRequiredSystemLibraries)
endif()

set(CPACK_PACKAGE_NAME Huetap)
set(CPACK_PACKAGE_VENDOR Huetap)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Clicks the mouse wherever a chosen colour shows")
set(CPACK_PACKAGE_FILE_NAME Huetap-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Huetap)
# One Apps entry whatever the version: a newer installer replaces it.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Huetap)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_LIST_DIR}/package-notice.txt)
# The installer is our own script (cmake/nsis/NSIS.template.in): a 64-bit
# program, for the 64-bit program it installs.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis)
set(CPACK_NSIS_INSTALLED_ICON_NAME huetap.exe)
set(CPACK_NSIS_MUI_ICON ${HUETAP_ICO})
set(CPACK_NSIS_MUI_UNIICON ${HUETAP_ICO})
set(CPACK_NSIS_DISPLAY_NAME "Huetap ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Huetap ${PROJECT_VERSION}")
set(CPACK_NSIS_URL_INFO_ABOUT "${HUETAP_HOME_URL}")
set(CPACK_NSIS_CONTACT "${HUETAP_MAIL}")
find_program(HUETAP_MAKENSIS makensis)
if(HUETAP_MAKENSIS)
    set(CPACK_GENERATOR ZIP NSIS)
else()
    set(CPACK_GENERATOR ZIP)
endif()
include(CPack)
