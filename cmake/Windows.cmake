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
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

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
find_program(VARNICK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VARNICK_WINE NAMES wine64 wine)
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
