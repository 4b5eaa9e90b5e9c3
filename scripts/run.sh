#!/usr/bin/env bash
# Installs what is missing, builds Varnick and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
varnick_install_missing "${varnick_packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target varnick -j"$(nproc)"
exec build/varnick
