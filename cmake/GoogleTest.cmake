# GoogleTest for the tests: the installed package, or else (a cross build,
# for which Debian ships no library) built from the sources Debian's
# googletest package puts in /usr/src/googletest.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
    set(HUETAP_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build")
    if(NOT EXISTS ${HUETAP_GTEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest not found: install libgtest-dev (native) "
                            "or googletest (its sources, for a cross build)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${HUETAP_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
