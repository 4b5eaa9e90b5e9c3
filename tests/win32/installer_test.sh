#!/usr/bin/env bash
# The Windows installer, as scripts/package-windows.sh builds it from this
# build, installed with Wine's msiexec into a prefix made for this test
# alone: first a package of a lower version, then this one over it (an
# upgrade in place), then every part checked (the files, the Start-menu
# entry, the file type, the shell extension's keys, the installed programs
# entry, the PATH), the installed extension asked for a thumbnail as
# Explorer asks, and at last msiexec /x, after which nothing of Varnick is
# left in the prefix's files or registry. VARNICK_WINDOWS_ARCH (x64 or x86)
# is the build's architecture: a 32-bit build's package goes into a 32-bit
# prefix (VARNICK_WINEARCH) and is listed as "Varnick (32-bit)".
set -euo pipefail
: "${VARNICK_SOURCE_DIR:?}" "${VARNICK_BUILD_DIR:?}" "${VARNICK_VERSION:?}" "${VARNICK_WINE:?}" "${VARNICK_WINESERVER:?}"
: "${SHELL_PROBE:?}" "${VARNICK_WINDOWS_ARCH:?}" "${VARNICK_WINEARCH:?}"
case "$VARNICK_WINDOWS_ARCH" in
  x64) bits=win64 product_name=Varnick ;;
  x86) bits=win32 product_name="Varnick (32-bit)" ;;
  *) echo "unknown architecture $VARNICK_WINDOWS_ARCH" >&2; exit 1 ;;
esac
WORK="$(mktemp -d "${TMPDIR:-/tmp}/varnick-installer.XXXXXX")"
# No Mono or Gecko, no debugger, and no menu builder: Wine's would copy the
# Start-menu entry into this machine's own desktop menus.
export WINEPREFIX="$WORK/prefix" WINEARCH="$VARNICK_WINEARCH" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d' LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$VARNICK_WINESERVER" -k </dev/null >/dev/null 2>&1 || :
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
wine() { "$VARNICK_WINE" "$@" </dev/null; }
# One value of a key as "reg query" prints it ("" for the default value),
# or nothing when there is none.
value() {
  local key="$1" name="${2:-}" out
  if [ -z "$name" ]; then out="$(wine reg query "$key" /ve 2>/dev/null)" || return 0
  else out="$(wine reg query "$key" /v "$name" 2>/dev/null)" || return 0; fi
  sed -n 's/\r$//; s/^    .*    REG_[A-Z_]*    //p' <<<"$out" | head -n 1
}
expect() {  # expect WHAT ACTUAL WANTED
  [ "$2" = "$3" ] || fail "$1 is '$2', not '$3'"
}

older="1.2.1"
pack() { bash "$VARNICK_SOURCE_DIR/scripts/package-windows.sh" --arch "$VARNICK_WINDOWS_ARCH" --from "$VARNICK_BUILD_DIR" "$@"; }
pack --into "$WORK/new" >"$WORK/pack.log" 2>&1 || fail "the package script failed: $(cat "$WORK/pack.log")"
pack --into "$WORK/old" --version "$older" >"$WORK/pack.log" 2>&1 || fail "the package script failed: $(cat "$WORK/pack.log")"
msi="$WORK/new/varnick-$VARNICK_VERSION-$bits.msi"
[ -f "$msi" ] || fail "no $(basename "$msi") beside the zip: $(ls "$WORK/new")"
echo "installer: $(stat -c %s "$msi") bytes"

wine wineboot --init >/dev/null 2>&1 || fail "the prefix cannot be made"
"$VARNICK_WINESERVER" -p </dev/null >/dev/null 2>&1 || :

uninstall_entries() {  # the installed programs list's entries of Varnick, as "KEY VERSION"
  local key
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | tr -d '\r' |
    grep -i '^HKEY' | while read -r key; do
      [ "$(value "$key" DisplayName)" = "$product_name" ] && echo "$key $(value "$key" DisplayVersion)"
    done
}

environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
# The older version without its PATH feature, as a user may leave it out;
# the upgrade then with every feature.
wine msiexec /i "Z:$WORK/old/varnick-$older-$bits.msi" ADDLOCAL=Varnick /qn || fail "msiexec /i of version $older failed"
[ "$(uninstall_entries | cut -d' ' -f2)" = "$older" ] || fail "version $older is not listed as installed"
case "$(value "$environment" PATH)" in *Varnick*) fail "the PATH feature was left out, yet the PATH names Varnick" ;; esac
wine msiexec /i "Z:$msi" ADDLOCAL=ALL /qn || fail "msiexec /i of the upgrade failed"
entries="$(uninstall_entries)"
[ "$(wc -l <<<"$entries")" -eq 1 ] && [ "${entries##* }" = "$VARNICK_VERSION" ] ||
  fail "after the upgrade the installed programs list holds: $entries"
entry="${entries% *}"

# The files, the very bytes of the build.
folder="$WINEPREFIX/drive_c/Program Files/Varnick"
for file in varnick.exe varnick-cli.exe varnick-shell.dll; do
  cmp -s "$folder/$file" "$VARNICK_BUILD_DIR/$file" || fail "$file is not installed as built"
