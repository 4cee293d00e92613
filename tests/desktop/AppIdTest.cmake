# The application id derived from the maker's web address, case by case:
#   cmake -DSOURCE_DIR=<repo> -P AppIdTest.cmake
include(${SOURCE_DIR}/cmake/AppId.cmake)
set(cases
    "default|https://huetap.example.org/|org.example.huetap"
    "no_slash|https://huetap.example.org|org.example.huetap"
    "www_port_path|http://www.Maker-Soft.com:8080/tools/?x=1|com.maker_soft.huetap"
    "bare_domain|https://example.org|org.example.huetap"
    "digit_label|https://3d.tools.io/huetap/|io.tools._3d.huetap"
    "user_info|https://me@apps.example.net/|net.example.apps.huetap")
set(failures 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 url)
    list(GET fields 2 expected)
    huetap_app_id(id "${url}")
    if(NOT id STREQUAL expected)
        message(SEND_ERROR "${name}: ${url} gives ${id}, not ${expected}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures EQUAL 0)
    message(STATUS "app id: all cases pass")
endif()
