# Builds Varnick to WebAssembly with Debian's emscripten (em++), for the
# page in build-web/site/. Debian's own platform file does the work; this one
# adds what these machines need around it.
#
# Emscripten's tools are Node programs that need the acorn module, which
# Debian installs under /usr/share/nodejs; a node other than Debian's own
# does not look there.
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten)
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)

# The same for every compile and link that the build itself runs.
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH})