done
[ "$(ls "$folder" | wc -l)" -eq 3 ] || fail "the program folder holds: $(ls "$folder")"
# The Start-menu entry: Wine puts the Start menu of every user into the
# installing user's own.
shortcut="$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Varnick.lnk')"
[ -n "$shortcut" ] || fail "no Start-menu entry Varnick"
grep -qa 'varnick.exe' "$shortcut" || fail "the Start-menu entry does not start varnick.exe"

dir='C:\Program Files\Varnick'
classes='HKLM\Software\Classes'
expect "the file type of .gxe" "$(value "$classes\\.gxe")" Varnick.GxeFile
expect "the file type's name" "$(value "$classes\\Varnick.GxeFile")" "GXE Program"
expect "the file type's icon" "$(value "$classes\\Varnick.GxeFile\\DefaultIcon")" "\"$dir\\varnick.exe\",0"
thumbnail="$(value "$classes\\.gxe\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}")"
property="$(value 'HKLM\Software\Microsoft\Windows\CurrentVersion\PropertySystem\PropertyHandlers\.gxe')"
[ -n "$thumbnail" ] && [ -n "$property" ] || fail "the handlers of .gxe are not registered"
for class in "$thumbnail" "$property"; do
  expect "the DLL of class $class" "$(value "$classes\\CLSID\\$class\\InprocServer32")" "$dir\\varnick-shell.dll"
done
while IFS='=' read -r list names; do
  [ -n "$list" ] || continue
  expect "the file type's $list" "$(value "$classes\\SystemFileAssociations\\.gxe" "$list")" "$names"
done <"$VARNICK_SOURCE_DIR/resources/windows/property-lists.txt"
expect "the entry's publisher" "$(value "$entry" Publisher)" Varnick
product="$(value "$entry" UninstallString | sed 's/.*\({[^}]*}\).*/\1/')"
packed="$(python3 -c 'import sys; g = sys.argv[1].strip("{}").replace("-", "")
print(g[:8][::-1] + g[8:12][::-1] + g[12:16][::-1] + "".join(g[i:i+2][::-1] for i in range(16, 32, 2)))' "$product")"
icon="$(value "HKLM\\Software\\Classes\\Installer\\Products\\$packed" ProductIcon)"
[ -n "$icon" ] && [ -f "$WINEPREFIX/drive_c/${icon#C:\\}" ] 2>/dev/null ||
  [ -n "$(find "$WINEPREFIX/drive_c/windows/Installer" -iname varnick.ico)" ] || fail "the entry has no icon ($icon)"
# The size the list shows comes from the package's ARPSIZE, in KiB (Wine's
# msiexec lists 0 whatever the package says, so the package is read).
size="$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ARPSIZE\t//p')"
files_kib="$(du -k -c "$folder"/* | tail -n 1 | cut -f 1)"
expect "the package's ARPSIZE" "$size" "$files_kib"
path="$(value "$environment" PATH)"
case ";$path;" in *";$dir\\;"* | *";$dir;"*) ;; *) fail "varnick-cli's folder is not on the PATH: $path" ;; esac

# The installed handlers, asked as Explorer asks, over a fixture.
python3 - "$WORK/game.gxe" <<'PY'
import struct, sys
header = struct.pack("<I", 108) + b"GAME0042" + b"Space Race".ljust(64, b"\0") + b"Acme".ljust(32, b"\0")
header += bytes(20) + struct.pack("<I", 2 * 1024)
frames = bytes((i * 37 + i // 32) % 256 for i in range(2048))
open(sys.argv[1], "wb").write(header + frames)
PY
probe="$(wine "$SHELL_PROBE" "Z:$WORK/game.gxe" 256 2>&1 | tr -d '\r')" || fail "the installed handlers: $probe"
grep -qxF "server $dir\\varnick-shell.dll" <<<"$probe" || fail "the thumbnail class is not the installed DLL: $probe"
grep -qxF "thumbnail 256x256 frame 0" <<<"$probe" || fail "the installed handler's thumbnail: $probe"
grep -qxF "title Space Race" <<<"$probe" || fail "the installed handler's title: $probe"

wine msiexec /x "Z:$msi" /qn || fail "msiexec /x failed"
[ -z "$(uninstall_entries)" ] || fail "still listed as installed: $(uninstall_entries)"
# Everything is written out: the registry is read from the prefix's files.
"$VARNICK_WINESERVER" -k </dev/null >/dev/null 2>&1 || :
"$VARNICK_WINESERVER" -w </dev/null >/dev/null 2>&1 || :
left="$(find "$WINEPREFIX/drive_c" -iname '*varnick*')"
[ -z "$left" ] || fail "files left behind: $left"
left="$(grep -n -i -E 'varnick|\.gxe|45E1B58B-2B5F-4C56-B2C5-F32D45735AA6|8BB8C183-FD90-4396-87F9-773E7100FF43' \
  "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" || :)"
[ -z "$left" ] || fail "registry entries left behind: $left"
echo "installer: passed"
