// The command line itself: help, version and usage errors (status 2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_cli.h"

namespace cli_test {
namespace {

struct HelpCase {
  // Becomes the test's suffix through the lambda below, so it must be unique in its suite and hold
  // only letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> mentions;  // words the help must show
};

class Help : public testing::TestWithParam<HelpCase> {};

TEST_P(Help, GoesToStandardOutputWithStatusZero) {
  const RunResult run = RunCli(GetParam().args);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Each word is looked for as a plain, case-sensitive substring, so the help may be reworded or
  // reordered while the listed words stay. The Version case takes the same route with the version
  // text as its one word.
  for (const std::string& word : GetParam().mentions) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word << " missing from:\n" << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Help,
    testing::Values(HelpCase{"Program", {"--help"}, {"info", "set", "copy", "icon", "Exit status"}},
                    HelpCase{"Info", {"info", "--help"}, {"--json", "FILE"}},
                    HelpCase{"Set", {"set", "--help"}, {"FILE", "--id", "--title", "--company"}},
                    HelpCase{"Copy", {"copy", "--help"}, {"SOURCE", "TARGET", "--force", "--company"}},
                    HelpCase{"Icon", {"icon", "--help"}, {"FILE", "--frame", "--all", "--output", "--force", "--import", "--dither", "--dry-run",
                                                           "--transparent", "--show", "NO_COLOR"}},
                    HelpCase{"Version", {"--version"}, {VARNICK_VERSION}}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

class UsageError : public testing::TestWithParam<UsageCase> {};

// The test creates none of the files its cases name, so status 2 has to come from the arguments
// alone; a file that is refused ends with status 1 instead. The wording of the message is left
// open, only its presence on standard error is fixed.
TEST_P(UsageError, EndsWithStatusTwoAndAMessage) {
  const RunResult run = RunCli(GetParam().args);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err, "");
  // Nothing may reach standard output, so a caller that reads it never takes part of an error for
  // a result.
  EXPECT_EQ(run.out, "");
}

// The numeric cases sit just outside their ranges. 4294967296 is 2^32, one past the largest
// unsigned 32-bit number, and cut to 32 bits it would become 0, a usable frame number. In the same
// way 256 cut to a byte would become 0, so a value must be checked before it is narrowed. An
// option that only has meaning beside another, such as --dither beside --import, is refused when
// it stands alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageError,
    testing::Values(UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"frobnicate", "a.gxe"}},
                    UsageCase{"UnknownOption", {"info", "--frobnicate", "a.gxe"}},
                    UsageCase{"InfoWithoutFiles", {"info"}}, UsageCase{"SetWithoutFile", {"set", "--id", "X"}},
                    UsageCase{"SetWithTwoFiles", {"set", "a.gxe", "b.gxe"}},
                    UsageCase{"OptionWithoutItsText", {"set", "a.gxe", "--id"}},
                    UsageCase{"CopyWithoutTarget", {"copy", "a.gxe"}},
                    UsageCase{"IconWithoutFrameOrAll", {"icon", "a.gxe", "--output", "f.bmp"}},
                    UsageCase{"IconWithFrameAndAll", {"icon", "a.gxe", "--frame", "1", "--all", "--output", "f"}},
                    UsageCase{"IconWithANegativeFrame", {"icon", "a.gxe", "--frame", "-1", "--output", "f.bmp"}},
                    UsageCase{"IconWithAFrameBeyond32Bits", {"icon", "a.gxe", "--frame", "4294967296", "--output", "f"}},
                    UsageCase{"IconWithoutOutput", {"icon", "a.gxe", "--frame", "0"}},
                    UsageCase{"IconImportAndOutput", {"icon", "a.gxe", "--import", "p.png", "--frame", "0", "--output", "f"}},
                    UsageCase{"IconImportAndShow", {"icon", "a.gxe", "--import", "p.png", "--show"}},
                    UsageCase{"IconImportWithAll", {"icon", "a.gxe", "--import", "p.png", "--all"}},
                    UsageCase{"IconImportWithoutPicture", {"icon", "a.gxe", "--import"}},
                    UsageCase{"IconDitherWithoutImport", {"icon", "a.gxe", "--show", "--dither"}},
                    UsageCase{"IconDryRunWithoutImport", {"icon", "a.gxe", "--frame", "0", "--output", "f", "--dry-run"}},
                    UsageCase{"IconTransparentBeyond255", {"icon", "a.gxe", "--import", "p.png", "--transparent", "256"}},
                    UsageCase{"IconTransparentNegative", {"icon", "a.gxe", "--import", "p.png", "--transparent", "-1"}},
                    UsageCase{"IconForceWithoutOutput", {"icon", "a.gxe", "--show", "--force"}},
                    UsageCase{"IconShowFrameAndAll", {"icon", "a.gxe", "--show", "--frame", "1", "--all"}}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
