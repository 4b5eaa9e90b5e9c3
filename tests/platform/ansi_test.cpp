#include "platform/ansi.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiCodePage, EveryNonZeroByteIsOneCharacterAndComesBack) {
  for (int b = 1; b <= 255; ++b) {
    const char32_t c = platform::AnsiToUnicode(static_cast<unsigned char>(b));
    EXPECT_EQ(platform::UnicodeToAnsi(c), b) << "byte " << b;
    const std::string one(1, static_cast<char>(b));
    std::u32string bad;
    EXPECT_EQ(platform::Utf8ToAnsi(platform::AnsiToUtf8(one), &bad), one) << "byte " << b;
    EXPECT_TRUE(bad.empty()) << "byte " << b;
  }
}

TEST(AnsiCodePage, MapsTheWindows1252Characters) {
  const struct {
    unsigned char byte;
    char32_t character;
  } cases[] = {
      {0x41, U'A'},     {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
      {0x90, 0x0090},   {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
      {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::AnsiToUnicode(c.byte), c.character) << int(c.byte);
    EXPECT_EQ(platform::UnicodeToAnsi(c.character), c.byte) << int(c.byte);
  }
}

TEST(AnsiCodePage, UnknownCharactersBecomeQuestionMarksAndAreReported) {
  const struct {
    std::string utf8;
    std::string ansi;
    std::u32string unencodable;
  } cases[] = {
      {"caf\xC3\xA9", "caf\xE9", U""},
      {"\xE2\x82\xAC" "5", "\x80" "5", U""},
      {"a\xE4\xB8\xAD" "b", "a?b", U"\u4E2D"},
      {"\xF0\x9F\x98\x80", "?", U"\U0001F600"},
      {"x\xC3", "x?", U"\uFFFD"},       // cut-off sequence
      {"\xC0\xAF", "?", U"\uFFFD"},     // overlong form
      {std::string("a\0b", 3), "a?b", std::u32string(1, U'\0')},
  };
  for (const auto& c : cases) {
    std::u32string bad;
    EXPECT_EQ(platform::Utf8ToAnsi(c.utf8, &bad), c.ansi) << c.utf8;
    EXPECT_EQ(bad, c.unencodable) << c.utf8;
  }
}

}  // namespace
