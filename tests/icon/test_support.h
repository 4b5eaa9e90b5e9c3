// Helpers shared by the icon tests: a scratch folder per test, whole-file
// reads, sample frames, and the bitmap header bytes written out by hand.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "icon/frame.h"

namespace icon_test {

// The 54 bytes of file header and info header that every icon bitmap file
// starts with, as a reader of the format would expect them, typed from the
// field values rather than computed.
inline constexpr std::array<std::uint8_t, 54> kExpectedHeaders{
    0x42, 0x4D, 0x36, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x04, 0x00, 0x00,  // file header
    0x28, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00,  // size, 32 x 32, 1 plane
    0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0xC4, 0x0E, 0x00, 0x00,  // 8 bpp, BI_RGB, 1024, 3780
    0xC4, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // 3780, 256 used, 0
};

// A fresh folder under the system's temporary folder, removed with the test.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnick-icon-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline icon::IconFrame FilledFrame(std::uint8_t value) {
  icon::IconFrame frame;
  frame.fill(value);
  return frame;
}

// A frame in which almost every byte differs from its neighbours, so that a
// byte landing in the wrong place shows. Deterministic.
inline icon::IconFrame ScrambledFrame(std::uint32_t seed) {
  icon::IconFrame frame;
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : frame) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return frame;
}

}  // namespace icon_test
