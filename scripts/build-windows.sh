#!/usr/bin/env bash
# Cross-compiles the format core and varnick-cli for 64-bit Windows with
# mingw-w64, into build-win/ (the program is build-win/varnick-cli.exe, with
# no DLL beside it). With --test, also runs their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
varnick_install_missing "${varnick_packages[@]}"

jobs="$(nproc)"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-win -j"$jobs"
if [ "${1:-}" = --test ]; then
  ctest --test-dir build-win --output-on-failure -j"$jobs"
fi
