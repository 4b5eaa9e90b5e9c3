#!/usr/bin/env bash
# Cross-compiles Varnick for 64-bit Windows with mingw-w64, into build-win/:
# the window on the Win32 widget set (build-win/varnick.exe) and varnick-cli
# (build-win/varnick-cli.exe), with no DLL beside them. With --test, also
# runs their tests under Wine: the format core, the CLI, the class library's
# rule tables, the window and its end-to-end tests.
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
