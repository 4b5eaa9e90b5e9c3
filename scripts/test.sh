#!/usr/bin/env bash
# Installs what is missing, builds Varnick and runs every test: once in build/,
# then again with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/,
# then the fuzz targets for a short while in build-fuzz/, then the Windows
# build (the window, the class library and varnick-cli) in build-win/ under
# Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
varnick_install_missing "${varnick_packages[@]}"

jobs="$(nproc)"

echo "== Plain build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVARNICK_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== Fuzz targets (libFuzzer with clang), a short run each"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVARNICK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$jobs"
bash scripts/fuzz.sh 30

echo "== Windows build, tested under Wine"
bash scripts/build-windows.sh --test
