#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and packs them into
# dist/varnick-<version>-win64.zip: varnick.exe, varnick-cli.exe and a short
# read-me. Both programs are statically linked; nothing else is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

version="$(sed -n 's/^project(Varnick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
name="varnick-$version-win64"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp build-win/varnick.exe build-win/varnick-cli.exe "$stage/$name/"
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
mkdir -p dist
rm -f "dist/$name.zip.partial"
(cd "$stage" && zip -q -X -r "$OLDPWD/dist/$name.zip.partial" "$name")
mv -f "dist/$name.zip.partial" "dist/$name.zip"
echo "dist/$name.zip"
