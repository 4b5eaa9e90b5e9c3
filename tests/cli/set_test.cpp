// varnick-cli set: the bytes it writes are those of the window's Save.
#include <gtest/gtest.h>

#include <sstream>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/set.h"
#include "run_cli.h"
#include "gxe/fileops.h"
#include "gxe/header.h"

namespace cli_test {
namespace {

// A named text: what is typed on the command line (UTF-8) and the code-page
// bytes the field must then begin with, written out by hand.
struct Text {
  std::string utf8;
  std::string ansi;
};

// A text left as std::nullopt is not passed at all and its field keeps what the fixture gave it,
// whereas a Text of two empty strings is passed and clears the field. The fixture describes the
// file both sides start from.
struct SetCase {
  const char* name;
  std::optional<Text> id, title, company;
  GxeFixture fixture;
};

// Each text present adds two arguments, the option and its value. An empty value still goes in as
// an argument of its own, so "--id" is never followed by the wrong word.
std::vector<std::string> TextArguments(const SetCase& c) {
  std::vector<std::string> args;
  if (c.id) args.insert(args.end(), {"--id", c.id->utf8});
  if (c.title) args.insert(args.end(), {"--title", c.title->utf8});
  if (c.company) args.insert(args.end(), {"--company", c.company->utf8});
  return args;
}

// The same texts for the direct SaveHeader call, taken from the hand-written code-page bytes. The
// conversion from UTF-8 is thus left to the program alone, and a mistake in it shows as a
// difference between the two files.
gxe::HeaderTexts AnsiTexts(const SetCase& c) {
  gxe::HeaderTexts texts;
  if (c.id) texts.id = c.id->ansi;
  if (c.title) texts.name = c.title->ansi;
  if (c.company) texts.companyName = c.company->ansi;
  return texts;
}

class SetCommand : public testing::TestWithParam<SetCase> {};

// Two files start with the same bytes; the program changes one and gxe::SaveHeader the other, and
// the results must match byte for byte.
TEST_P(SetCommand, WritesWhatTheWindowsSaveWrites) {
  const SetCase& c = GetParam();
  TempDir dir;
  const Bytes original = MakeGxe(c.fixture);
  const std::string byTool = dir / "tool.gxe";
  const std::string byWindow = dir / "window.gxe";
  WriteAll(byTool, original);
  WriteAll(byWindow, original);

  std::vector<std::string> args{"set", byTool};
  const auto texts = TextArguments(c);
  args.insert(args.end(), texts.begin(), texts.end());
  const RunResult run = RunCli(args);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");

  gxe::GxeHeader image{};
  ASSERT_EQ(gxe::LoadFile(byWindow, image), gxe::LoadResult::Loaded);
  ASSERT_EQ(gxe::SaveHeader(byWindow, image, AnsiTexts(c)), gxe::SaveResult::Saved);

  const Bytes written = ReadAll(byTool);
  EXPECT_EQ(written, ReadAll(byWindow));
  const auto ansi = [](const std::optional<Text>& text) {
    return text ? std::optional<std::string>(text->ansi) : std::nullopt;
  };
  // Both files could be wrong in the same way, so the result is also held against the original
  // with only the named fields replaced by the expected bytes.
  EXPECT_EQ(written, WithTexts(original, ansi(c.id), ansi(c.title), ansi(c.company)));
}

// The accented company is 64 bytes as typed but 32 in the field, so it fits only if measured after
// conversion. The euro literal is split before its "1" because a hex escape takes every hex digit
// that follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetCommand,
    testing::Values(
        SetCase{"TitleOnly", std::nullopt, Text{"Space Race", "Space Race"}, std::nullopt, {}},
        SetCase{"IdFillsItsField", Text{"ABCDEFGH", "ABCDEFGH"}, std::nullopt, std::nullopt,
                {.id = "zz", .title = "Title", .seed = 2}},
        SetCase{"CompanyOfThirtyTwoAccentedLetters", std::nullopt, std::nullopt,
                Text{Repeat("\xC3\xA9", 32), std::string(32, '\xE9')},  // é: two bytes in UTF-8, one in the field
                {.company = "old", .seed = 3}},
        SetCase{"AllThreeWithCodePageCharacters", Text{"\xE2\x82\xAC" "1", "\x80" "1"},       // €1
                Text{"Don\xE2\x80\x99t Panic", "Don\x92t Panic"},                             // ’
                Text{"Ctrl\xC2\x81Soft", "Ctrl\x81Soft"},                                     // U+0081 kept
                {.seed = 4}},
        SetCase{"EmptyIdClearsTheField", Text{"", ""}, std::nullopt, std::nullopt, {.id = "ABCDEFGH", .seed = 5}},
        SetCase{"NothingNamedRewritesTheSameBytes", std::nullopt, std::nullopt, std::nullopt, {.seed = 6}},
        SetCase{"ManyFramesAndALongTail", std::nullopt, Text{"Frames", "Frames"}, Text{"Co", "Co"},
                {.iconSize = 4 * 1024, .framesPresent = 4, .tailLength = 100000, .seed = 7}}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(SetCommandThroughALink, ChangesTheFileTheLinkNames) {
  TempDir dir;
  const Bytes original = MakeGxe({.seed = 11});
  WriteAll(dir / "real.gxe", original);
  WriteAll(dir / "window.gxe", original);
  // The target is relative, so it is resolved from the link's own folder.
  VARNICK_SET_UP_OR_SKIP(std::filesystem::create_symlink("real.gxe", dir / "link.gxe"));

  const RunResult run = RunCli({"set", dir / "link.gxe", "--title", "Linked"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  gxe::GxeHeader image{};
  ASSERT_EQ(gxe::LoadFile(dir / "window.gxe", image), gxe::LoadResult::Loaded);
  ASSERT_EQ(gxe::SaveHeader(dir / "window.gxe", image, {.id = {}, .name = "Linked", .companyName = {}}),
            gxe::SaveResult::Saved);
  EXPECT_EQ(ReadAll(dir / "real.gxe"), ReadAll(dir / "window.gxe"));
  // A save that renamed a new file over the path would leave a regular file here and real.gxe
  // unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.gxe"));
}

// A file-size limit below the header's 108 bytes is found before the write:
// the message says nothing was written, and nothing was. Run in a child of
// this test (the program's own output would be cut by the same limit).
#ifndef _WIN32
TEST(SetCommandUnderAFileSizeLimit, WritesNothingAndSaysSo) {
  TempDir dir;
  const Bytes before = MakeGxe({.seed = 12});
  const std::string path = dir / "a.gxe";
  WriteAll(path, before);
  const std::string expected =
      "varnick-cli: " + path + ": the write would end at byte 108, past this process's file-size limit; nothing was written\n";
  // The child hands its findings back as its exit code: 3 for a wrong status, 4 for a wrong
  // message, 0 when both are right.
  const ChildEnd end = RunInChildWithFileSizeLimit(50, [&] {
    std::ostringstream err;
    gxe::HeaderTexts texts;
    texts.name = "New";
    const cli::ExitStatus status = cli::RunSet(path, texts, err);
    if (status != cli::kFileFailed) return 3;
    return err.str() == expected ? 0 : 4;
  });
  // Writing past the limit raises SIGXFSZ, which by default ends the process, so an end by signal
  // is told apart from a wrong code.
  EXPECT_TRUE(end.exited) << "the child ended by signal " << end.signal;
  EXPECT_NE(end.code, 3) << "set did not end with status 1";
  EXPECT_NE(end.code, 4) << "the message differs from: " << expected;
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(ReadAll(path), before);
}
#endif

}  // namespace
}  // namespace cli_test
