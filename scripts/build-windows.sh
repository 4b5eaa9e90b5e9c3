#!/usr/bin/env bash
# Cross-compiles Varnick for Windows with mingw-w64: for 64-bit Windows into
# build-win/, or with --arch x86 for 32-bit Windows into build-win32/. Each
# holds the window on the Win32 widget set (varnick.exe), varnick-cli
# (varnick-cli.exe) and the shell extension (varnick-shell.dll), each
# statically linked, needing no DLL beside it. With --test, also runs their
# tests under Wine (the 32-bit ones under 32-bit Wine): the format core, the
# CLI, the class library's rule tables, the window and its end-to-end tests.
#
#   scripts/build-windows.sh [--arch x64|x86] [--test]
set -euo pipefail
cd "$(dirname "$0")/.."
arch=x64
test=""
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch="${2:-}"; shift 2 || shift ;;
    --test) test=1; shift ;;
    *) echo "usage: $0 [--arch x64|x86] [--test]" >&2; exit 2 ;;
  esac
done
case "$arch" in
  x64) build=build-win toolchain=cmake/mingw-w64.cmake ;;
  x86) build=build-win32 toolchain=cmake/mingw-w64-i686.cmake ;;
  *) echo "usage: $0 [--arch x64|x86] [--test]" >&2; exit 2 ;;
esac
source scripts/deps.sh
varnick_install_missing "${varnick_packages[@]}"

jobs="$(nproc)"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
if [ -n "$test" ]; then
  ctest --test-dir "$build" --output-on-failure -j"$jobs"
fi
