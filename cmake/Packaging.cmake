# The Debian package of the Linux hack (cpack in the native tree):
# binaryledclock_<version>_amd64.deb with its copyright and changelog, and the
# runtime dependencies read from the binary.
set(BLC_DEB_MAINTAINER "The Binary LED Clock authors <maintainers@binaryledclock.example>")
set(doc ${PROJECT_BINARY_DIR}/packaging/doc)

# The copyright file in Debian's machine-readable form, the licence from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" license "${license}")
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " BLC_DEB_LICENSE " ${license}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${doc}/copyright @ONLY)

# The changelog, dated by SOURCE_DATE_EPOCH (the commit's date when packaging)
# and compressed without a name or time in the gzip header; changelog.gz, not
# changelog.Debian.gz, as the version has no Debian revision.
string(TIMESTAMP BLC_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${doc}/changelog @ONLY)
find_program(BLC_GZIP gzip REQUIRED)
execute_process(COMMAND ${BLC_GZIP} -n -9 -c ${doc}/changelog
                OUTPUT_FILE ${doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${doc}/copyright ${doc}/changelog.gz DESTINATION share/doc/binaryledclock)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME binaryledclock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BLC_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BLC_WEBSITE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "binary LED clock screen saver for XScreenSaver")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The time of day in binary on a black screen: a row of five red LED lamps\n"
  "for the hour, six for the minute and six for the second, brought up to date\n"
  "twice a second. At each full hour it can play a chime from a wave file.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Smaller than gzip, and no time in its header.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
include(CPack)
