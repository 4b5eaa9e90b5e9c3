// Reading and writing UTF-8: what is well-formed, how each sequence
// decodes (and where decoding goes on after a malformed one), and the
// forms written for each range of characters.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::size_t length;  // of the sequence at 0; 0: none starts there
};

class Utf8Sequences : public testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8Sequences, AreTakenOnlyWhenWellFormed) {
  const SequenceCase& c = GetParam();
  EXPECT_EQ(platform::Utf8SequenceLength(c.bytes, 0), c.length);
  EXPECT_EQ(platform::IsUtf8(c.bytes), c.length == c.bytes.size());
  // Malformed bytes decode as U+FFFD; a well-formed sequence as itself,
  // and decoding goes on right after it.
  std::size_t i = 0;
  const char32_t decoded = platform::DecodeUtf8(c.bytes, i);
  if (c.length == 0) {
    EXPECT_EQ(decoded, U'\uFFFD');
  } else {
    EXPECT_EQ(i, c.length);
    std::string again;
    platform::AppendUtf8(again, decoded);
    EXPECT_EQ(again, c.bytes.substr(0, c.length));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Sequences,
    testing::Values(SequenceCase{"Ascii", "A", 1}, SequenceCase{"TwoBytes", "\xC3\xA9", 2},
                    SequenceCase{"ThreeBytes", "\xE2\x82\xAC", 3}, SequenceCase{"FourBytes", "\xF0\x9F\x98\x80", 4},
                    SequenceCase{"LastCharacter", "\xF4\x8F\xBF\xBF", 4},
                    SequenceCase{"PastUnicode", "\xF4\x90\x80\x80", 0},
                    SequenceCase{"OverlongTwoBytes", "\xC0\x80", 0}, SequenceCase{"OverlongThreeBytes", "\xE0\x80\xAF", 0},
                    SequenceCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0},
                    SequenceCase{"Surrogate", "\xED\xA0\x80", 0}, SequenceCase{"CutShort", "\xE2\x82", 0},
                    SequenceCase{"LoneContinuation", "\x80", 0}, SequenceCase{"NoLeadByte", "\xFF", 0},
                    SequenceCase{"BrokenOffByAscii", "\xE2" "A\xAC", 0},
                    SequenceCase{"FollowedByAStrayByte", "\xC3\xA9\xFF", 2}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

TEST(Utf8, DecodingGoesOnAfterTheBytesAMalformedSequenceTook) {
  // A lead byte whose sequence breaks off takes the bytes before the break;
  // the byte that broke it starts the next character.
  const std::string text = "\xE2\x82" "A" "\xFF" "\xC3\xA9";
  std::size_t i = 0;
  EXPECT_EQ(platform::DecodeUtf8(text, i), U'\uFFFD');
  EXPECT_EQ(i, 2u);
  EXPECT_EQ(platform::DecodeUtf8(text, i), U'A');
  EXPECT_EQ(platform::DecodeUtf8(text, i), U'\uFFFD');
  EXPECT_EQ(i, 4u);
  EXPECT_EQ(platform::DecodeUtf8(text, i), U'\u00E9');
  EXPECT_EQ(i, text.size());
}

TEST(Utf8, EachRangeIsWrittenInItsShortestForm) {
  struct Case {
    char32_t c;
    std::string bytes;
  };
  for (const Case& c : {Case{0x7F, "\x7F"}, Case{0x80, "\xC2\x80"}, Case{0x7FF, "\xDF\xBF"},
                        Case{0x800, "\xE0\xA0\x80"}, Case{0xFFFF, "\xEF\xBF\xBF"}, Case{0x10000, "\xF0\x90\x80\x80"},
                        Case{0x10FFFF, "\xF4\x8F\xBF\xBF"}}) {
    std::string out = "x";
    platform::AppendUtf8(out, c.c);
    EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned>(c.c);
    EXPECT_TRUE(platform::IsUtf8(out));
  }
}

#ifdef _WIN32
TEST(Utf8, ToAndFromTheSystemsUtf16) {
  EXPECT_EQ(platform::Utf8ToWide("caf\xC3\xA9 \xF0\x9F\x98\x80", platform::BadUtf8::Refuse), L"caf\u00E9 \U0001F600");
  EXPECT_EQ(platform::WideToUtf8(L"caf\u00E9 \U0001F600"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  // A path with malformed bytes is refused whole; a shown text keeps the
  // rest of its characters.
  EXPECT_EQ(platform::Utf8ToWide("a\xFF" "b", platform::BadUtf8::Refuse), L"");
  EXPECT_EQ(platform::Utf8ToWide("a\xFF" "b", platform::BadUtf8::Replace), L"a\uFFFDb");
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
  EXPECT_EQ(platform::WideToUtf8(lone), "a\xEF\xBF\xBD" "b");
}
#endif

}  // namespace
