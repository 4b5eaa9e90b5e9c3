#!/usr/bin/env bash
# Builds the Debian package build-deb/varnick_<version>_amd64.deb: a Release
# build without tests, installed by CPack into the package, its library
# dependencies read from the binaries by dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
varnick_install_missing "${varnick_packages[@]}"

cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DVARNICK_TESTS=OFF -DVARNICK_BENCHMARKS=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB)
ls build-deb/varnick_*_amd64.deb
