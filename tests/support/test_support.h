// What every test folder shares, with nothing but the standard library and
// GoogleTest, so that it builds wherever the format core does: temporary
// folders, whole-file reads and writes, GXE files made to order, icon frames
// and the bitmap header bytes typed out by hand, and folder snapshots.
// Helpers that need POSIX (child processes, users, limits) are in
// posix_test_support.h.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder (TMPDIR is honoured),
// removed with everything in it at the end, read-only entries included.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string operator/(const std::string& name) const { return file(name); }

 private:
  std::filesystem::path path_;
};

// A test with a temporary folder of its own.
class ScratchDir : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.file(name); }
  const std::filesystem::path& Dir() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// A whole file's bytes; throws when the file cannot be read.
Bytes ReadAll(const std::string& path);
// Replaces the file's bytes; throws when they cannot be written.
void WriteAll(const std::string& path, const Bytes& bytes);

Bytes AsBytes(const std::string& text);
std::string Repeat(const std::string& text, std::size_t times);
void PutLittleEndian32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// A GXE file of `frames` frames plus `extra` trailing bytes: tag 108, the
// given texts, every other byte a pattern that differs from offset to offset
// and from seed to seed, so that any misplaced byte shows.
Bytes PatternedGxe(std::uint32_t frames, std::size_t extra = 0, std::uint8_t seed = 1, const std::string& id = "ID",
                   const std::string& title = "Title", const std::string& company = "Company");

// A GXE file described by what matters to a test. Every byte it does not
// describe is pseudo-random (from seed), so a byte that moves or changes is
// noticed. Text fields hold the given bytes, then a zero, then more random
// bytes: what a field keeps beyond its text is seen too. A field given as
// exactly its width has no zero byte.
struct GxeFixture {
  std::string id = "ID01";
  std::string title = "A Title";
  std::string company = "A Company";
  std::uint32_t iconSize = 1024;
  std::uint32_t framesPresent = 1;  // frames actually in the file, frame 0 included
  std::size_t tailLength = 37;      // bytes after the last frame present
  std::uint32_t seed = 1;
  std::uint32_t tag = 108;
};

Bytes MakeGxe(const GxeFixture& fixture);

// What writing texts into a GXE file must give, worked out from the layout
// alone: each named field (ID at 4, 8 bytes; title at 12, 64 bytes; company
// at 76, 32 bytes) holds its code-page text and zero bytes after it, and
// every other byte is as it was. A text longer than its field throws.
Bytes WithTexts(Bytes file, const std::optional<std::string>& id, const std::optional<std::string>& title,
                const std::optional<std::string>& company);

// Every entry below a folder: regular files with their bytes, symbolic links
// as "-> target", folders as "<dir>". Lets a test say "nothing changed".
std::map<std::string, Bytes> Snapshot(const std::filesystem::path& folder);

// An icon frame's 1024 bytes, as the format core keeps them.
using FrameBytes = std::array<std::uint8_t, 1024>;

FrameBytes FilledFrame(std::uint8_t value);

// A frame in which almost every byte differs from its neighbours, so that a
// byte landing in the wrong place shows. Deterministic.
FrameBytes ScrambledFrame(std::uint32_t seed);

// The 54 bytes of file header and info header that every icon bitmap file
// starts with, as a reader of the format would expect them, typed from the
// field values rather than computed.
inline constexpr std::array<std::uint8_t, 54> kExpectedBitmapHeaders{
    0x42, 0x4D, 0x36, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x04, 0x00, 0x00,  // file header
    0x28, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00,  // size, 32 x 32, 1 plane
    0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0xC4, 0x0E, 0x00, 0x00,  // 8 bpp, BI_RGB, 1024, 3780
    0xC4, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // 3780, 256 used, 0
};

}  // namespace testing_support
