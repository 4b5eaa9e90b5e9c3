/*
 * Builds complete GIF, PNG and BMP files in memory from plain numbers, colours and pixel values,
 * without compressing anything. Each format's function appends its fields in file order to one
 * byte vector, through helpers that fix the byte order: big-endian for PNG, little-endian for GIF
 * and BMP. GIF pixels pass through a BitWriter as 9-bit codes, and PNG scanlines are wrapped in
 * stored zlib blocks and checksummed chunks. BMP pixels are taken as finished bytes, which
 * PackBmpRows can prepare. Few inputs are checked, so sizes and pixel data have to agree on the
 * caller's side.
 */
#include "picture_bytes.h"

#include <algorithm>
#include <stdexcept>

namespace testing_support {
namespace {

// Highest byte first: 0x12345678 becomes 12 34 56 78. The cast keeps the low eight bits of each
// shifted value.
void PutBigEndian32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Lowest byte first, so 300 becomes 2C 01. Bits above the sixteenth are dropped.
void PutLittleEndian16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutLittle32(Bytes& out, std::uint32_t value) {
  PutLittleEndian16(out, value & 0xFFFF);
  PutLittleEndian16(out, value >> 16);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Handles one bit per turn without a table. 0u - (crc & 1u) is all ones when the low bit is
    // set and zero otherwise, so the polynomial is mixed in just for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// The table's size as the 3-bit field of a GIF header.
std::uint8_t TableSizeField(std::size_t entries) {
  // A table has 2 << k entries: 2 gives 0, 4 gives 1 and 256 gives 7. An empty table has no such
  // field and would throw, so callers test for it first.
  for (std::uint8_t k = 0; k < 8; ++k) {
    if (entries == (std::size_t{2} << k)) return k;
  }
  throw std::invalid_argument("a GIF colour table has 2, 4, ... or 256 entries");
}

void PutTable(Bytes& out, const std::vector<Rgb>& table) {
  for (const Rgb& c : table) out.insert(out.end(), c.begin(), c.end());
}

// The order in which an interlaced GIF stores its rows. For height 10 the four passes give 0 8,
// then 4, then 2 6, then 1 3 5 7 9.
std::vector<int> InterlacedRows(int height) {
  std::vector<int> rows;
  constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  }
  return rows;
}

}  // namespace

// Codes fill each byte from its lowest bit up, and fewer than eight bits stay pending after a
// call. Code 256 with width 9 on an empty writer gives a byte 0 and leaves a single 1 pending. A
// code must fit its width, or its extra bits would mix with the next code.
void BitWriter::Put(unsigned code, int width) {
  bits_ |= static_cast<std::uint64_t>(code) << count_;
  count_ += width;
  while (count_ >= 8) {
    bytes_.push_back(static_cast<std::uint8_t>(bits_));
    bits_ >>= 8;
    count_ -= 8;
  }
}

// For codes that go out highest bit first: 110 with width 3 is turned into 011, which Put then
// writes from the low end.
void BitWriter::PutReversed(unsigned code, int width) {
  unsigned reversed = 0;
  for (int k = 0; k < width; ++k) reversed |= ((code >> k) & 1u) << (width - 1 - k);
  Put(reversed, width);
}

Bytes BitWriter::Finish() {
  // The last partial byte is filled up with zero bits.
  if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
  count_ = 0;
  bits_ = 0;
  return bytes_;
}

Bytes GifFile(int width, int height, const std::vector<Rgb>& globalTable, const std::vector<GifFrameLayout>& frames) {
  Bytes out{'G', 'I', 'F', '8', '9', 'a'};
  PutLittleEndian16(out, static_cast<unsigned>(width));
  PutLittleEndian16(out, static_cast<unsigned>(height));
  // The top bit announces a global table and the low three bits its size, from which a reader
  // knows how many bytes to take: four colours give 0xF1.
  out.push_back(globalTable.empty() ? 0x70 : static_cast<std::uint8_t>(0xF0 | TableSizeField(globalTable.size())));
  out.insert(out.end(), {0, 0});
  PutTable(out, globalTable);
  for (const GifFrameLayout& f : frames) {
    // Disposal sits in bits 2 to 4 and the transparency flag in bit 0. A negative index means no
    // transparent colour, so disposal 2 with one gives 9.
    const std::uint8_t flags =
        static_cast<std::uint8_t>((f.disposal & 7) << 2 | (f.transparent >= 0 ? 1 : 0));
    out.insert(out.end(), {0x21, 0xF9, 4, flags, 10, 0, static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0), 0});
    out.push_back(0x2C);
    PutLittleEndian16(out, static_cast<unsigned>(f.left));
    PutLittleEndian16(out, static_cast<unsigned>(f.top));
    PutLittleEndian16(out, static_cast<unsigned>(f.width));
    PutLittleEndian16(out, static_cast<unsigned>(f.height));
    std::uint8_t descriptor = f.interlaced ? 0x40 : 0;
    if (!f.localTable.empty()) descriptor |= static_cast<std::uint8_t>(0x80 | TableSizeField(f.localTable.size()));
    out.push_back(descriptor);
    PutTable(out, f.localTable);
    // LZW without compression: every index a literal 9-bit code, and a
    // clear code often enough that the table never grows to 10-bit codes.
    std::vector<int> order;
    // The indices stay in picture order in either case; only the order in which rows are fetched
    // changes.
    if (f.interlaced) {
      order = InterlacedRows(f.height);
    } else {
      for (int y = 0; y < f.height; ++y) order.push_back(y);
    }
    constexpr unsigned kClear = 256, kEnd = 257;
    BitWriter codes;
    std::size_t written = 0;
    for (const int y : order) {
      for (int x = 0; x < f.width; ++x) {
        // A clear code comes before pixels 0, 200, 400 and so on. After a clear the table starts
        // at 258 entries and gains at most one per code, so it stays below 512, where the codes
        // would widen to 10 bits.
        if (written++ % 200 == 0) codes.Put(kClear, 9);
        // Indices must be below 256 to be literals. With too few of them for the frame's size,
        // at() throws.
        codes.Put(f.indices.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) +
                               static_cast<std::size_t>(x)),
                  9);
      }
    }
    codes.Put(kEnd, 9);
    const Bytes stream = codes.Finish();
    out.push_back(8);  // minimum code size
    // Image data is cut into blocks of at most 255 bytes, each after its length: 600 bytes become
    // 255, 255 and 90. The zero after the loop is the empty block that ends the data.
    for (std::size_t at = 0; at < stream.size(); at += 255) {
      const std::size_t size = std::min<std::size_t>(255, stream.size() - at);
      out.push_back(static_cast<std::uint8_t>(size));
      out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                 stream.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

void PutPngChunk(Bytes& out, const char type[5], const Bytes& data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, hence this joined copy. The
  // type's terminating zero is left out.
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBigEndian32(out, Crc32(typed.data(), typed.size()));
}

Bytes StoredZlib(const Bytes& data) {
  Bytes out{0x78, 0x01};
  std::size_t at = 0;
  // The body runs at least once, so empty data still gets the one final block the format needs.
  do {
    // A stored block's length has 16 bits. 70000 bytes become blocks of 65535 and 4465, and just
    // the second is marked final. The length is followed by its complement, which readers check.
    const std::size_t size = std::min<std::size_t>(data.size() - at, 65535);
    out.push_back(at + size == data.size() ? 1 : 0);  // BFINAL, BTYPE 00
    PutLittleEndian16(out, static_cast<unsigned>(size));
    PutLittleEndian16(out, static_cast<unsigned>(~size & 0xFFFF));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  } while (at < data.size());
  // Adler-32 of the uncompressed data, stored big-endian unlike the block lengths. A single byte 5
  // makes both sums 6, giving 0x00060006.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian32(out, (b << 16) | a);
  return out;
}

// The scanlines go in as they are, so each must already start with its filter byte and have its
// pixels packed. PNG requires the palette before the transparency and both before the image data.
Bytes PngFile(int width, int height, int bitDepth, int colourType, const Bytes& scanlines,
              const std::vector<Rgb>& palette, const Bytes& transparency) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
  PutPngChunk(out, "IHDR", header);
  if (!palette.empty()) {
    Bytes entries;
    PutTable(entries, palette);
    PutPngChunk(out, "PLTE", entries);
  }
  if (!transparency.empty()) PutPngChunk(out, "tRNS", transparency);
  PutPngChunk(out, "IDAT", StoredZlib(scanlines));
  PutPngChunk(out, "IEND", {});
  return out;
}

