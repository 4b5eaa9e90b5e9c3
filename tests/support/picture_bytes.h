// Picture files built byte by byte, for the tests of the picture reader and
// of the icon import: GIF (any frame layout, disposal and interlacing), PNG
// (any header, stored-deflate data) and BMP (every header and pixel form).
// Written by hand so that a test can make exactly the damaged or unusual
// file it needs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

using Rgb = std::array<std::uint8_t, 3>;

// Codes packed least significant bit first, as GIF's LZW stream and deflate
// want them; PutReversed for deflate's Huffman codes, which go most
// significant bit first.
class BitWriter {
 public:
  void Put(unsigned code, int width);
  void PutReversed(unsigned code, int width);
  Bytes Finish();  // the bytes so far, the last one filled up with zeros

 private:
  Bytes bytes_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

// ---- GIF --------------------------------------------------------------------

struct GifFrameLayout {
  int left = 0, top = 0, width = 32, height = 32;
  int disposal = 1;                // 0 to 3, as stored in the control block
  int transparent = -1;            // the transparent index, -1 for none
  std::vector<Rgb> localTable;     // empty: the global table; else a power of two from 2 to 256 entries
  bool interlaced = false;         // rows stored in the four interlace passes
  std::vector<std::uint8_t> indices;  // width x height, rows top first
};

// A GIF89a of the given logical screen; an empty global table writes none.
// Indices go out as plain 9-bit LZW codes (minimum code size 8).
Bytes GifFile(int width, int height, const std::vector<Rgb>& globalTable, const std::vector<GifFrameLayout>& frames);

// ---- PNG --------------------------------------------------------------------

// One PNG chunk: length, type, data, CRC.
void PutPngChunk(Bytes& out, const char type[5], const Bytes& data);

// A zlib stream holding the data in stored (uncompressed) deflate blocks.
Bytes StoredZlib(const Bytes& data);

// A PNG of the given header whose image data is `scanlines` (each row led by
// its filter byte), with a PLTE and a tRNS chunk where given.
Bytes PngFile(int width, int height, int bitDepth, int colourType, const Bytes& scanlines,
              const std::vector<Rgb>& palette = {}, const Bytes& transparency = {});

// ---- BMP --------------------------------------------------------------------

struct BmpLayout {
  int headerSize = 40;   // 12, 40, 52, 56, 108 or 124
  int width = 32;
  int height = 32;       // negative: top-down
  int bits = 24;
  int compression = 0;   // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 6 alpha bit fields
  std::vector<std::uint32_t> masks;  // bit fields: red, green, blue (and alpha)
  std::vector<Rgb> table;            // the colour table, for 1, 4 and 8 bits
  std::uint32_t tableEntries = 0;    // the header's count of entries (0: all for the depth)
  Bytes pixels;                      // the pixel data as stored
};

Bytes BmpFile(const BmpLayout& layout);

// Pixel rows packed for a BMP of `bits` per pixel (1, 4, 8: indices; 24:
// BGR; 16 and 32: little-endian words), each row padded to 4 bytes, in the
// order the rows are given.
Bytes PackBmpRows(const std::vector<std::vector<std::uint32_t>>& rows, int bits);

}  // namespace testing_support
