// A file made new for a command: never over anything already there, and
// removed again after a failure only while it is still the one made.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "cli/new_file.h"
#include "run_cli.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

struct MakeCase {
  const char* name;
  std::function<void(const TempDir&)> before;  // what is at "out" before Make
  cli::NewFile::Outcome outcome;
};

class NewFileMake : public testing::TestWithParam<MakeCase> {};

TEST_P(NewFileMake, MakesAnEmptyFileOnlyWhereNothingIs) {
  const MakeCase& c = GetParam();
  TempDir dir;
  c.before(dir);
  const auto before = Snapshot(dir.path());

  {
    cli::NewFile made;
    ASSERT_EQ(made.Make(dir / "out"), c.outcome);
    if (c.outcome == cli::NewFile::Outcome::Made) {
      EXPECT_EQ(ReadAll(dir / "out"), Bytes{});
      made.Keep();
    } else {
      EXPECT_EQ(Snapshot(dir.path()), before);
    }
  }
  if (c.outcome == cli::NewFile::Outcome::Made) {
    EXPECT_TRUE(fs::is_regular_file(dir / "out")) << "a kept file stays";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewFileMake,
    testing::Values(MakeCase{"Nothing", [](const TempDir&) {}, cli::NewFile::Outcome::Made},
                    MakeCase{"AFile", [](const TempDir& d) { WriteAll(d / "out", AsBytes("keep me")); },
                             cli::NewFile::Outcome::AlreadyThere},
                    MakeCase{"AnEmptyFile", [](const TempDir& d) { WriteAll(d / "out", {}); },
                             cli::NewFile::Outcome::AlreadyThere},
                    MakeCase{"AFolder", [](const TempDir& d) { fs::create_directory(d / "out"); },
                             cli::NewFile::Outcome::AlreadyThere},
                    MakeCase{"ADanglingLink", [](const TempDir& d) { fs::create_symlink("nowhere", d / "out"); },
                             cli::NewFile::Outcome::AlreadyThere},
                    MakeCase{"ALinkToAFile",
                             [](const TempDir& d) {
                               WriteAll(d / "real", AsBytes("keep me"));
                               fs::create_symlink("real", d / "out");
                             },
                             cli::NewFile::Outcome::AlreadyThere}),
    [](const testing::TestParamInfo<MakeCase>& info) { return std::string(info.param.name); });

TEST(NewFileMake, FailsWhereItsFolderIsMissing) {
  TempDir dir;
  cli::NewFile made;
  EXPECT_EQ(made.Make(dir / "none/out"), cli::NewFile::Outcome::Failed);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// What happens at "out" after Make and before the file is given up.
struct GiveUpCase {
  const char* name;
  std::function<void(const TempDir&)> meanwhile;
  std::optional<Bytes> left;  // what "out" holds in the end; nothing when removed
};

class NewFileGivenUp : public testing::TestWithParam<GiveUpCase> {};

TEST_P(NewFileGivenUp, IsRemovedOnlyWhileItIsStillTheOneMade) {
  const GiveUpCase& c = GetParam();
  TempDir dir;
  {
    cli::NewFile made;
    ASSERT_EQ(made.Make(dir / "out"), cli::NewFile::Outcome::Made);
    c.meanwhile(dir);
  }  // neither kept nor discarded: going out of scope gives it up
  if (c.left) {
    ASSERT_TRUE(fs::exists(dir / "out"));
    EXPECT_EQ(ReadAll(dir / "out"), *c.left);
  } else {
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "out")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewFileGivenUp,
    testing::Values(
        GiveUpCase{"Untouched", [](const TempDir&) {}, std::nullopt},
        // The writing routine fills the same file: it is still ours.
        GiveUpCase{"WrittenInPlace", [](const TempDir& d) { WriteAll(d / "out", AsBytes("half")); }, std::nullopt},
        GiveUpCase{"ReplacedByAnotherFile",
                   [](const TempDir& d) {
                     WriteAll(d / "other", AsBytes("someone else's"));
                     fs::rename(d / "other", d / "out");
                   },
                   AsBytes("someone else's")},
        GiveUpCase{"RemovedAndMadeAgainByAnother",
                   [](const TempDir& d) {
                     // Hold a link to the first file so the second cannot reuse its inode.
                     fs::create_hard_link(d / "out", d / "first");
                     fs::remove(d / "out");
                     WriteAll(d / "out", AsBytes("another's"));
                   },
                   AsBytes("another's")}),
    [](const testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

TEST(NewFileDiscard, SaysWhetherItRemovedTheFile) {
  TempDir dir;
  cli::NewFile made;
  ASSERT_EQ(made.Make(dir / "out"), cli::NewFile::Outcome::Made);
  EXPECT_TRUE(made.Discard());
  EXPECT_FALSE(fs::exists(dir / "out"));
  WriteAll(dir / "out", AsBytes("new"));
  EXPECT_FALSE(made.Discard()) << "a second discard must not remove a file made since";
  EXPECT_EQ(ReadAll(dir / "out"), AsBytes("new"));
}

}  // namespace
}  // namespace cli_test
