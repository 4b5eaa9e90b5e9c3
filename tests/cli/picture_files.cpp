#include "picture_files.h"

#include <algorithm>
#include <array>
#include <stdexcept>

// The thumbnail writer in the command library compiles stb_image_write too;
// STB_IMAGE_WRITE_STATIC keeps this copy's functions private to this file.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace cli_test {
namespace {

void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

std::vector<std::uint8_t> Interleaved(const Picture& picture, int components) {
  std::vector<std::uint8_t> data;
  for (const Rgba& p : picture.pixels) {
    data.push_back(p.r);
    data.push_back(p.g);
    data.push_back(p.b);
    if (components == 4) data.push_back(p.a);
  }
  return data;
}

Bytes Png(const Picture& picture, int components) {
  Bytes out;
  const auto data = Interleaved(picture, components);
  if (!stbi_write_png_to_func(Append, &out, picture.width, picture.height, components, data.data(),
                              picture.width * components)) {
    throw std::runtime_error("stbi_write_png_to_func failed");
  }
  return out;
}

void PutBigEndian32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutLittleEndian16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void PngChunk(Bytes& out, const char type[5], const Bytes& data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBigEndian32(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream holding the data in stored (uncompressed) deflate blocks.
Bytes StoredZlib(const Bytes& data) {
  Bytes out{0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t size = std::min<std::size_t>(data.size() - at, 65535);
    out.push_back(at + size == data.size() ? 1 : 0);  // BFINAL, BTYPE 00
    PutLittleEndian16(out, static_cast<unsigned>(size));
    PutLittleEndian16(out, static_cast<unsigned>(~size & 0xFFFF));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  } while (at < data.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian32(out, (b << 16) | a);
  return out;
}

// LSB-first packing of variable-width codes, as GIF's LZW stream wants.
class CodeWriter {
 public:
  void Put(unsigned code, int width) {
    bits_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  Bytes Finish() {
    if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
    return bytes_;
  }

 private:
  Bytes bytes_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace

Bytes PngRgba(const Picture& picture) { return Png(picture, 4); }
Bytes PngRgb(const Picture& picture) { return Png(picture, 3); }

Bytes Bmp24(const Picture& picture) {
  Bytes out;
  const auto data = Interleaved(picture, 3);
  if (!stbi_write_bmp_to_func(Append, &out, picture.width, picture.height, 3, data.data())) {
    throw std::runtime_error("stbi_write_bmp_to_func failed");
  }
  return out;
}

Bytes IndexedPng(int width, int height, const std::vector<std::uint8_t>& indices, const std::vector<Rgba>& table) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter choice, no interlace
  PngChunk(out, "IHDR", header);
  Bytes palette;
  for (const Rgba& c : table) palette.insert(palette.end(), {c.r, c.g, c.b});
  PngChunk(out, "PLTE", palette);
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) raw.push_back(indices[static_cast<std::size_t>(y * width + x)]);
  }
  PngChunk(out, "IDAT", StoredZlib(raw));
  PngChunk(out, "IEND", {});
  return out;
}

namespace {

Bytes GifStart(const std::vector<Rgba>& table) {
  if (table.size() != 256) throw std::invalid_argument("the GIF's colour table must have 256 entries");
  Bytes out{'G', 'I', 'F', '8', '9', 'a'};
  PutLittleEndian16(out, 32);
  PutLittleEndian16(out, 32);
  out.insert(out.end(), {0xF7, 0, 0});  // global table of 2^(7+1) entries, 8 bits a colour
  for (const Rgba& c : table) out.insert(out.end(), {c.r, c.g, c.b});
  return out;
}

// One frame of width x height indices at the top-left corner.
void PutGifFrame(Bytes& out, const std::vector<std::uint8_t>& frame, unsigned width, unsigned height) {
  // Graphic control: no transparency, each frame left in place (disposal 1).
  out.insert(out.end(), {0x21, 0xF9, 4, 0x04, 10, 0, 0, 0});
  out.push_back(0x2C);
  PutLittleEndian16(out, 0);
  PutLittleEndian16(out, 0);
  PutLittleEndian16(out, width);
  PutLittleEndian16(out, height);
  out.push_back(0);  // no local table, not interlaced
  // LZW without compression: every index a literal 9-bit code, and a
  // clear code often enough that the table never grows to 10-bit codes.
  constexpr unsigned kClear = 256, kEnd = 257;
  CodeWriter codes;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (i % 200 == 0) codes.Put(kClear, 9);
    codes.Put(frame[i], 9);
  }
  codes.Put(kEnd, 9);
  const Bytes stream = codes.Finish();
  out.push_back(8);  // minimum code size
  for (std::size_t at = 0; at < stream.size(); at += 255) {
    const std::size_t size = std::min<std::size_t>(255, stream.size() - at);
    out.push_back(static_cast<std::uint8_t>(size));
    out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
               stream.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  out.push_back(0);
}

}  // namespace

Bytes AnimatedGif(const std::vector<std::vector<std::uint8_t>>& frames, const std::vector<Rgba>& table) {
  Bytes out = GifStart(table);
  for (const auto& frame : frames) PutGifFrame(out, frame, 32, 32);
  out.push_back(0x3B);
  return out;
}

Bytes GifOfDotFrames(std::size_t count, const std::vector<Rgba>& table) {
  Bytes out = GifStart(table);
  PutGifFrame(out, std::vector<std::uint8_t>(1024, 0), 32, 32);
  for (std::size_t k = 1; k < count; ++k) PutGifFrame(out, {static_cast<std::uint8_t>(k)}, 1, 1);
  out.push_back(0x3B);
  return out;
}

}  // namespace cli_test
