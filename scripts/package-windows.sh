#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and packs them into
# dist/varnick-<version>-win64.zip (varnick.exe, varnick-cli.exe, the shell
# extension varnick-shell.dll and a short read-me; all statically linked,
# nothing else is needed) and the installer dist/varnick-<version>-win64.msi,
# built with wixl from resources/windows/varnick.wxs.
#
#   --arch x86          the 32-bit build (build-win32/), into ...-win32.zip and .msi
#   --from DIR          pack the programs already built in DIR; build nothing
#   --into DIR          write the packages into DIR instead of dist/
#   --version VERSION   give the packages another version than the project's
#                       (the installer's test makes an older one to upgrade)
set -euo pipefail
from=""
into=""
version=""
arch=x64
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from="$(realpath "$2")"; shift 2 ;;
    --into) mkdir -p "$2"; into="$(realpath "$2")"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --arch) arch="${2:-}"; shift 2 || shift ;;
    *) echo "usage: $0 [--arch x64|x86] [--from BUILD_DIR] [--into OUT_DIR] [--version VERSION]" >&2; exit 2 ;;
  esac
done
# The architecture: wixl's name for it (that of --arch), the build, and the
# packages' suffix.
case "$arch" in
  x64) build=build-win bits=win64 ;;
  x86) build=build-win32 bits=win32 ;;
  *) echo "usage: $0 [--arch x64|x86] [--from BUILD_DIR] [--into OUT_DIR] [--version VERSION]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
if [ -z "$from" ]; then
  bash scripts/build-windows.sh --arch "$arch"
  from="$PWD/$build"
fi
[ -n "$into" ] || into="$PWD/dist"

[ -n "$version" ] || version="$(sed -n 's/^project(Varnick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
name="varnick-$version-$bits"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp "$from/varnick.exe" "$from/varnick-cli.exe" "$from/varnick-shell.dll" "$stage/$name/"
# The read-me in Windows line endings, for Notepad.
sed 's/$/\r/' > "$stage/$name/README.txt" <<TEXT
Varnick $version for ${bits#win}-bit Windows (Vista or later)

varnick.exe      the editor for the header of GXE files: Load, Save, Save As,
                 Save BMP, and the icon frames with their animation.
varnick-cli.exe  the same operations from the command line, for scripts:
                 varnick-cli --help lists the commands.

varnick-shell.dll  thumbnails and details of GXE files in Explorer.

Texts are bytes in the system's code page. Save changes only the first 108
bytes of a GXE file; Save As writes a copy; nothing else is touched. Both
programs run from any folder and need no installation.

Explorer shows each GXE file's icon as its thumbnail once the shell
extension is registered. For yourself alone (no administrator needed), in
this folder:

    regsvr32 /n /i:user varnick-shell.dll

and "regsvr32 /u /n /i:user varnick-shell.dll" to take it away again (do
that before you move or delete the folder). The installer
varnick-$version-$bits.msi registers it for everyone, with a Start-menu
entry, and with it the Details columns title, company, ID and frame count,
which Windows takes only from a registration for the whole machine.
TEXT
mkdir -p "$into"
rm -f "$into/$name.zip.partial"
(cd "$stage" && zip -q -X -r "$into/$name.zip.partial" "$name")
mv -f "$into/$name.zip.partial" "$into/$name.zip"

# The installer. wixl takes its files by names relative to the folder it
# runs in, and the package's size (for the installed programs list) in KiB.
msi="$stage/msi"
mkdir "$msi"
cp "$from/varnick.exe" "$from/varnick-cli.exe" "$from/varnick-shell.dll" "$msi/"
lists=()
while IFS='=' read -r list value; do
  [ -n "$list" ] && lists+=(-D "$list=$value")
done < resources/windows/property-lists.txt
size="$(du -k -c "$msi"/* | tail -n 1 | cut -f 1)"
(cd "$msi" && wixl -a "$arch" -D "Version=$version" -D "Arch=$arch" -D "SizeKiB=$size" "${lists[@]}" \
   -o varnick.msi "$OLDPWD/resources/windows/varnick.wxs")
# wixl knows no Environment element: the PATH feature's one row, and the
# two actions that write and remove it, go in afterwards.
cp resources/windows/Environment.idt "$msi/"
msibuild "$msi/varnick.msi" -i "$msi/Environment.idt"
msibuild "$msi/varnick.msi" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)"
msibuild "$msi/varnick.msi" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
mv -f "$msi/varnick.msi" "$into/$name.msi.partial"
mv -f "$into/$name.msi.partial" "$into/$name.msi"
for package in zip msi; do
  if [ "$into" = "$PWD/dist" ]; then echo "dist/$name.$package"; else echo "$into/$name.$package"; fi
done
