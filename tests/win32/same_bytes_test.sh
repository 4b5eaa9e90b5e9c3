#!/usr/bin/env bash
# The same steps give the same bytes on every system: varnick-cli of this
# 32-bit Windows build, of the 64-bit Windows build and of the Linux build
# each set texts in place, copy, export frames and thumbnails and import
# pictures (mapped to the palette exactly, to the nearest colour and
# dithered) in a folder of its own, from the same fixtures; every file the
# three wrote must be byte for byte the same.
#
#   VARNICK_CLI_WIN32   this build's varnick-cli.exe (run with VARNICK_WINE_RUN)
#   VARNICK_WIN64_BUILD the 64-bit Windows build (scripts/build-windows.sh)
#   VARNICK_LINUX_CLI   the Linux build's varnick-cli (scripts/test.sh, plain)
# A build that is not there is named, and the test is skipped (status 77):
# scripts/test.sh builds all three before this runs.
set -euo pipefail
: "${VARNICK_SOURCE_DIR:?}" "${VARNICK_CLI_WIN32:?}" "${VARNICK_WINE_RUN:?}" "${VARNICK_WIN64_BUILD:?}"
: "${VARNICK_LINUX_CLI:?}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/varnick-same-bytes.XXXXXX")"
win64_server=""
cleanup() {
  [ -z "$win64_server" ] || "$win64_server" --server-stop || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

win64_run="$VARNICK_WIN64_BUILD/tools/wine-run"
win64_cli="$VARNICK_WIN64_BUILD/varnick-cli.exe"
for program in "$VARNICK_LINUX_CLI" "$win64_cli" "$win64_run"; do
  if [ ! -x "$program" ]; then
    echo "$program is not built: nothing to compare the 32-bit program with (scripts/test.sh builds it first)"
    exit 77
  fi
done
# The 64-bit build's prefix gets a server of its own for the run.
"$win64_run" --server-start
win64_server="$win64_run"

# The fixtures: a GXE file of three frames, and 32 x 32 pictures: a bitmap
# of a frame with a few of its pixels changed to colours of the palette, a
# PNG gradient of colours the palette lacks, and a GIF of two frames.
FIXTURES="python3 $VARNICK_SOURCE_DIR/tests/e2e/fixtures.py"
mkdir "$WORK/in"
$FIXTURES gxe "$WORK/in/game.gxe" 3
$FIXTURES bmp "$WORK/in/game.gxe" 2 "$WORK/in/frame.bmp"
python3 - "$WORK/in/frame.bmp" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
for i in range(1078, len(data), 37):
    data[i] = (data[i] * 7 + 3) & 0xFF
open(path, "wb").write(data)
PY
convert -size 32x32 gradient:'#ff8010-#1040c0' -depth 8 -type TrueColor "PNG24:$WORK/in/gradient.png"
# Colours at random (a fixed seed), for many close calls between two
# palette colours and errors of every size to spread.
python3 - "$WORK/in/noise.png" <<'PY'
import random, struct, sys, zlib
random.seed(43)
rows = b"".join(b"\0" + bytes(random.randrange(256) for _ in range(32 * 3)) for _ in range(32))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
convert -size 32x32 -delay 10 xc:'#c02080' \( xc:'#30f0a0' -fill '#102030' -draw 'rectangle 4,4 20,12' \) \
  "$WORK/in/two.gif"

# The steps, in a copy of the fixtures' folder; "$@" runs varnick-cli.
steps() {
  "$@" set game.gxe --id NEWID01 --title "Café Racer" --company "Acme & Co"
  "$@" copy game.gxe copy.gxe --title "Copy of the race"
  "$@" icon game.gxe --frame 1 --output frame1.bmp
  "$@" icon game.gxe --all --output frames
  "$@" thumbnail game.gxe thumb100.png --size 100
  "$@" thumbnail game.gxe thumb20.png --size 20
  "$@" icon copy.gxe --import frame.bmp --frame 0
  "$@" icon copy.gxe --import gradient.png --frame 1
  "$@" icon copy.gxe --import gradient.png --frame 2 --dither
  cp game.gxe noise.gxe
  "$@" icon noise.gxe --import noise.png --frame 0
  "$@" icon noise.gxe --import noise.png --frame 1 --dither
  cp game.gxe animated.gxe
  "$@" icon animated.gxe --import two.gif --frame 1
}
linux() { "$VARNICK_LINUX_CLI" "$@"; }
win64() { "$win64_run" "$win64_cli" "$@"; }
win32() { "$VARNICK_WINE_RUN" "$VARNICK_CLI_WIN32" "$@"; }
for system in linux win64 win32; do
  cp -r "$WORK/in" "$WORK/$system"
  (cd "$WORK/$system" && steps "$system") >"$WORK/$system.log" 2>&1 ||
    fail "a step failed for $system: $(cat "$WORK/$system.log")"
done

# Every file, in all three folders, byte for byte; a frame import that
# changed nothing would leave the copies equal, so they must have changed.
files="$(cd "$WORK/linux" && find . -type f | sort)"
for system in win64 win32; do
  [ "$(cd "$WORK/$system" && find . -type f | sort)" = "$files" ] ||
    fail "$system wrote other files than Linux: $(diff <(echo "$files") <(cd "$WORK/$system" && find . -type f | sort))"
done
count=0
while read -r file; do
  for system in win64 win32; do
    cmp "$WORK/linux/$file" "$WORK/$system/$file" || fail "$file differs between Linux and $system"
  done
  count=$((count + 1))
done <<<"$files"
cmp -s "$WORK/in/game.gxe" "$WORK/linux/game.gxe" && fail "set changed nothing"
cmp -s "$WORK/linux/game.gxe" "$WORK/linux/animated.gxe" && fail "the GIF import changed nothing"
for frame in 0 1 2; do
  [ "$(cmp -l "$WORK/linux/copy.gxe" "$WORK/linux/game.gxe" | awk -v f="$frame" '$1 > 132 + f * 1024 && $1 <= 132 + (f + 1) * 1024' | wc -l)" -gt 0 ] ||
    fail "the import into frame $frame of copy.gxe changed nothing"
done
echo "$count files, the same bytes from Linux, 64-bit and 32-bit Windows"
