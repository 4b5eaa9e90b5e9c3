// The class library's texts: access-key marks, characters of UTF-8 text
// (a stray byte counts as one), blanks at the ends, and what is shown of
// bytes that are not UTF-8.
#include "vcl/Text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

using namespace vcl::text;

struct CaptionCase {
  const char* name;
  std::string caption;
  std::string shown;  // without access-key marks
  char32_t key;
};

class Captions : public testing::TestWithParam<CaptionCase> {};

TEST_P(Captions, LoseTheirMarksAndNameTheirAccessKey) {
  EXPECT_EQ(StripAccessKey(GetParam().caption), GetParam().shown);
  EXPECT_EQ(AccessKey(GetParam().caption), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Captions,
    testing::Values(CaptionCase{"Plain", "Load", "Load", 0}, CaptionCase{"Marked", "&Load", "Load", U'L'},
                    CaptionCase{"MarkedInside", "Save &As", "Save As", U'A'},
                    CaptionCase{"Ampersand", "Fish && Chips", "Fish & Chips", 0},
                    CaptionCase{"AmpersandThenMark", "a&&&b", "a&b", U'b'},
                    CaptionCase{"LoneTrailingMark", "Title&", "Title", 0},
                    CaptionCase{"FirstMarkCounts", "&x&y", "xy", U'x'},
                    CaptionCase{"MarkedCharacterOfTwoBytes", "&\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", U'\u00E9'}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

TEST(Text, CharactersOfUtf8CountAStrayByteAsOne) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xFF" "b";  // a, é, €, a stray byte, b
  EXPECT_EQ(CharacterCount(text), 5u);
  EXPECT_EQ(FirstCharacters(text, 0), "");
  EXPECT_EQ(FirstCharacters(text, 2), "a\xC3\xA9");
  EXPECT_EQ(FirstCharacters(text, 3), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(FirstCharacters(text, 4), "a\xC3\xA9\xE2\x82\xAC\xFF");
  EXPECT_EQ(FirstCharacters(text, 99), text);
  EXPECT_EQ(Characters(text), (std::u32string{U'a', U'\u00E9', U'\u20AC', U'\uFFFD', U'b'}));
  const std::u32string characters{U'x', U'\u00E9', U'\U0001F600'};
  EXPECT_EQ(Characters(Utf8(characters)), characters);
}

TEST(Text, TrimmedLosesTheBlanksAtBothEndsOnly) {
  EXPECT_EQ(Trimmed(" \t\r\n Space  Race \v\f"), "Space  Race");
  EXPECT_EQ(Trimmed("   "), "");
  EXPECT_EQ(Trimmed(""), "");
}

TEST(Text, DisplayTextKeepsUtf8AndShowsOtherBytesAsUtf8) {
  EXPECT_EQ(DisplayText("/home/ana/caf\xC3\xA9.gxe"), "/home/ana/caf\xC3\xA9.gxe");
  // Bytes that are no UTF-8 are read in the ANSI code page, whichever it is.
  const std::string shown = DisplayText("GAME\xE9");
  EXPECT_TRUE(platform::IsUtf8(shown));
  EXPECT_EQ(shown.substr(0, 4), "GAME");
  EXPECT_GT(shown.size(), 4u);
}

}  // namespace
