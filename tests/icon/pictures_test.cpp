// The pictures built into the program are committed as resources/*.bmp and
// drawn by varnick_make_pictures.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>

#include "icon/bitmap_file.h"
#include "test_support.h"

extern char** environ;

namespace {

// The program's pictures: the placeholder and the main icon.
const char* const kPictures[] = {"placeholder", "mainicon"};

std::string CommittedPath(const std::string& name) { return std::string(VARNICK_SOURCE_DIR) + "/resources/" + name + ".bmp"; }

TEST(Pictures, AreIconBitmapFilesInExactlyTheFixedForm) {
  for (const std::string name : kPictures) {
    SCOPED_TRACE(name);
    const auto bytes = icon_test::ReadAll(CommittedPath(name));
    ASSERT_EQ(bytes.size(), 2102u);
    EXPECT_TRUE(std::equal(icon_test::kExpectedHeaders.begin(), icon_test::kExpectedHeaders.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(icon::kBitmapFilePrefix.begin(), icon::kBitmapFilePrefix.end(), bytes.begin()));
    EXPECT_TRUE(icon::HasIconBitmapForm(bytes));

    // A picture, not a blank: the art uses several colours.
    const std::set<std::uint8_t> colours(bytes.begin() + icon::kPixelArrayOffset, bytes.end());
    EXPECT_GE(colours.size(), 3u);
  }
}

using PictureGenerator = icon_test::ScratchDir;

// The committed files must be what the generator draws, so that the art in
// its source is the picture users see.
TEST_F(PictureGenerator, RedrawsTheCommittedFilesByteForByte) {
  for (const std::string name : kPictures) {
    SCOPED_TRACE(name);
    const std::string out = Path(name + ".bmp");
    std::string tool = VARNICK_PICTURES_TOOL;
    std::string which = name;
    char* argv[] = {tool.data(), which.data(), const_cast<char*>(out.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0) << tool;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(icon_test::ReadAll(out), icon_test::ReadAll(CommittedPath(name)));
  }
}

}  // namespace
