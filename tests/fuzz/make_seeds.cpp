// Writes the fuzz targets' starting files: one of each form the picture
// reader takes (so the fuzzer starts inside every decoder rather than having
// to find a signature first) and a few GXE headers.
//
//   make_seeds FOLDER   writes FOLDER/picture/*, FOLDER/header/* and FOLDER/shell/*
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "picture_bytes.h"

namespace {

using namespace testing_support;

// Creates the file or empties an old one. Binary mode keeps a byte 0x0A from being widened on
// Windows. A failed open leaves the stream in its fail state and the write then does nothing, so
// the one check after it catches that too. The folder must exist already.
void Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Eight colours, matching the indices 0 to 7 that the pictures below use; a 1-bit bitmap takes
// just the first two.
const std::vector<Rgb> kTable = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                 {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};

// A square frame filled with one index, so `indices` holds side * side equal entries.
GifFrameLayout Block(int left, int top, int side, std::uint8_t index, int disposal) {
  GifFrameLayout f;
  f.left = left, f.top = top, f.width = side, f.height = side, f.disposal = disposal;
  f.indices.assign(static_cast<std::size_t>(side * side), index);
  return f;
}

// Pixel values for a 32 x 32 bitmap, in diagonal steps four pixels wide. The run-length branch of
// Bmp relies on that width: it reads every fourth value and writes it as a run of four. In row 1,
// pixels 4 to 7 all have index (1 + 1) % 8 = 2.
std::vector<std::vector<std::uint32_t>> Rows(int bits) {
  std::vector<std::vector<std::uint32_t>> rows(32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const auto index = static_cast<std::uint32_t>((x / 4 + y) % (bits == 1 ? 2 : 8));
      // Above 8 bits the index is spread into a colour value from 0x30507 (index 0) to 0x3DE70
      // (index 7). None reaches bit 24, so the bits under the 32-bit alpha mask stay clear.
      rows[static_cast<std::size_t>(y)].push_back(bits <= 8 ? index : index * 0x1F0F + 0x30507);
    }
  }
  return rows;
}

BmpLayout Bmp(int headerSize, int bits, int compression) {
  BmpLayout layout;
  layout.headerSize = headerSize, layout.bits = bits, layout.compression = compression;
  if (bits <= 8) layout.table.assign(kTable.begin(), kTable.begin() + (bits == 1 ? 2 : 8));
  if (compression == 3) layout.masks = bits == 16 ? std::vector<std::uint32_t>{0xF800, 0x07E0, 0x1F}
                                                : std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  // Each pair is a run length and a value. In the 4-bit form the value byte holds two pixels, so
  // index 5 becomes 0x55. The pair 0, 0 ends a row and 0, 1 the bitmap: 32 rows of 18 bytes and 2
  // more, 578 in all.
  if (compression == 1 || compression == 2) {
    for (const auto& row : Rows(bits)) {
      for (std::size_t x = 0; x < row.size(); x += 4) {
        layout.pixels.push_back(4);
        layout.pixels.push_back(static_cast<std::uint8_t>(compression == 2 ? row[x] << 4 | row[x] : row[x]));
      }
      layout.pixels.insert(layout.pixels.end(), {0, 0});
    }
    layout.pixels.insert(layout.pixels.end(), {0, 1});
  } else {
    layout.pixels = PackBmpRows(Rows(bits), bits);
  }
  return layout;
}

