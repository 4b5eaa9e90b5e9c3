#!/usr/bin/env bash
# Builds Varnick for the browser with Debian's emscripten, into build-web/:
# the page in build-web/site/ (index.html, varnick.js, varnick-wasm.js), which
# any static web server can serve, e.g.
#   python3 -m http.server -d build-web/site
# With --test, also runs the browser build's tests in headless Chromium (and
# the page's end-to-end test in headless Firefox too).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
varnick_install_missing "${varnick_packages[@]}"
# Emscripten's tools are Node programs that need Debian's acorn module.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

jobs="$(nproc)"
cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-web -j"$jobs"
if [ "${1:-}" = --test ]; then
  ctest --test-dir build-web --output-on-failure
fi
