#!/usr/bin/env python3
"""Builds the GXE fixtures of the end-to-end tests and the bitmaps that the
program must write for them, independently of the program's own code.

  fixtures.py gxe PATH FRAMES        a GXE file whose frame n has a pattern of its own
  fixtures.py bmp GXE FRAME PATH     the 2102-byte bitmap of that frame
  fixtures.py retitle GXE TITLE PATH [CODEPAGE]
                                     the GXE file with a new title field, in
                                     the code page (default 1252)
"""
import struct
import sys

LEVELS = [0, 51, 84, 102, 127, 168, 204, 255]
BLUE = [0, 84, 168, 255]


def gxe(path, frames):
    header = struct.pack("<I", 108)
    header += b"E2E-ID".ljust(8, b"\0")
    header += b"Old Title".ljust(64, b"\0")
    header += b"Old Company".ljust(32, b"\0")
    header += bytes(range(200, 220))
    header += struct.pack("<I", frames * 1024)
    icon = bytearray()
    for n in range(frames):
        # A gradient that runs across the columns and, more gently, up each
        # column, so that a picture turned, flipped or mirrored differs; its
        # colours move with the frame number.
        for i in range(1024):
            column, j = divmod(i, 32)
            icon.append((column * 8 + j + n * 40) & 0xFF)
    rest = bytes((i * 31) & 0xFF for i in range(777))
    with open(path, "wb") as f:
        f.write(header + bytes(icon) + rest)


def bmp(gxe_path, frame, path):
    data = open(gxe_path, "rb").read()
    f = data[132 + 1024 * frame:132 + 1024 * (frame + 1)]
    out = b"BM" + struct.pack("<IHHI", 2102, 0, 0, 1078)
    out += struct.pack("<IiiHHIIiiII", 40, 32, 32, 1, 8, 0, 1024, 3780, 3780, 256, 0)
    for i in range(256):
        out += bytes([BLUE[i & 3], LEVELS[(i >> 2) & 7], LEVELS[i >> 5], 0])
    for k in range(32):          # rows from the bottom
        for c in range(32):
            out += bytes([f[c * 32 + k]])
    assert len(out) == 2102
    open(path, "wb").write(out)


def retitle(gxe_path, title, path, codepage="1252"):
    data = bytearray(open(gxe_path, "rb").read())
    data[12:76] = title.encode("cp" + codepage).ljust(64, b"\0")
    open(path, "wb").write(bytes(data))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "gxe":
        gxe(sys.argv[2], int(sys.argv[3]))
    elif cmd == "bmp":
        bmp(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif cmd == "retitle":
        retitle(*sys.argv[2:6])
    else:
        sys.exit("unknown command " + cmd)