// The size is only written into the header: the file is 3204 bytes long whatever it says. An id
// longer than 8 bytes would run into the title at byte 12, which is copied second; "GAME0042" just
// fits, with no zero after it.
Bytes Header(std::uint32_t iconSize, const std::string& id, const std::string& title) {
  Bytes header(1156 + 2048, 0);
  header[0] = 108;
  std::copy(id.begin(), id.end(), header.begin() + 4);
  std::copy(title.begin(), title.end(), header.begin() + 12);
  // Lowest byte first: 3 * 1024 is stored as 00 0C 00 00.
  for (int k = 0; k < 4; ++k) header[128 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(iconSize >> (8 * k));
  // As 7 is odd, any 256 bytes in a row here take each value from 0 to 255 once.
  for (std::size_t k = 132; k < header.size(); ++k) header[k] = static_cast<std::uint8_t>(k * 7);
  return header;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1], pictures = folder / "picture", headers = folder / "header";
  std::filesystem::create_directories(pictures);
  std::filesystem::create_directories(headers);

  Bytes rgb, indexed;
  for (int y = 0; y < 32; ++y) {
    // Each PNG row starts with its filter byte, 0 for none, so an RGB row is 97 bytes and an
    // indexed one 33.
    rgb.push_back(0);
    indexed.push_back(0);
    for (int x = 0; x < 32; ++x) {
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 90});
      indexed.push_back(static_cast<std::uint8_t>((x + y) % 8));
    }
  }
  Write(pictures / "rgb.png", PngFile(32, 32, 8, 2, rgb));
  Write(pictures / "indexed.png", PngFile(32, 32, 8, 3, indexed, kTable, Bytes{0, 255, 128}));
  // Each frame has a different disposal. The third reaches from column 28 to 35, four columns past
  // the right edge of the picture.
  Write(pictures / "animated.gif",
        GifFile(32, 32, kTable, {Block(0, 0, 32, 1, 1), Block(4, 4, 8, 3, 3), Block(28, 20, 8, 2, 2), Block(0, 0, 2, 7, 0)}));
  GifFrameLayout interlaced = Block(0, 0, 32, 0, 1);
  interlaced.interlaced = true;
  interlaced.transparent = 5;
  interlaced.localTable = kTable;
  // Each run of 32 indices has one value, its row number modulo 8, so the transparent index 5
  // fills rows 5, 13, 21 and 29.
  for (std::size_t k = 0; k < interlaced.indices.size(); ++k) interlaced.indices[k] = static_cast<std::uint8_t>(k / 32 % 8);
  Write(pictures / "interlaced.gif", GifFile(32, 32, {}, {interlaced}));
  Write(pictures / "core.bmp", BmpFile(Bmp(12, 8, 0)));
  Write(pictures / "1bit.bmp", BmpFile(Bmp(40, 1, 0)));
  Write(pictures / "4bit.bmp", BmpFile(Bmp(40, 4, 0)));
  Write(pictures / "24bit.bmp", BmpFile(Bmp(40, 24, 0)));
  Write(pictures / "565.bmp", BmpFile(Bmp(40, 16, 3)));
  Write(pictures / "v5.bmp", BmpFile(Bmp(124, 32, 3)));
  Write(pictures / "rle8.bmp", BmpFile(Bmp(40, 8, 1)));
  Write(pictures / "rle4.bmp", BmpFile(Bmp(40, 4, 2)));

  Write(headers / "three-frames.gxe", Header(3 * 1024, "GAME0042", "Space Race"));
  // The stated icon size is far more than the 2048 bytes that follow the first 1156.
  Write(headers / "high-bytes.gxe", Header(0xFFFFFFFF, "\xC0\xC1\xC2\x81\x8D", "\x80\x9F\xFF"));

  // The shell extension's stream: four bytes that say how the stream
  // behaves (shell_fuzz.cpp), then the file.
  const std::filesystem::path streams = folder / "shell";
  std::filesystem::create_directories(streams);
  const auto stream = [](Bytes control, Bytes file) {
    control.insert(control.end(), file.begin(), file.end());
    return control;
  };
  Write(streams / "whole.bin", stream({0, 0, 0, 0}, Header(3 * 1024, "GAME0042", "Space Race")));
  Write(streams / "small-reads.bin", stream({7, 0x40, 1, 3}, Header(0xFFFFFFFF, "\xC0\xC1", "\x80\x9F\xFF")));
  Write(streams / "failing.bin", stream({1, 0x80, 5, 9}, Header(1024, "ID", "Title")));
  return 0;
}