Bytes PackBmpRows(const std::vector<std::vector<std::uint32_t>>& rows, int bits) {
  Bytes out;
  for (const auto& row : rows) {
    Bytes packed;
    if (bits < 8) {
      packed.assign((row.size() * static_cast<std::size_t>(bits) + 7) / 8, 0);
      for (std::size_t x = 0; x < row.size(); ++x) {
        const std::size_t bit = x * static_cast<std::size_t>(bits);
        // The leftmost pixel takes the highest bits. With 4 bits, pixel 0 is shifted by 4 and
        // pixel 1 by 0, both in byte 0. Values must fit the given bits.
        packed[bit / 8] |= static_cast<std::uint8_t>(row[x] << (8 - bits - static_cast<int>(bit % 8)));
      }
    } else {
      for (const std::uint32_t value : row) {
        // Lowest byte first, so a 24-bit 0xRRGGBB is stored as blue, green, red. Each row is then
        // padded to a multiple of four bytes, as BMP demands.
        for (int k = 0; k < bits / 8; ++k) packed.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
      }
    }
    while (packed.size() % 4 != 0) packed.push_back(0);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

Bytes BmpFile(const BmpLayout& layout) {
  Bytes info;
  // The 12-byte header is the old form, with 16-bit width and height and three-byte table entries
  // in place of four.
  const bool core = layout.headerSize == 12;
  PutLittle32(info, static_cast<std::uint32_t>(layout.headerSize));
  if (core) {
    PutLittleEndian16(info, static_cast<unsigned>(layout.width));
    PutLittleEndian16(info, static_cast<unsigned>(layout.height));
    PutLittleEndian16(info, 1);
    PutLittleEndian16(info, static_cast<unsigned>(layout.bits));
  } else {
    PutLittle32(info, static_cast<std::uint32_t>(layout.width));
    PutLittle32(info, static_cast<std::uint32_t>(layout.height));
    PutLittleEndian16(info, 1);
    PutLittleEndian16(info, static_cast<unsigned>(layout.bits));
    PutLittle32(info, static_cast<std::uint32_t>(layout.compression));
    PutLittle32(info, static_cast<std::uint32_t>(layout.pixels.size()));
    PutLittle32(info, 2835);
    PutLittle32(info, 2835);
    // Written as given and not taken from the table, so a layout can state a count that differs
    // from the colours that follow.
    PutLittle32(info, layout.tableEntries);
    PutLittle32(info, 0);
    // Later headers carry the masks themselves, then zeros for the rest.
    if (layout.headerSize > 40) {
      for (std::size_t k = 0; k < 4; ++k) PutLittle32(info, k < layout.masks.size() ? layout.masks[k] : 0);
    }
    // There are 40 bytes here, or 56 with the four masks. A 124-byte header gets 68 zeros, and a
    // 52-byte one loses the fourth mask.
    info.resize(static_cast<std::size_t>(layout.headerSize), 0);
    if (layout.headerSize == 40) {
      // With the 40-byte header the masks lie behind it, outside its stated size, and before the
      // colour table.
      for (const std::uint32_t mask : layout.masks) PutLittle32(info, mask);
    }
  }
  for (const Rgb& c : layout.table) {
    info.insert(info.end(), {c[2], c[1], c[0]});
    if (!core) info.push_back(0);
  }
  Bytes out{'B', 'M'};
  PutLittle32(out, static_cast<std::uint32_t>(14 + info.size() + layout.pixels.size()));
  PutLittle32(out, 0);
  // The offset of the pixels: 14 bytes of file header plus info header, masks and table. A 40-byte
  // header with neither masks nor table gives 54.
  PutLittle32(out, static_cast<std::uint32_t>(14 + info.size()));
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
  return out;
}

}  // namespace testing_support
