# What the browser build (cmake/emscripten.cmake) needs beyond the toolchain.
#
# The window's handlers wait for a message box, a file dialog or a slice of
# a file as they do on the desktop; in the browser each of those is a
# promise, which Asyncify lets the C++ caller await. A failure in a handler
# is a C++ exception there too, so exceptions are on in every object.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sASYNCIFY -sALLOW_MEMORY_GROWTH=1 --bind)
# The browser's own code that a program calls is in src/vcl/web and
# src/platform; their JavaScript libraries are named where they are linked.
