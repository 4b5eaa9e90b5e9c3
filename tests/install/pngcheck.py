"""A PNG reader for the tests, written from the PNG format itself with
Python's zlib, so that a picture is checked without the library that wrote
it. Reads 8-bit greyscale, RGB, palette and RGBA pictures without interlacing,
which covers what any writer of ours may choose; anything else is an error."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(data):
    """Gives (width, height, rows) with rows a list of lists of (r, g, b)."""
    if not data.startswith(SIGNATURE):
        raise PngError("no PNG signature")
    pos = len(SIGNATURE)
    header = None
    palette = None
    idat = b""
    seen_end = False
    while pos < len(data):
        if pos + 8 > len(data):
            raise PngError("truncated chunk header")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = data[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc) != 4:
            raise PngError("truncated chunk %r" % kind)
        if struct.unpack(">I", crc)[0] != zlib.crc32(kind + body):
            raise PngError("bad CRC in chunk %r" % kind)
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            seen_end = True
            break
    if header is None or not seen_end:
        raise PngError("missing IHDR or IEND")
    if pos != len(data):
        raise PngError("bytes after IEND")
    width, height, depth, color, compression, filtering, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 6: 4}.get(color)
    if depth != 8 or channels is None or compression or filtering or interlace:
        raise PngError("unsupported form: depth %d, colour type %d, interlace %d" % (depth, color, interlace))
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise PngError("image data holds %d bytes, not %d" % (len(raw), height * (stride + 1)))
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upleft = previous[i - channels] if i >= channels else 0
            if kind == 0:
                pred = 0
            elif kind == 1:
                pred = left
            elif kind == 2:
                pred = up
            elif kind == 3:
                pred = (left + up) // 2
            elif kind == 4:
                pred = _paeth(left, up, upleft)
            else:
                raise PngError("unknown row filter %d" % kind)
            line[i] = (line[i] + pred) & 0xFF
        previous = line
        pixels = []
        for x in range(width):
            p = line[x * channels:(x + 1) * channels]
            if color == 0:
                pixels.append((p[0], p[0], p[0]))
            elif color == 3:
                if palette is None or p[0] >= len(palette):
                    raise PngError("palette index out of range")
                pixels.append(palette[p[0]])
            else:
                if color == 6 and p[3] != 255:
                    raise PngError("a pixel is not opaque")
                pixels.append((p[0], p[1], p[2]))
        rows.append(pixels)
    return width, height, rows
