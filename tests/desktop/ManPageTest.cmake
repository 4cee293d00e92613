# The manual page's ENVIRONMENT section names every way the program can run
# and the variables that choose it:
#   cmake -DMAN_PAGE=<build>/desktop/huetap.1 -P ManPageTest.cmake
file(READ "${MAN_PAGE}" page)
string(REGEX MATCH "\n\\.SH ENVIRONMENT\n.*" section "${page}")
string(REGEX REPLACE "^\n\\.SH ENVIRONMENT\n" "" section "${section}")
string(REGEX REPLACE "\n\\.SH .*" "" section "${section}")
set(failures 0)
foreach(word wlr-screencopy "desktop portal" XWayland WAYLAND_DISPLAY DISPLAY
             DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP)
    string(FIND "${section}" "${word}" at)
    if(at LESS 0)
        message(SEND_ERROR "ENVIRONMENT does not name ${word}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures EQUAL 0)
    message(STATUS "man page: ENVIRONMENT names every backend and variable")
endif()
