/*
 * Makes the folders, files and byte patterns that tests work on, and reads them back for
 * comparison. TempDir owns a fresh folder and deletes it with its contents; ReadAll and WriteAll
 * move whole files, and Snapshot turns a folder tree into a map that can be compared before and
 * after an operation. The two Gxe builders share one layout: a 132-byte header with texts at
 * offsets 4, 12 and 76 and a size at 128, then blocks of 1024 bytes and an optional tail. Their
 * filler depends only on the arguments, so equal calls give equal bytes.
 */
#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace testing_support {
namespace fs = std::filesystem;

TempDir::TempDir() {
  // A random name, made exclusively: create_directory says whether it made
  // the folder or found one there, so two tests never share a folder.
  std::random_device seed;
  // Two 32-bit draws make one 64-bit seed, the first in the upper half.
  std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // The name takes 13 characters plus 16 hex digits and the closing zero, 30 of the 32 bytes.
    std::snprintf(name, sizeof name, "varnick-test-%016llx", static_cast<unsigned long long>(random()));
    std::error_code ec;
    if (fs::create_directory(base / name, ec)) {
      path_ = base / name;
      return;
    }
    // A folder already there makes create_directory return false with no error, and the loop tries
    // another name. Any error but file_exists would meet the next name as well, so it ends the
    // search.
    if (ec && ec != std::errc::file_exists) throw std::runtime_error("cannot make a folder in " + base.string());
  }
  throw std::runtime_error("cannot make a fresh folder in " + base.string());
}

// Uses the error_code forms throughout, since a destructor must not throw.
TempDir::~TempDir() {
  std::error_code ec;
  // Restore write access so that read-only fixtures can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::end(it); it.increment(ec)) {
    // Runs before the iterator moves on, so a folder closed to its owner is opened before the walk
    // tries to enter it.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

namespace {

// The path a UTF-8 string names. A narrow string alone is read in the
// system's code page, which on Windows is not UTF-8.
fs::path Utf8Path(const std::string& path) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

}  // namespace

Bytes ReadAll(const std::string& path) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this check reports that too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t k = 0; k < times; ++k) out += text;
  return out;
}

// Needs offset + 4 bytes to be there already; the vector does not grow. The value 1024 is stored
// as 00 04 00 00.
void PutLittleEndian32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// With 2 frames and 10 extra bytes the file has 132 + 2048 + 10 = 2190 bytes and a size field of
// 2048. With 0 frames there is still room for one, but the size field says 0.
Bytes PatternedGxe(std::uint32_t frames, std::size_t extra, std::uint8_t seed, const std::string& id,
                   const std::string& title, const std::string& company) {
  Bytes b(132 + 1024 * static_cast<std::size_t>(frames == 0 ? 1 : frames) + extra);
  // i * 7 alone repeats every 256 bytes; adding i >> 8 makes successive stretches differ. With
  // seed 1, byte 0 is 13 and byte 256 is 14.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
  PutLittleEndian32(b, 0, 108);
  auto field = [&](std::size_t offset, std::size_t width, const std::string& text) {
    // Text beyond the width is cut off silently, and the rest of a shorter field is zeroed.
    for (std::size_t i = 0; i < width; ++i) b[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  };
  field(4, 8, id);
  field(12, 64, title);
  field(76, 32, company);
  PutLittleEndian32(b, 128, frames * 1024);
  return b;
}

namespace {

// Writes one zero after the text if there is room and leaves the bytes behind it as they were. A
// 3-letter id at offset 4 fills 4 to 6, puts the zero at 7 and keeps the random bytes at 8 to 11;
// a text of full width has no zero at all.
void PutField(Bytes& file, std::size_t offset, std::size_t width, const std::string& text) {
  if (text.size() > width) throw std::logic_error("fixture text longer than its field");
  std::memcpy(file.data() + offset, text.data(), text.size());
  if (text.size() < width) file[offset + text.size()] = 0;
}

}  // namespace

Bytes MakeGxe(const GxeFixture& fixture) {
  const std::size_t frames = fixture.framesPresent == 0 ? 1 : fixture.framesPresent;
  Bytes file(132 + 1024 * frames + fixture.tailLength);
  std::mt19937 random(fixture.seed);
  // The noise goes in first, and the header fields are then written over it. mt19937 gives the
  // same sequence for a seed on every platform.
  for (auto& b : file) b = static_cast<std::uint8_t>(random());
  PutLittleEndian32(file, 0, fixture.tag);
  PutField(file, 4, 8, fixture.id);
  PutField(file, 12, 64, fixture.title);
  PutField(file, 76, 32, fixture.company);
  // Taken from the fixture, not computed from framesPresent, so a test can make a header that
  // disagrees with the data.
  PutLittleEndian32(file, 128, fixture.iconSize);
  return file;
}

// Works on its own copy of the file. A missing text leaves its field alone, while an empty one
// zeroes it; unlike PutField, this clears the whole rest of the field.
Bytes WithTexts(Bytes file, const std::optional<std::string>& id, const std::optional<std::string>& title,
                const std::optional<std::string>& company) {
  const auto put = [&file](std::size_t offset, std::size_t width, const std::optional<std::string>& text) {
    if (!text) return;
    if (text->size() > width) throw std::logic_error("expected text longer than its field");
    for (std::size_t k = 0; k < width; ++k) {
      file[offset + k] = k < text->size() ? static_cast<std::uint8_t>((*text)[k]) : 0;
    }
  };
  put(4, 8, id);
  put(12, 64, title);
  put(76, 32, company);
  return file;
}

std::map<std::string, Bytes> Snapshot(const fs::path& folder) {
  std::map<std::string, Bytes> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // Must come before is_directory, which follows links and would record a link to a folder as a
    // folder. The link's target is noted but not read, so a dangling link is fine too.
    if (entry.is_symlink()) {
      entries[name] = AsBytes("-> " + fs::read_symlink(entry.path()).string());
    } else if (entry.is_directory()) {
      entries[name] = AsBytes("<dir>");
    } else {
      entries[name] = ReadAll(entry.path().string());
    }
  }
  return entries;
}

FrameBytes FilledFrame(std::uint8_t value) {
  FrameBytes frame;
  frame.fill(value);
  return frame;
}

// The same seed gives the same frame: unsigned arithmetic wraps modulo 2^32 by definition. Seed 0
// starts from state 1, and its first byte is 60.
FrameBytes ScrambledFrame(std::uint32_t seed) {
  FrameBytes frame;
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : frame) {
    state = state * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return frame;
}

}  // namespace testing_support
