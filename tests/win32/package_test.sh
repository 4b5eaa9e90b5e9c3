#!/usr/bin/env bash
# The Windows zip, as scripts/package-windows.sh packs it from this build into
# a temporary folder: named for the version and the build's architecture
# (VARNICK_WINDOWS_ARCH, x64 or x86), holding exactly varnick.exe,
# varnick-cli.exe, the shell extension varnick-shell.dll and the read-me in
# one folder; each the very bytes of the build, 64-bit (PE32+) or 32-bit
# (PE32) as the build is, made for Windows Vista (6.0) on, the editor a GUI
# program whose manifest names the same processor and the tool a console
# one, importing no DLL but the system's own. (The installer beside it has a
# test of its own, installer_test.sh.)
set -euo pipefail
: "${VARNICK_SOURCE_DIR:?}" "${VARNICK_EXE:?}" "${VARNICK_CLI_EXE:?}" "${VARNICK_VERSION:?}" "${OBJDUMP:?}"
: "${VARNICK_WINDOWS_ARCH:?}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/varnick-package.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

build="$(dirname "$VARNICK_EXE")"
[ "$(dirname "$VARNICK_CLI_EXE")" = "$build" ] || fail "the two programs are not built into one folder"
case "$VARNICK_WINDOWS_ARCH" in
  # bits, objdump's name of the format, the optional header's magic, the
  # manifest's processor
  x64) bits=64 format=pei-x86-64 magic='020b[[:space:]]+\(PE32\+\)' processor=amd64 ;;
  x86) bits=32 format=pei-i386 magic='010b[[:space:]]+\(PE32\)' processor=x86 ;;
  *) fail "unknown architecture $VARNICK_WINDOWS_ARCH" ;;
esac
bash "$VARNICK_SOURCE_DIR/scripts/package-windows.sh" --arch "$VARNICK_WINDOWS_ARCH" --from "$build" --into "$WORK/out" \
  >"$WORK/package.log" 2>&1 || fail "the package script failed: $(cat "$WORK/package.log")"

name="varnick-$VARNICK_VERSION-win$bits"
[ "$(ls -A "$WORK/out" | tr '\n' ' ')" = "$name.msi $name.zip " ] ||
  fail "the output folder holds '$(ls -A "$WORK/out")', not just $name.zip and $name.msi"

# The members, in the zip's own listing, and each extracted; the archive's
# checksums are tested on the way.
python3 - "$WORK/out/$name.zip" "$WORK/unpacked" >"$WORK/members" <<'PY' || fail "the zip cannot be read"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    bad = archive.testzip()
    if bad:
        sys.exit("corrupt member " + bad)
    for info in archive.infolist():
        print(info.filename)
    archive.extractall(sys.argv[2])
PY
expected="$(printf '%s\n' "$name/" "$name/README.txt" "$name/varnick-cli.exe" "$name/varnick-shell.dll" "$name/varnick.exe")"
[ "$(sort "$WORK/members")" = "$expected" ] ||
  fail "the zip holds:
$(sort "$WORK/members")
expected:
$expected"

cmp "$WORK/unpacked/$name/varnick.exe" "$VARNICK_EXE" || fail "varnick.exe in the zip is not the build's"
cmp "$WORK/unpacked/$name/varnick-cli.exe" "$VARNICK_CLI_EXE" || fail "varnick-cli.exe in the zip is not the build's"
cmp "$WORK/unpacked/$name/varnick-shell.dll" "$build/varnick-shell.dll" || fail "varnick-shell.dll in the zip is not the build's"

# The read-me: short, for Notepad (every line ends in CR LF), naming the
# version and both programs.
readme="$WORK/unpacked/$name/README.txt"
lines="$(wc -l <"$readme")"
[ "$lines" -ge 3 ] && [ "$lines" -le 40 ] || fail "the read-me has $lines lines"
[ "$(grep -c $'\r$' "$readme")" -eq "$lines" ] || fail "not every line of the read-me ends in CR LF"
for word in "$VARNICK_VERSION" "$bits-bit" varnick.exe varnick-cli.exe varnick-shell.dll "regsvr32 /n /i:user"; do
  grep -qF "$word" "$readme" || fail "the read-me does not name $word"
done

# The system's own DLLs, which every Windows has; anything else (the
# compiler's run-time libraries above all) would have to lie beside the
# programs, and the zip holds none.
system_dll() {
  case "${1,,}" in
    kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | comdlg32.dll | advapi32.dll | shell32.dll | \
      ole32.dll | oleaut32.dll | shlwapi.dll | uxtheme.dll | msvcrt.dll) return 0 ;;
    *) return 1 ;;
  esac
}

check_program() {
  local file="$1" subsystem="$2" headers dll
  local name
  name="$(basename "$file")"
  headers="$("$OBJDUMP" -p "$file")" || fail "$OBJDUMP cannot read $name"
  grep -q "file format $format\$" <<<"$headers" || fail "$name is no $bits-bit Windows program"
  grep -Eq "^Magic[[:space:]]+$magic" <<<"$headers" || fail "$name has not the header of a $bits-bit program"
  # Windows Vista on: an older system refuses the program at once.
  local field
  for field in MajorOSystemVersion MajorSubsystemVersion; do
    grep -Eq "^$field[[:space:]]+6\$" <<<"$headers" || fail "$name is not made for Windows 6.0: $(grep "^$field" <<<"$headers")"
  done
  grep -Eq "^Subsystem[[:space:]]+[0-9a-f]+[[:space:]]+\\($subsystem\\)" <<<"$headers" ||
    fail "$name is not of the subsystem '$subsystem': $(grep '^Subsystem' <<<"$headers")"
  local dlls
  dlls="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")"
  [ -n "$dlls" ] || fail "no DLL imports found in $name (has the listing changed?)"
  while read -r dll; do
    system_dll "$dll" || fail "$name imports $dll, which is not one of the system's own DLLs"
  done <<<"$dlls"
  echo "$name: $(grep '^Subsystem' <<<"$headers" | sed 's/.*(//; s/)//'); imports $(tr '\n' ' ' <<<"$dlls")"
}
check_program "$WORK/unpacked/$name/varnick.exe" "Windows GUI"
# The manifest's own identity names the program's processor; Windows refuses
# a program whose manifest names another.
grep -aq "name=\"Varnick.Editor\" version=\"1.0.0.0\" processorArchitecture=\"$processor\"" \
  "$WORK/unpacked/$name/varnick.exe" || fail "the manifest of varnick.exe does not name the processor $processor"
check_program "$WORK/unpacked/$name/varnick-cli.exe" "Windows CUI"
check_program "$WORK/unpacked/$name/varnick-shell.dll" "Windows GUI"
echo "package: passed"
