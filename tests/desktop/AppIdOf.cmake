# Prints the application id of one web address:
#   cmake -DSOURCE_DIR=<repo> -DURL=<address> -P AppIdOf.cmake
include(${SOURCE_DIR}/cmake/AppId.cmake)
huetap_app_id(id "${URL}")
message(STATUS "${id}")
