// varnick-cli copy: the copy it writes is the window's Save As copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_cli.h"
#include "gxe/fileops.h"
#include "gxe/header.h"

namespace cli_test {
namespace {

struct CopyCase {
  const char* name;
  std::vector<std::string> textArguments;  // as typed, UTF-8
  gxe::HeaderTexts ansiTexts;              // the same texts in the code page, by hand
  GxeFixture fixture;
  std::optional<Bytes> existingTarget;     // replaced with --force when given
};

class CopyCommand : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyCommand, WritesWhatTheWindowsSaveAsWrites) {
  const CopyCase& c = GetParam();
  TempDir dir;
  const Bytes original = MakeGxe(c.fixture);
  WriteAll(dir / "source.gxe", original);
  WriteAll(dir / "window-source.gxe", original);
  if (c.existingTarget) {
    WriteAll(dir / "copy.gxe", *c.existingTarget);
    WriteAll(dir / "window-copy.gxe", *c.existingTarget);
  }

  std::vector<std::string> args{"copy", dir / "source.gxe", dir / "copy.gxe"};
  args.insert(args.end(), c.textArguments.begin(), c.textArguments.end());
  if (c.existingTarget) args.push_back("--force");
  const RunResult run = RunCli(args);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");

  gxe::GxeHeader image{};
  ASSERT_EQ(gxe::LoadFile(dir / "window-source.gxe", image), gxe::LoadResult::Loaded);
  ASSERT_EQ(gxe::SaveHeaderAs(dir / "window-source.gxe", dir / "window-copy.gxe", image, c.ansiTexts,
                              c.existingTarget ? platform::PlaceMode::Replace : platform::PlaceMode::New),
            gxe::SaveAsResult::Saved);

  const Bytes copy = ReadAll(dir / "copy.gxe");
  EXPECT_EQ(copy, ReadAll(dir / "window-copy.gxe"));
  EXPECT_EQ(ReadAll(dir / "source.gxe"), original) << "the source must not change";
  // Worked out apart from the header code: the copy is the source with each
  // named field holding its text and zero bytes, so with no texts named it
  // is the source byte for byte.
  const gxe::HeaderTexts& t = c.ansiTexts;
  EXPECT_EQ(copy, WithTexts(original, t.id, t.name, t.companyName));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyCommand,
    testing::Values(
        CopyCase{"NoTextsIsAByteCopy", {}, {}, {.seed = 21}, std::nullopt},
        CopyCase{"AllThreeTexts",
                 {"--id", "NEW1", "--title", "Caf\xC3\xA9 Racer", "--company", "\xE2\x84\xA2 Works"},  // é, ™
                 {.id = "NEW1", .name = "Caf\xE9 Racer", .companyName = "\x99 Works"},
                 {.seed = 22},
                 std::nullopt},
        CopyCase{"ExactlyTheHeaderAndFrameZero",
                 {"--title", "Short"},
                 {.id = {}, .name = "Short", .companyName = {}},
                 {.framesPresent = 1, .tailLength = 0, .seed = 23},
                 std::nullopt},
        CopyCase{"FramesAndAMegabyteTail",
                 {"--company", "Tail Co"},
                 {.id = {}, .name = {}, .companyName = "Tail Co"},
                 {.iconSize = 8 * 1024, .framesPresent = 8, .tailLength = 1 << 20, .seed = 24},
                 std::nullopt},
        CopyCase{"ForceReplacesALongerTarget",
                 {"--id", ""},
                 {.id = "", .name = {}, .companyName = {}},
                 {.seed = 25},
                 Bytes(50000, 0xAB)}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// A copy that fails part-way, here because no file may grow beyond 64 KiB, as
// on a full disk. A target made for the copy must not stay behind, empty or
// half written, whether or not --force was given, and a target that was there
// keeps its whole old content.
struct FailedCopyCase {
  const char* name;
  bool force;
  bool targetExists;
  std::string message;
};

const std::string kIncomplete =
    "the copy could not be written and synced in full: this process's file-size limit was reached; ";

class CopyFailingPartWay : public testing::TestWithParam<FailedCopyCase> {};

TEST_P(CopyFailingPartWay, LeavesNoNewTargetBehind) {
  const FailedCopyCase& c = GetParam();
#ifdef _WIN32
  GTEST_SKIP() << "no file-size limit for a process on Windows";
#endif
  constexpr std::uint64_t kLimit = 64 * 1024;
  TempDir dir;
  const Bytes original = MakeGxe({.tailLength = 1 << 20, .seed = 26});
  WriteAll(dir / "source.gxe", original);
  if (c.targetExists) WriteAll(dir / "copy.gxe", Bytes(100, 0xCD));

  std::vector<std::string> args{"copy", dir / "source.gxe", dir / "copy.gxe", "--title", "Too Big"};
  if (c.force) args.push_back("--force");
  const RunResult run = RunCli(args, {.fileSizeLimit = kLimit});

  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "varnick-cli: " + (dir / "copy.gxe") + ": " + c.message + "\n");
  EXPECT_EQ(ReadAll(dir / "source.gxe"), original);
  EXPECT_EQ(std::filesystem::exists(dir / "copy.gxe"), c.targetExists);
  if (c.targetExists) {
    EXPECT_EQ(ReadAll(dir / "copy.gxe"), Bytes(100, 0xCD)) << "the old target, whole";
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
            c.targetExists ? 2 : 1)
      << "no temporary left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFailingPartWay,
    testing::Values(FailedCopyCase{"NewTarget", false, false, kIncomplete + "no target was left"},
                    FailedCopyCase{"NewTargetWithForce", true, false, kIncomplete + "no target was left"},
                    FailedCopyCase{"ReplacedTarget", true, true, kIncomplete + "the target keeps its old content"}),
    [](const testing::TestParamInfo<FailedCopyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
