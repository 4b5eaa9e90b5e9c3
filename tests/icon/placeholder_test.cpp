// The placeholder picture that the icon view starts with is committed as
// resources/placeholder.bmp and drawn by varnick_make_placeholder.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>

#include "icon/bitmap_file.h"
#include "test_support.h"

extern char** environ;

namespace {

const std::string kPlaceholderPath = std::string(VARNICK_SOURCE_DIR) + "/resources/placeholder.bmp";

TEST(Placeholder, IsAnIconBitmapFileInExactlyTheFixedForm) {
  const auto bytes = icon_test::ReadAll(kPlaceholderPath);
  ASSERT_EQ(bytes.size(), 2102u) << kPlaceholderPath;
  EXPECT_TRUE(std::equal(icon_test::kExpectedHeaders.begin(), icon_test::kExpectedHeaders.end(), bytes.begin()));
  EXPECT_TRUE(std::equal(icon::kBitmapFilePrefix.begin(), icon::kBitmapFilePrefix.end(), bytes.begin()));
  EXPECT_TRUE(icon::HasIconBitmapForm(bytes));

  // A picture, not a blank: the art uses several colours.
  const std::set<std::uint8_t> colours(bytes.begin() + icon::kPixelArrayOffset, bytes.end());
  EXPECT_GE(colours.size(), 3u);
}

using PlaceholderGenerator = icon_test::ScratchDir;

// The committed file must be what the generator draws, so that the art in
// its source is the picture users see.
TEST_F(PlaceholderGenerator, RedrawsTheCommittedFileByteForByte) {
  const std::string out = Path("placeholder.bmp");
  std::string tool = VARNICK_PLACEHOLDER_TOOL;
  char* argv[] = {tool.data(), const_cast<char*>(out.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0) << tool;
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(icon_test::ReadAll(out), icon_test::ReadAll(kPlaceholderPath));
}

}  // namespace
