// Why set's Save refused a file that passed the type test when it was read:
// the file is looked at again, and a file that has changed since is never
// blamed on another program holding it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cli/diagnose.h"
#include "run_cli.h"
#include "platform/files.h"

namespace cli_test {
namespace {

struct SaveRefusalCase {
  const char* name;
  std::function<void(const std::string&)> leave;  // what is at the path when Save refuses it
  bool heldElsewhere;
  std::string reason;
};

class SaveRefusal : public testing::TestWithParam<SaveRefusalCase> {};

TEST_P(SaveRefusal, IsDescribedByWhatTheFileIsNow) {
  const SaveRefusalCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "a.gxe";
  c.leave(path);
  platform::ScopedFile hold(c.heldElsewhere ? platform::OpenRead(path) : platform::kInvalidHandle);
  ASSERT_EQ(hold.valid(), c.heldElsewhere);
  EXPECT_EQ(cli::DescribeSaveRefusal(path), c.reason);
}

Bytes Truncated(std::size_t length) {
  Bytes bytes = MakeGxe({});
  bytes.resize(length);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRefusal,
    testing::Values(
        SaveRefusalCase{"NowEmpty", [](const std::string& p) { WriteAll(p, {}); }, false,
                        "has changed since it was read: it is now 0 bytes long, too short for a GXE file; "
                        "nothing was written"},
        SaveRefusalCase{"NowThreeBytes", [](const std::string& p) { WriteAll(p, Truncated(3)); }, false,
                        "has changed since it was read: it is now 3 bytes long, too short for a GXE file; "
                        "nothing was written"},
        SaveRefusalCase{"NowAnotherTag", [](const std::string& p) { WriteAll(p, MakeGxe({.tag = 0x6C000000u})); },
                        false,
                        "has changed since it was read and is not a GXE file: its tag is 00 00 00 6c, "
                        "not 6c 00 00 00; nothing was written"},
        SaveRefusalCase{"StillAGxeFileButHeld", [](const std::string& p) { WriteAll(p, MakeGxe({})); }, true,
                        "cannot be opened: another program holds it open; nothing was written"},
        // Held and changed alike: the change cannot be seen, so the hold is named.
        SaveRefusalCase{"ChangedAndHeld", [](const std::string& p) { WriteAll(p, Truncated(2)); }, true,
                        "cannot be opened: another program holds it open; nothing was written"},
        SaveRefusalCase{"NowGone", [](const std::string&) {}, false, "no such file; nothing was written"},
        SaveRefusalCase{"NowAFolder", [](const std::string& p) { std::filesystem::create_directory(p); }, false,
                        "is a folder, not a file; nothing was written"}),
    [](const testing::TestParamInfo<SaveRefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
