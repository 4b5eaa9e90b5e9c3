// Command-line texts become field bytes whole, or are refused with the field
// and the reason; never cut or replaced silently.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/fields.h"
#include "run_cli.h"

namespace cli {
namespace {

// An empty error marks a case that must be accepted, and then ansi holds the expected bytes. In a
// refused case ansi is left empty and is not compared.
struct TextCase {
  const char* name;
  TextField field;
  std::string utf8;
  std::string ansi;   // the bytes stored, when accepted
  std::string error;  // the whole message, when refused
};

class TextConversion : public testing::TestWithParam<TextCase> {};

// The error is compared in every case and as a whole, so an accepted text must give an empty
// message and a refused one exactly the wording listed.
TEST_P(TextConversion, StoresTheWholeTextOrSaysWhyNot) {
  const TextCase& c = GetParam();
  const ConvertedText converted = ConvertText(c.field, c.utf8);
  EXPECT_EQ(converted.error, c.error);
  if (c.error.empty()) {
    EXPECT_EQ(converted.ansi, c.ansi);
  }
}

// Several cases fix which rule wins. Twenty letters and U+221E exceed the id's 8 bytes, yet only
// the character is reported. U+4E2D occurs twice in one title but is named once, in order of first
// appearance. A typed U+FFFD is valid UTF-8, so it is refused as a character that does not fit the
// code page, not as malformed input; C3 followed by "(" is malformed because a continuation byte
// is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextConversion,
    testing::Values(
        TextCase{"Ascii", kTitleField, "Space Race", "Space Race", ""},
        TextCase{"Empty", kIdField, "", "", ""},
        TextCase{"IdOfEightFits", kIdField, "ABCDEFGH", "ABCDEFGH", ""},
        TextCase{"IdOfNine", kIdField, "ABCDEFGHI", "", "id is 9 bytes, the field holds 8"},
        TextCase{"TitleOfSeventy", kTitleField, std::string(70, 't'), "", "title is 70 bytes, the field holds 64"},
        // 32 letters é are 64 bytes of UTF-8 but 32 bytes of the code page.
        TextCase{"CompanyCountedInCodePageBytes", kCompanyField,
                 cli_test::Repeat("\xC3\xA9", 32),
                 std::string(32, '\xE9'), ""},
        TextCase{"CompanyOfThirtyThree", kCompanyField, std::string(33, 'c'), "",
                 "company is 33 bytes, the field holds 32"},
        TextCase{"EuroAndQuotes", kTitleField, "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D", "\x80 \x93q\x94", ""},
        TextCase{"UndefinedBytesAreTheirC1Controls", kIdField, "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
                 "\x81\x8D\x8F\x90\x9D", ""},
        TextCase{"Han", kIdField, "\xE4\xB8\xAD", "", "id contains a character the code page cannot hold: U+4E2D"},
        TextCase{"SeveralUnencodable", kTitleField, "a\xE4\xB8\xAD" "b\xF0\x9F\x98\x80\xE4\xB8\xAD", "",
                 "title contains characters the code page cannot hold: U+4E2D, U+1F600"},
        TextCase{"UnencodableBeatsLength", kIdField, std::string(20, 'x') + "\xE2\x88\x9E", "",
                 "id contains a character the code page cannot hold: U+221E"},
        TextCase{"ReplacementCharacterTyped", kCompanyField, "\xEF\xBF\xBD", "",
                 "company contains a character the code page cannot hold: U+FFFD"},
        TextCase{"MalformedUtf8", kTitleField, "ok\xC3(", "", "title is not valid UTF-8"},
        TextCase{"LoneContinuationByte", kCompanyField, "\x80", "", "company is not valid UTF-8"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Two of the three fields are bad, and both must be named in one call, so checking cannot stop at
// the first. The good title is not mentioned, but it is not handed back either: one refusal
// withholds the whole result.
TEST(TextArguments, ReportsEveryRefusedFieldAndGivesNothing) {
  std::ostringstream err;
  const auto texts =
      ConvertTextArguments({.id = "\xE4\xB8\xAD", .name = "fine", .companyName = std::string(40, 'c')}, err);
  EXPECT_FALSE(texts.has_value());
  EXPECT_NE(err.str().find("id contains a character the code page cannot hold: U+4E2D"), std::string::npos);
  EXPECT_NE(err.str().find("company is 40 bytes, the field holds 32"), std::string::npos);
  EXPECT_EQ(err.str().find("title"), std::string::npos);
}

// An unset field and an empty one must stay different after conversion. Comparing an optional with
// "" is false when it is unset, so the check on companyName also proves that the empty text was
// kept as a value.
TEST(TextArguments, LeavesUnnamedFieldsUnset) {
  std::ostringstream err;
  const auto texts = ConvertTextArguments({.id = std::nullopt, .name = "T\xC3\xA9", .companyName = ""}, err);
  ASSERT_TRUE(texts.has_value());
  EXPECT_FALSE(texts->id.has_value());
  EXPECT_EQ(texts->name, "T\xE9");
  EXPECT_EQ(texts->companyName, "");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace cli
