# Cross-compiles Varnick for 32-bit Windows (PE32, x86) with Debian's
# mingw-w64, the i686 compilers of the POSIX threads flavour. Everything else
# is as in the 64-bit build; the programs run here under 32-bit Wine
# (/usr/lib/wine/wine, package wine32), in a 32-bit prefix of their own.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VARNICK_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
