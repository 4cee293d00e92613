# The application id: the maker's web address reversed into reverse-DNS form
# (https://huetap.example.org/ gives org.example.huetap), so that a packager
# who sets HUETAP_HOME_URL gets an id in the maker's own name space. The
# desktop file, the icons, the metainfo and the running program's desktop
# file name all use it, which is how docks and menus match them up.
#   huetap_app_id(<out-var> <url>)
function(huetap_app_id out url)
    string(TOLOWER "${url}" host)
    string(REGEX REPLACE "^[a-z][a-z0-9+.-]*://" "" host "${host}") # scheme
    string(REGEX REPLACE "[/?#].*$" "" host "${host}")              # path
    string(REGEX REPLACE "^.*@" "" host "${host}")                  # user
    string(REGEX REPLACE ":[0-9]*$" "" host "${host}")              # port
    string(REGEX REPLACE "^www\\." "" host "${host}")
    if(NOT host MATCHES "^[a-z0-9-]+(\\.[a-z0-9-]+)+$")
        message(FATAL_ERROR "HUETAP_HOME_URL '${url}' has no host name to derive "
                            "the application id from (like https://huetap.example.org/)")
    endif()
    string(REPLACE "." ";" labels "${host}")
    list(REVERSE labels)
    list(GET labels -1 last)
    if(NOT last STREQUAL "huetap")
        list(APPEND labels huetap)
    endif()
    # Each part must be a valid D-Bus name element: no hyphen, no leading digit.
    set(parts "")
    foreach(label IN LISTS labels)
        string(REPLACE "-" "_" label "${label}")
        if(label MATCHES "^[0-9]")
            set(label "_${label}")
        endif()
        list(APPEND parts "${label}")
    endforeach()
    list(JOIN parts "." id)
    set(${out} "${id}" PARENT_SCOPE)
endfunction()
