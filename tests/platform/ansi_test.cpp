// The code pages of header texts: every byte of a single-byte page comes back
// as itself, each page's characters are its own, a double-byte page keeps its
// pairs and lone lead bytes, and the page follows the locale as on Windows.
#include "platform/ansi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The characters of a UTF-8 text.
std::u32string Characters(const std::string& utf8) {
  // The lead byte gives the length and its payload bits, and each following byte adds six more. E2
  // 82 AC starts as 2, becomes 0x82 and ends as 0x20AC. Nothing is validated, so the input has to
  // be well-formed UTF-8.
  std::u32string out;
  std::u32string unencodable;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// The page chosen with UseCodePage outlasts the test that chose it. Setting 1252 again after each
// test keeps the result of one from depending on which ran before.
class CodePage : public testing::Test {
 protected:
  void TearDown() override { platform::UseCodePage(1252); }
};

// Double-byte pages are passed over because some of their bytes only begin a pair. Byte 0 is left
// out because it does not come back: the text cases below expect a NUL to be stored as a question
// mark.
TEST_F(CodePage, EveryNonZeroByteOfASingleBytePageIsOneCharacterAndComesBack) {
  for (const int page : platform::SupportedCodePages()) {
    if (platform::IsDoubleByteCodePage(page)) continue;
    platform::UseCodePage(page);
    for (int b = 1; b <= 255; ++b) {
      const std::string one(1, static_cast<char>(b));
      const std::string utf8 = platform::AnsiToUtf8(one);
      EXPECT_EQ(Characters(utf8).size(), 1u) << "page " << page << ", byte " << b;
      // Collects the characters the page could not store. If it stays empty, the byte came back by
      // a real mapping; a byte that equals "?" by replacement would be reported here.
      std::u32string bad;
      EXPECT_EQ(platform::Utf8ToAnsi(utf8, &bad), one) << "page " << page << ", byte " << b;
      EXPECT_TRUE(bad.empty()) << "page " << page << ", byte " << b;
    }
  }
}

// One character and its one or two bytes on a page, expected to convert in both directions.
struct CharacterCase {
  int page;
  std::string bytes;
  char32_t character;
};

// Built on CodePage so that the page is set back after each case too.
class PageCharacters : public CodePage, public testing::WithParamInterface<CharacterCase> {};

TEST_P(PageCharacters, AreThePagesOwnBothWays) {
  const CharacterCase& c = GetParam();
  platform::UseCodePage(c.page);
  EXPECT_EQ(Characters(platform::AnsiToUtf8(c.bytes)), std::u32string(1, c.character));
  EXPECT_EQ(platform::EncodeCharacter(c.character), c.bytes);
}

// Bytes a page leaves undefined still need a character of their own, or they could not be written
// back: on 1252 byte 0x81 becomes U+0081, while on 1253 byte 0xAA becomes the private-use U+F7AA.
// On 932 the single bytes 0xB1 and 0x5C sit beside the pair 82 A0, so both lengths are covered on
// one page.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageCharacters,
    testing::Values(
        CharacterCase{1252, "\x41", U'A'}, CharacterCase{1252, "\x80", 0x20AC}, CharacterCase{1252, "\x81", 0x0081},
        CharacterCase{1252, "\x8A", 0x0160}, CharacterCase{1252, "\x8D", 0x008D}, CharacterCase{1252, "\x8F", 0x008F},
        CharacterCase{1252, "\x90", 0x0090}, CharacterCase{1252, "\x99", 0x2122}, CharacterCase{1252, "\x9D", 0x009D},
        CharacterCase{1252, "\x9F", 0x0178}, CharacterCase{1252, "\xA0", 0x00A0}, CharacterCase{1252, "\xE9", 0x00E9},
        CharacterCase{1252, "\xFF", 0x00FF},
        CharacterCase{1251, "\xC0", 0x0410}, CharacterCase{1251, "\xC1", 0x0411}, CharacterCase{1251, "\xFF", 0x044F},
        CharacterCase{1251, "\x98", 0x0098},  // undefined: its C1 control
        CharacterCase{1250, "\x8A", 0x0160}, CharacterCase{1250, "\xB9", 0x0105},
        CharacterCase{1253, "\xC1", 0x0391}, CharacterCase{1253, "\xAA", 0xF7AA},  // undefined above 0x9F
        CharacterCase{1254, "\xF0", 0x011F}, CharacterCase{1255, "\xE0", 0x05D0}, CharacterCase{1256, "\xC7", 0x0627},
        CharacterCase{1257, "\xE0", 0x0105}, CharacterCase{1258, "\xD0", 0x0110}, CharacterCase{874, "\xA1", 0x0E01},
        CharacterCase{932, "\x82\xA0", 0x3042}, CharacterCase{932, "\xB1", 0xFF71}, CharacterCase{932, "\x5C", U'\\'},
        CharacterCase{936, "\xC4\xE3", 0x4F60}, CharacterCase{949, "\xB0\xA1", 0xAC00},
        CharacterCase{950, "\xA4\x40", 0x4E00}),
    [](const testing::TestParamInfo<CharacterCase>& info) {
      // Test names must be unique and may hold only letters, digits and underscores, so the bytes
      // are written in decimal: 82 A0 on page 932 gives Page932_130_160_. Without the cast to
      // unsigned char, a byte above 0x7F could print with a minus sign and make the name invalid.
      std::string name = "Page" + std::to_string(info.param.page) + "_";
      for (const char b : info.param.bytes) name += std::to_string(static_cast<unsigned char>(b)) + "_";
      return name;
    });

