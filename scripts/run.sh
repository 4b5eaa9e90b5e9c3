#!/usr/bin/env bash
# Installs what is missing, builds Varnick and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."

# The editor is a window: without a display Qt would only abort after the
# build, with advice about reinstalling that does not apply.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  {
    echo "scripts/run.sh: there is no display to show the editor on (DISPLAY and WAYLAND_DISPLAY are unset)."
    echo "Run it from a desktop session, or over ssh -X. Without a display, build with scripts/test.sh"
    echo "and use build/varnick-cli, which needs none."
  } >&2
  exit 1
fi

source scripts/deps.sh
varnick_install_missing "${varnick_packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target varnick -j"$(nproc)"
exec build/varnick
