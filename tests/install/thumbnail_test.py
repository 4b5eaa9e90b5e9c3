#!/usr/bin/env python3
"""varnick-cli thumbnail, run as a file manager runs it: each picture is read
back with the test's own PNG reader and compared pixel by pixel with what the
palette rule and the frame's byte order say it must show.

  thumbnail_test.py VARNICK_CLI"""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngcheck import read_png  # noqa: E402

LEVELS = [0, 51, 84, 102, 127, 168, 204, 255]
BLUE = [0, 84, 168, 255]


def colour(index):
    return (LEVELS[index >> 5], LEVELS[(index >> 2) & 7], BLUE[index & 3])


def frame_bytes(picture):
    """picture(column, row) gives the index at that pixel, row 0 at the top;
    a frame stores it column by column, each column from the bottom up."""
    return bytes(picture(i // 32, 31 - i % 32) for i in range(1024))


def frame_picture(n):
    # Every pixel of a frame differs from its neighbours and from the same
    # pixel of the other frames, so a turned, mirrored or wrong frame shows.
    return lambda column, row: (column * 7 + row * 32 + n * 85 + 1) & 0xFF


def gxe(tag=108, frames=1, length=None):
    data = struct.pack("<I", tag) + b"THUMB".ljust(8, b"\0") + b"Title".ljust(64, b"\0")
    data += b"Company".ljust(32, b"\0") + bytes(range(20)) + struct.pack("<I", frames * 1024)
    for n in range(frames):
        data += frame_bytes(frame_picture(n))
    data += b"rest of the program"
    return data if length is None else data[:length]


def expected(size):
    """Frame 0 at the size the command promises: whole-pixel blocks of the
    largest factor that fits, or below 32 the pixel under each centre."""
    picture = frame_picture(0)
    if size >= 32:
        scale = size // 32
        side = 32 * scale
        return side, [[colour(picture(x // scale, y // scale)) for x in range(side)] for y in range(side)]
    source = [(2 * x + 1) * 32 // (2 * size) for x in range(size)]
    return size, [[colour(picture(source[x], source[y])) for x in range(size)] for y in range(size)]


def main():
    cli = sys.argv[1]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print("FAIL:", what)

    with tempfile.TemporaryDirectory() as folder:
        def fixture(name, data):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            return path

        def run(*args):
            return subprocess.run([cli, "thumbnail", *args], capture_output=True, text=True, timeout=60)

        one = fixture("one.gxe", gxe(frames=1))
        many = fixture("many.gxe", gxe(frames=3))
        # A header alone (1156 bytes) is the shortest file that holds frame 0.
        bare = fixture("bare.gxe", gxe(frames=1, length=1156))
        # An icon size that counts no frame at all still has frame 0 in the header.
        data = bytearray(gxe(frames=1))
        data[128:132] = bytes(4)
        zero = fixture("zero.gxe", bytes(data))

        cases = [(src, size) for src in (one, many) for size in (32, 128, 256)]
        cases += [(one, 100), (one, 31), (one, 16), (one, 1), (bare, 128), (zero, 64)]
        for src, size in cases:
            name = "%s at %d" % (os.path.basename(src), size)
            out = os.path.join(folder, "out-%d.png" % size)
            if os.path.exists(out):
                os.remove(out)
            result = run(src, out, "--size", str(size))
            check(result.returncode == 0, "%s: exit %d, %s" % (name, result.returncode, result.stderr.strip()))
            if result.returncode != 0:
                continue
            with open(out, "rb") as f:
                width, height, rows = read_png(f.read())
            side, pixels = expected(size)
            check((width, height) == (side, side), "%s: %d x %d, not %d x %d" % (name, width, height, side, side))
            if (width, height) == (side, side):
                wrong = [(x, y) for y in range(side) for x in range(side) if rows[y][x] != pixels[y][x]]
                check(not wrong, "%s: %d pixels differ, first at %s" % (name, len(wrong), wrong[:1]))

        # An existing picture is replaced whole, and nothing else is left beside it.
        target = os.path.join(folder, "replace", "thumb.png")
        os.makedirs(os.path.dirname(target))
        with open(target, "wb") as f:
            f.write(b"an older thumbnail")
        result = run(one, target, "--size", "64")
        check(result.returncode == 0, "replacing: exit %d, %s" % (result.returncode, result.stderr.strip()))
        with open(target, "rb") as f:
            check(read_png(f.read())[0] == 64, "replacing: the new picture is not 64 pixels wide")
        check(os.listdir(os.path.dirname(target)) == ["thumb.png"],
              "replacing: the folder holds %s" % os.listdir(os.path.dirname(target)))

        # Refused files: exit 1, a reason on stderr, and no picture at all.
        refused = [
            ("wrong tag", fixture("tag.gxe", gxe(tag=109))),
            ("tag in the wrong byte order", fixture("order.gxe", gxe(tag=0x6C000000))),
            ("one byte short", fixture("short.gxe", gxe(length=1155))),
            ("empty", fixture("empty.gxe", b"")),
            ("missing", os.path.join(folder, "missing.gxe")),
        ]
        for name, src in refused:
            out = os.path.join(folder, "refused.png")
            result = run(src, out, "--size", "128")
            check(result.returncode == 1, "%s: exit %d, not 1" % (name, result.returncode))
            check(result.stderr.startswith("varnick-cli: " + src + ": "), "%s: stderr %r" % (name, result.stderr))
            check(not os.path.exists(out), "%s: a picture was written" % name)
        # A refused file leaves a picture already at the output as it was.
        with open(target, "wb") as f:
            f.write(b"kept")
        run(refused[0][1], target, "--size", "128")
        with open(target, "rb") as f:
            check(f.read() == b"kept", "a refused file changed the existing output")

        # Usage errors touch nothing: a size out of range, a missing size value.
        for args in (["--size", "0"], ["--size", "4097"], ["--size"]):
            out = os.path.join(folder, "usage.png")
            result = run(one, out, *args)
            check(result.returncode == 2, "%s: exit %d, not 2" % (args, result.returncode))
            check(not os.path.exists(out), "%s: a picture was written" % args)
        # The picture never takes the place of the GXE file it shows.
        before = open(one, "rb").read()
        result = run(one, one, "--size", "32")
        check(result.returncode == 1 and open(one, "rb").read() == before, "the GXE file was replaced by its picture")

    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
