// varnick-cli in the code pages of other systems: --code-page, and the
// system's page from the locale when none is given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_cli.h"

namespace cli_test {
namespace {

// A GXE file whose ID and title hold these code-page bytes.
Bytes GxeWithTexts(const std::string& id, const std::string& title) {
  Bytes file = MakeGxe({.seed = 5});
  std::fill(file.begin() + 4, file.begin() + 76, 0);
  std::copy(id.begin(), id.end(), file.begin() + 4);
  std::copy(title.begin(), title.end(), file.begin() + 12);
  return file;
}

struct ShownCase {
  const char* name;
  std::vector<std::string> pageOption;  // --code-page N, or nothing
  const char* locale;                   // LANG for the program, LC_ALL and LC_CTYPE unset
  std::string idBytes, titleBytes;
  std::string id, title;  // as listed, UTF-8
};

class ShownInCodePage : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownInCodePage, ListsTheTextsAsThePageSpellsThem) {
  const ShownCase& c = GetParam();
  TempDir dir;
  WriteAll(dir / "a.gxe", GxeWithTexts(c.idBytes, c.titleBytes));
  // The program inherits this process's locale variables.
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_CTYPE");
  ::setenv("LANG", c.locale, 1);
  std::vector<std::string> args{"info", "--json"};
  args.insert(args.end(), c.pageOption.begin(), c.pageOption.end());
  args.push_back(dir / "a.gxe");
  const RunResult run = RunCli(args);
  ::setenv("LANG", "C.UTF-8", 1);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto document = nlohmann::json::parse(run.out);
  const int page = c.pageOption.empty() ? 0 : std::stoi(c.pageOption[1]);
  if (page != 0) {
    EXPECT_EQ(document["code_page"], page);
  }
  EXPECT_EQ(document["files"][0]["id"]["text"], c.id);
  EXPECT_EQ(document["files"][0]["title"]["text"], c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownInCodePage,
    testing::Values(
        ShownCase{"RussianByOption", {"--code-page", "1251"}, "C.UTF-8", "\xC0\xC1\xC2", "\xCF\xF0\xE8\xE2\xE5\xF2",
                  "\xD0\x90\xD0\x91\xD0\x92", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        ShownCase{"RussianByLocale", {}, "ru_RU.UTF-8", "\xC0\xC1\xC2", "\xCF\xF0\xE8\xE2\xE5\xF2",
                  "\xD0\x90\xD0\x91\xD0\x92", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        ShownCase{"WesternByDefault", {}, "C.UTF-8", "\xC0\xC1\xC2", "caf\xE9", "\xC3\x80\xC3\x81\xC3\x82",
                  "caf\xC3\xA9"},
        ShownCase{"GreekByOption", {"--code-page", "1253"}, "ru_RU.UTF-8", "\xC1\xC2", "\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1",
                  "\xCE\x91\xCE\x92", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
        ShownCase{"JapaneseByLocale", {}, "ja_JP.UTF-8", "\x82\xA0\x82\xA2", "\x83\x51\x81\x5B\x83\x80",
                  "\xE3\x81\x82\xE3\x81\x84", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"}),
    [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

struct StoredCase {
  const char* name;
  std::string page;
  std::string field;  // --id or --title
  std::string text;   // UTF-8
  int status;
  std::string bytes;  // stored, when status is 0; else part of the message
};

class StoredInCodePage : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredInCodePage, SetStoresThePagesBytesOrRefusesTheWholeText) {
  const StoredCase& c = GetParam();
  TempDir dir;
  const Bytes before = GxeWithTexts("OLD", "Old");
  WriteAll(dir / "a.gxe", before);
  const RunResult run = RunCli({"set", dir / "a.gxe", "--code-page", c.page, c.field, c.text});
  EXPECT_EQ(run.exitStatus, c.status) << run.err;
  const Bytes after = ReadAll(dir / "a.gxe");
  if (c.status != 0) {
    EXPECT_NE(run.err.find(c.bytes), std::string::npos) << run.err;
    EXPECT_EQ(after, before);
    return;
  }
  const std::size_t at = c.field == "--id" ? 4 : 12, width = c.field == "--id" ? 8 : 64;
  Bytes expected(c.bytes.begin(), c.bytes.end());
  expected.resize(width, 0);
  EXPECT_EQ(Bytes(after.begin() + static_cast<std::ptrdiff_t>(at), after.begin() + static_cast<std::ptrdiff_t>(at + width)),
            expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredInCodePage,
    testing::Values(
        StoredCase{"Cyrillic", "1251", "--title", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 0,
                   "\xCF\xF0\xE8\xE2\xE5\xF2"},
        StoredCase{"CyrillicInTheWesternPage", "1252", "--title", "\xD0\x9F\xD1\x80\xD0\xB8", 2,
                   "contains characters the code page cannot hold"},
        StoredCase{"Greek", "1253", "--id", "\xCE\x91\xCE\x92\xCE\x93", 0, "\xC1\xC2\xC3"},
        StoredCase{"JapaneseFitsInBytes", "932", "--id", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88", 0,
                   "\x82\xA0\x82\xA2\x82\xA4\x82\xA6"},
        StoredCase{"JapaneseCountsBytesNotCharacters", "932", "--id",
                   "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A", 2, "id is 10 bytes, the field holds 8"},
        StoredCase{"NotACodePage", "1200", "--id", "X", 2, "--code-page: \"1200\" is not a code page"},
        StoredCase{"NotANumber", "cp1251", "--id", "X", 2, "--code-page: \"cp1251\" is not a code page"}),
    [](const testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