// A UTF-8 text, the bytes it is stored as, and the characters reported as lost, in their order in
// the text. In the cases below each lost character matches one question mark in the bytes.
struct TextCase {
  int page;
  std::string utf8;
  std::string bytes;
  std::u32string unencodable;
};

class PageTexts : public CodePage, public testing::WithParamInterface<TextCase> {};

// The way back is checked only for texts that lost nothing, since a question mark put in for a
// character reads back as a question mark.
TEST_P(PageTexts, AreStoredWithQuestionMarksForWhatThePageLacks) {
  const TextCase& c = GetParam();
  platform::UseCodePage(c.page);
  std::u32string bad;
  EXPECT_EQ(platform::Utf8ToAnsi(c.utf8, &bad), c.bytes);
  EXPECT_EQ(bad, c.unencodable);
  if (c.unencodable.empty()) {
    EXPECT_EQ(platform::AnsiToUtf8(c.bytes), c.utf8);
  }
}

// Some literals are split, as in "\xAC" "5", because a hex escape takes in every hex digit that
// follows it; "5", "b" and "B" would all be swallowed. The text with a NUL gives its length, or it
// would end after the "a". Malformed UTF-8 is reported as U+FFFD, once for the cut-off sequence
// and once for the two-byte overlong form.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageTexts,
    testing::Values(TextCase{1252, "caf\xC3\xA9", "caf\xE9", U""}, TextCase{1252, "\xE2\x82\xAC" "5", "\x80" "5", U""},
                    TextCase{1252, "a\xE4\xB8\xAD" "b", "a?b", U"\u4E2D"},
                    TextCase{1252, "\xF0\x9F\x98\x80", "?", U"\U0001F600"},
                    TextCase{1252, "x\xC3", "x?", U"\uFFFD"},    // cut-off sequence
                    TextCase{1252, "\xC0\xAF", "?", U"\uFFFD"},  // overlong form
                    TextCase{1252, std::string("a\0b", 3), "a?b", std::u32string(1, U'\0')},
                    TextCase{1252, "\xD0\x9F\xD1\x80\xD0\xB8", "???", U"\u041F\u0440\u0438"},
                    TextCase{1251, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xCF\xF0\xE8\xE2\xE5\xF2", U""},
                    TextCase{1251, "a\xE4\xB8\xAD" "b", "a?b", U"\u4E2D"},
                    TextCase{1253, "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1",
                             "\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1", U""},
                    TextCase{932, "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF",
                             "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD", U""},
                    TextCase{932, "A\xE3\x81\x82" "B", "A\x82\xA0" "B", U""},
                    TextCase{932, "\xD0\x96", "\x84\x47", U""},
                    TextCase{932, "\xC3\xA9", "?", U"\u00E9"}),
    [](const testing::TestParamInfo<TextCase>& info) { return "Case" + std::to_string(info.index); });

// The three texts put the lead byte at the end, on its own, and before 0x0A, which cannot complete
// a pair. The count of 3 at the end shows that the unpaired byte in "AB\x81" is a character of its
// own, neither dropped nor merged with the "B".
TEST_F(CodePage, ALoneLeadByteIsOneCharacterAndIsWrittenBackUnchanged) {
  for (const int page : {932, 936, 949, 950}) {
    platform::UseCodePage(page);
    for (const std::string& bytes : {std::string("AB\x81"), std::string("\x82"), std::string("x\x81\x0A")}) {
      const std::string utf8 = platform::AnsiToUtf8(bytes);
      EXPECT_EQ(platform::Utf8ToAnsi(utf8), bytes) << "page " << page;
    }
    EXPECT_EQ(Characters(platform::AnsiToUtf8("AB\x81")).size(), 3u) << "page " << page;
  }
}

// A lone lead byte before a character of two spellings: the usual spelling
// of U+9115 (FB B8) would make a pair with the lone EE before it (EE FB,
// U+FF07) and change the text; the spelling the text had stays.
TEST_F(CodePage, ACharacterAfterALoneLeadByteIsWrittenSoThatTheByteStaysAlone) {
  // A lone byte is read as U+F700 plus its value, so the first two EE bytes become U+F7EE each,
  // and only the last EE pairs with 9C to give U+9115. Writing has to look at what comes before a
  // character to choose between its two spellings.
  platform::UseCodePage(932);
  const std::string bytes("GA\xEE\xEE\xEE\x9C", 6);
  const std::string utf8 = platform::AnsiToUtf8(bytes);
  EXPECT_EQ(Characters(utf8), (std::u32string{U'G', U'A', 0xF7EE, 0xF7EE, 0x9115}));
  EXPECT_EQ(platform::Utf8ToAnsi(utf8), bytes);
  // Without a lone lead byte before it, the usual spelling.
  EXPECT_EQ(platform::Utf8ToAnsi("\xE9\x84\x95"), "\xFB\xB8");
}

