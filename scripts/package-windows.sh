#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and packs them into
# dist/varnick-<version>-win64.zip: varnick.exe, varnick-cli.exe and a short
# read-me. Both programs are statically linked; nothing else is needed.
#
#   --from DIR   pack the programs already built in DIR; build nothing
#   --into DIR   write the zip into DIR instead of dist/
set -euo pipefail
from=""
into=""
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from="$(realpath "$2")"; shift 2 ;;
    --into) mkdir -p "$2"; into="$(realpath "$2")"; shift 2 ;;
    *) echo "usage: $0 [--from BUILD_DIR] [--into OUT_DIR]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
if [ -z "$from" ]; then
  bash scripts/build-windows.sh
  from="$PWD/build-win"
fi
[ -n "$into" ] || into="$PWD/dist"

version="$(sed -n 's/^project(Varnick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
name="varnick-$version-win64"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp "$from/varnick.exe" "$from/varnick-cli.exe" "$stage/$name/"
# The read-me in Windows line endings, for Notepad.
sed 's/$/\r/' > "$stage/$name/README.txt" <<TEXT
Varnick $version for 64-bit Windows

varnick.exe      the editor for the header of GXE files: Load, Save, Save As,
                 Save BMP, and the icon frames with their animation.
varnick-cli.exe  the same operations from the command line, for scripts:
                 varnick-cli --help lists the commands.

Texts are single bytes in the Windows-1252 code page. Save changes only the
first 108 bytes of a GXE file; Save As writes a copy; nothing else is touched.
Both programs run from any folder and need no installation.
TEXT
mkdir -p "$into"
rm -f "$into/$name.zip.partial"
(cd "$stage" && zip -q -X -r "$into/$name.zip.partial" "$name")
mv -f "$into/$name.zip.partial" "$into/$name.zip"
if [ "$into" = "$PWD/dist" ]; then echo "dist/$name.zip"; else echo "$into/$name.zip"; fi
