# What the browser build (cmake/emscripten.cmake) needs beyond the toolchain.
#
# The window's handlers wait for a message box, a file dialog or a slice of
# a file as they do on the desktop; in the browser each of those is a
# promise, which Asyncify lets the C++ caller await. A failure in a handler
# is a C++ exception there too, so exceptions are on in every object.
add_compile_options(-fexceptions)
# Asyncify saves the waiting call's stack in a buffer of its own, which a
# test's deep stack (GoogleTest, the test, the driver) needs larger.
add_link_options(-fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 -sALLOW_MEMORY_GROWTH=1 --bind)
# The tests run in headless Chromium (tests/support/run_in_chromium.py).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/support/run_in_chromium.py)
# The browser's own code that a program calls is in src/vcl/web and
# src/platform; their JavaScript libraries are named where they are linked.
