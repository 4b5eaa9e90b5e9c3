# What the Windows build (cmake/mingw-w64.cmake) needs beyond the toolchain:
# a static runtime, Unicode system calls, the host's header-only libraries,
# and Wine to run the programs and tests on this machine.

# Programs that need no DLL beside them: the C and C++ runtimes and the
# threads library are linked in; only system DLLs are left.
# Sections start on page boundaries in the file as in memory, so a loader can
# map them from the file as they are needed. Wine copies sections aligned
# only to 512 bytes, which made the whole 1.4 MiB of code and tables
# varnick.exe's private memory from the start.
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--file-alignment,4096)
# The wide (UTF-16) form of every system call, and a lean windows.h.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
# The oldest system the programs run on is Windows Vista (6.0): the file
# routines need its calls (GetFileInformationByHandleEx and
# SetFileInformationByHandle, GetFinalPathNameByHandleW, GetTickCount64), and
# icons are decoded by its Imaging Component. The headers then declare
# nothing newer, so a newer call is looked up when present
# (GetProcAddress), never linked; and the programs' headers say 6.0, so an
# older system refuses them at once instead of failing on a missing call.
add_compile_definitions(_WIN32_WINNT=0x0600 WINVER=0x0600)
# The one newer name the window needs is a message, not a call: Windows 8.1
# and later send WM_DPICHANGED when the window moves to a monitor of another
# DPI; older systems never send it.
add_compile_definitions(WM_DPICHANGED=0x02E0)
add_link_options(-Wl,--major-os-version,6,--minor-os-version,0,--major-subsystem-version,6,--minor-subsystem-version,0)

# 64-bit or 32-bit: VARNICK_WINDOWS_ARCH is the name that
# scripts/build-windows.sh --arch takes, VARNICK_MANIFEST_ARCH the
# processor's in a manifest (Windows refuses a program whose manifest names
# another), VARNICK_WINEARCH that of Wine's prefix. With wine32 installed,
# /usr/bin/wine is the 32-bit loader, which cannot run a 64-bit prefix
# ("could not load kernel32.dll"), so the loader is named exactly: wine64
# for PE32+ programs, wine (package wine32) for PE32 ones.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VARNICK_WINDOWS_ARCH x86)
  set(VARNICK_MANIFEST_ARCH x86)
  set(VARNICK_WINEARCH win32)
  set(varnick_wine_names wine)
  # A function the system or the run-time library calls as __stdcall (which
  # takes its arguments off the stack itself) but that is defined with the
  # C convention would leave the caller's stack 4 bytes a parameter off; the
  # linker would quietly tie the two names together. It refuses instead.
  add_link_options(-Wl,--disable-stdcall-fixup)
  # Floating point in SSE2 registers, as on x86-64, not on the x87 stack: the
  # x87 keeps 80-bit intermediates and rounds them only when it spills, so
  # the colour mapping of an icon import could choose another palette entry
  # for a colour near a tie than the 64-bit and Linux programs do. Every
  # processor that runs 32-bit Windows 8 or later has SSE2, and so has nearly
  # every one that runs Vista.
  add_compile_options(-msse2 -mfpmath=sse)
else()
  set(VARNICK_WINDOWS_ARCH x64)
  set(VARNICK_MANIFEST_ARCH amd64)
  set(VARNICK_WINEARCH win64)
  set(varnick_wine_names wine64 wine)
endif()

# The programs' manifest, for their processor.
set(VARNICK_MANIFEST_FILE ${PROJECT_BINARY_DIR}/varnick.manifest)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/varnick.manifest.in ${VARNICK_MANIFEST_FILE} @ONLY)

# CLI11, nlohmann-json and stb are header-only and come from Debian's
# /usr/include. That folder cannot be on the cross compiler's include path
# (glibc's headers would shadow the target's), so a folder in the build tree
# links to just these libraries' folders.
set(VARNICK_HOST_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VARNICK_HOST_HEADERS})
foreach(folder CLI nlohmann stb)
  if(EXISTS /usr/include/${folder})
    file(CREATE_LINK /usr/include/${folder} ${VARNICK_HOST_HEADERS}/${folder} SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS ${VARNICK_HOST_HEADERS}/CLI/CLI.hpp OR NOT EXISTS ${VARNICK_HOST_HEADERS}/nlohmann/json.hpp)
  message(FATAL_ERROR "The Windows build needs Debian's libcli11-dev and nlohmann-json3-dev")
endif()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${VARNICK_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${VARNICK_HOST_HEADERS})
# The find_package calls of the other folders find these targets already there.
set(CLI11_FOUND TRUE)
set(nlohmann_json_FOUND TRUE)

# Paths that tests hand to a program of this build, as Wine sees them: its
# drive Z: is the host's root.
set(VARNICK_HOST_ROOT "Z:")

# Wine runs the programs: the build's test discovery and CTest go through
# tools/wine-run, which keeps Wine's state in a throw-away prefix in the build
# folder, quiet and without a display.
find_program(VARNICK_WINE NAMES ${varnick_wine_names} PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(VARNICK_WINEARCH STREQUAL win64)
  find_program(VARNICK_WINE NAMES wine64 wine)
endif()
find_program(VARNICK_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VARNICK_WINESERVER NAMES wineserver)
if(VARNICK_WINE AND VARNICK_WINESERVER)
  set(VARNICK_WINEPREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.in ${PROJECT_BINARY_DIR}/tools/wine-run
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
                 @ONLY)
  set(VARNICK_WINE_RUN ${PROJECT_BINARY_DIR}/tools/wine-run)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNICK_WINE_RUN})
  endif()
  if(NOT EXISTS ${VARNICK_WINEPREFIX}/system.reg)
    message(STATUS "Making the Wine prefix ${VARNICK_WINEPREFIX}")
    execute_process(COMMAND ${VARNICK_WINE_RUN} --init)
  endif()
else()
  message(WARNING "Wine not found: the Windows build's tests cannot run here")
endif()
