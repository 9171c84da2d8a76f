# blc_version: the header blc/Version.h with the project version, for any
# program that reports it (the hack's --version); the saver's version
# resource takes the same numbers in saver/.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${PROJECT_BINARY_DIR}/generated/version/blc/Version.h @ONLY)
add_library(blc_version INTERFACE)
target_include_directories(blc_version INTERFACE ${PROJECT_BINARY_DIR}/generated/version)
# For scripts that name files after the version (scripts/package.sh).
file(WRITE ${PROJECT_BINARY_DIR}/version.txt "${PROJECT_VERSION}\n")
