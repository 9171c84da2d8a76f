# Cross-builds the Linux tree for another Debian architecture with Debian's
# cross compilers and the multiarch libraries of this machine:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/debian-cross.cmake -DBLC_DEB_ARCH=arm64 ...
# (packages crossbuild-essential-ARCH and the -dev packages as ARCH, e.g.
# libx11-dev:arm64; scripts/deps.sh cross ARCH installs them). Programs of the
# build run under qemu-user (qemu-user-static on Debian 12, qemu-user on 13),
# called directly, so nothing is registered with the kernel; an architecture
# this machine runs itself (i386 on amd64) needs none.
set(BLC_DEB_ARCH "" CACHE STRING "The Debian architecture to build for (arm64, armhf, i386, s390x, ...)")
# try_compile's projects read this file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BLC_DEB_ARCH)
if(NOT BLC_DEB_ARCH)
  message(FATAL_ERROR "debian-cross.cmake: give the architecture, e.g. -DBLC_DEB_ARCH=arm64")
endif()

function(blc_deb_arch_var name arch out)
  execute_process(COMMAND dpkg-architecture -a${arch} -q${name} OUTPUT_VARIABLE value
                  ERROR_QUIET RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR NOT value)
    message(FATAL_ERROR "debian-cross.cmake: dpkg-architecture knows no architecture ${arch}")
  endif()
  set(${out} ${value} PARENT_SCOPE)
endfunction()
blc_deb_arch_var(DEB_HOST_GNU_TYPE ${BLC_DEB_ARCH} triplet)
blc_deb_arch_var(DEB_HOST_GNU_CPU ${BLC_DEB_ARCH} cpu)
blc_deb_arch_var(DEB_HOST_MULTIARCH ${BLC_DEB_ARCH} multiarch)
blc_deb_arch_var(DEB_BUILD_ARCH ${BLC_DEB_ARCH} build_arch)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
# pkgconf:ARCH's wrapper reads the multiarch folder of ARCH only.
set(PKG_CONFIG_EXECUTABLE ${triplet}-pkg-config CACHE FILEPATH "pkg-config for ${BLC_DEB_ARCH}")
if(NOT DEFINED CACHE{CMAKE_CROSSCOMPILING_EMULATOR} AND
   NOT (BLC_DEB_ARCH STREQUAL "i386" AND build_arch STREQUAL "amd64"))
  # qemu names some processors otherwise than GNU does.
  set(qemu_cpu ${cpu})
  if(cpu MATCHES "^i[3-6]86$")
    set(qemu_cpu i386)
  elseif(cpu STREQUAL "powerpc64le")
    set(qemu_cpu ppc64le)
  elseif(cpu STREQUAL "powerpc64")
    set(qemu_cpu ppc64)
  elseif(cpu STREQUAL "powerpc")
    set(qemu_cpu ppc)
  endif()
  find_program(BLC_QEMU NAMES qemu-${qemu_cpu}-static qemu-${qemu_cpu} NO_CMAKE_FIND_ROOT_PATH)
  if(NOT BLC_QEMU)
    message(FATAL_ERROR "debian-cross.cmake: no qemu-${qemu_cpu}-static to run ${BLC_DEB_ARCH} "
                        "programs (package qemu-user-static, or qemu-user on Debian 13)")
  endif()
  # -L /: the architecture's loader and libraries are the machine's multiarch ones.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BLC_QEMU};-L;/ CACHE STRING "Runs ${BLC_DEB_ARCH} programs")
endif()