// CP950 reads the pair C7 E2 as U+F78F, one of the private-use characters
// that stand for a lone byte (0x8F): the pair is no character, its two bytes
// stand alone and come back as they were.
TEST_F(CodePage, APairThatReadsAsALoneBytesCharacterIsTwoLoneBytes) {
  // Taking the pair as U+F78F would write back the single byte 8F and lose two. Read apart, C7 and
  // E2 become U+F7C7 and U+F7E2, and 04 stays as it is.
  platform::UseCodePage(950);
  const std::string bytes("\xC7\xE2\x04", 3);
  const std::string utf8 = platform::AnsiToUtf8(bytes);
  EXPECT_EQ(Characters(utf8), (std::u32string{0xF7C7, 0xF7E2, 0x04}));
  EXPECT_EQ(platform::Utf8ToAnsi(utf8), bytes);
}

// A POSIX locale name and the Windows code page expected for its language.
struct LocaleCase {
  const char* locale;
  int page;
};

class LocalePage : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocalePage, IsTheOneWindowsGivesTheLanguage) {
  EXPECT_EQ(platform::CodePageForLocale(GetParam().locale), GetParam().page) << GetParam().locale;
}

// The encoding after the dot does not decide the page: ru_RU.UTF-8 still gives 1251. The country
// matters for Chinese, where CN and SG give 936 but TW and HK give 950, and the @latin modifier
// moves Serbian from 1251 to 1250. C, POSIX and an empty name fall back to 1252. Cases are named
// by index because locale names hold characters a test name may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalePage,
    testing::Values(LocaleCase{"ru_RU.UTF-8", 1251}, LocaleCase{"uk_UA.UTF-8", 1251}, LocaleCase{"bg_BG", 1251},
                    LocaleCase{"sr_RS", 1251}, LocaleCase{"sr_RS@latin", 1250}, LocaleCase{"el_GR.UTF-8", 1253},
                    LocaleCase{"tr_TR.UTF-8", 1254}, LocaleCase{"he_IL.UTF-8", 1255}, LocaleCase{"ar_EG.UTF-8", 1256},
                    LocaleCase{"et_EE", 1257}, LocaleCase{"lv_LV", 1257}, LocaleCase{"lt_LT.UTF-8", 1257},
                    LocaleCase{"vi_VN", 1258}, LocaleCase{"th_TH.UTF-8", 874}, LocaleCase{"cs_CZ.UTF-8", 1250},
                    LocaleCase{"pl_PL", 1250}, LocaleCase{"hu_HU", 1250}, LocaleCase{"sk_SK", 1250},
                    LocaleCase{"sl_SI", 1250}, LocaleCase{"hr_HR", 1250}, LocaleCase{"ro_RO", 1250},
                    LocaleCase{"ja_JP.UTF-8", 932}, LocaleCase{"zh_CN.UTF-8", 936}, LocaleCase{"zh_SG", 936},
                    LocaleCase{"zh_TW.UTF-8", 950}, LocaleCase{"zh_HK", 950}, LocaleCase{"ko_KR.UTF-8", 949},
                    LocaleCase{"C", 1252}, LocaleCase{"POSIX", 1252}, LocaleCase{"C.UTF-8", 1252},
                    LocaleCase{"en_US.UTF-8", 1252}, LocaleCase{"de_DE", 1252}, LocaleCase{"", 1252}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return "Case" + std::to_string(info.index); });

#ifndef _WIN32
// LC_ALL first, then LC_CTYPE, then LANG: the first one set names the locale.
TEST(SystemCodePage, FollowsTheLocaleEnvironmentInItsOrder) {
  // A variable that is set but empty counts as not set: in the second row the empty LC_ALL is
  // passed over and LC_CTYPE gives 1251. With all three empty the answer is 1252.
  const struct {
    const char* all;
    const char* ctype;
    const char* lang;
    int page;
  } cases[] = {{"el_GR.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8", 1253},
               {"", "ru_RU.UTF-8", "ja_JP.UTF-8", 1251},
               {"", "", "ja_JP.UTF-8", 932},
               {"", "", "", 1252}};
  // Each round overwrites all three variables, so nothing carries over from the row before. They
  // belong to the whole process, which is why the test ends by removing the first two and giving
  // LANG a fixed value for the tests that follow.
  for (const auto& c : cases) {
    ::setenv("LC_ALL", c.all, 1);
    ::setenv("LC_CTYPE", c.ctype, 1);
    ::setenv("LANG", c.lang, 1);
    EXPECT_EQ(platform::SystemCodePage(), c.page) << c.all << "/" << c.ctype << "/" << c.lang;
  }
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_CTYPE");
  ::setenv("LANG", "C.UTF-8", 1);
}
#endif

}  // namespace
