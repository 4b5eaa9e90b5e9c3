# Cross-compiles Varnick for 64-bit Windows with Debian's mingw-w64 (the POSIX
# threads flavour, which std::thread and friends need). The programs run on
# this machine under Wine; see cmake/Windows.cmake for how tests reach it.
# cmake/mingw-w64-i686.cmake names the 32-bit compilers and includes this.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT DEFINED VARNICK_MINGW_TRIPLET)
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
  set(VARNICK_MINGW_TRIPLET x86_64-w64-mingw32)
endif()
set(CMAKE_C_COMPILER ${VARNICK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNICK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNICK_MINGW_TRIPLET}-windres)

# Libraries and headers come from the target's own root only: the host's
# /usr/include would bring glibc's headers in. Programs (code generators,
# Wine) still come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNICK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
