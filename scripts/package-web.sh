#!/usr/bin/env bash
# Builds the page (scripts/build-web.sh) and copies its one-file form to
# dist/varnick-<version>-web.html: one HTML file with the WebAssembly inside,
# which works opened straight from the disk and offline. For a web server,
# serve build-web/site/ instead.
#
#   --into DIR   write the page into DIR instead of dist/
set -euo pipefail
into=""
while [ $# -gt 0 ]; do
  case "$1" in
    --into) mkdir -p "$2"; into="$(realpath "$2")"; shift 2 ;;
    *) echo "usage: $0 [--into OUT_DIR]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
[ -n "$into" ] || into="$PWD/dist"
mkdir -p "$into"

version="$(sed -n 's/^project(Varnick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
cp build-web/varnick-web.html "$into/varnick-$version-web.html"
echo "$into/varnick-$version-web.html"
