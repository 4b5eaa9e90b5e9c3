// The pictures built into the program are committed as resources/*.bmp and
// drawn by varnick_make_pictures.
#include <gtest/gtest.h>

#include <set>

#include "icon/bitmap_file.h"
#include "system_test_support.h"
#include "test_support.h"

namespace {

// The program's pictures: the placeholder and the main icon.
const char* const kPictures[] = {"placeholder", "mainicon"};

std::string CommittedPath(const std::string& name) { return std::string(VARNICK_SOURCE_DIR) + "/resources/" + name + ".bmp"; }

TEST(Pictures, AreIconBitmapFilesInExactlyTheFixedForm) {
  for (const std::string name : kPictures) {
    SCOPED_TRACE(name);
    const auto bytes = testing_support::ReadAll(CommittedPath(name));
    ASSERT_EQ(bytes.size(), 2102u);
    const auto& headers = testing_support::kExpectedBitmapHeaders;
    EXPECT_TRUE(std::equal(headers.begin(), headers.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(icon::kBitmapFilePrefix.begin(), icon::kBitmapFilePrefix.end(), bytes.begin()));
    EXPECT_TRUE(icon::HasIconBitmapForm(bytes));

    // A picture, not a blank: the art uses several colours.
    const std::set<std::uint8_t> colours(bytes.begin() + icon::kPixelArrayOffset, bytes.end());
    EXPECT_GE(colours.size(), 3u);
  }
}

using PictureGenerator = testing_support::ScratchDir;

// The committed files must be what the generator draws, so that the art in
// its source is the picture users see.
TEST_F(PictureGenerator, RedrawsTheCommittedFilesByteForByte) {
  for (const std::string name : kPictures) {
    SCOPED_TRACE(name);
    const std::string out = Path(name + ".bmp");
    const auto run = testing_support::RunProgram(VARNICK_PICTURES_TOOL, {name, out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;  // -1 when the tool did not exit normally
    EXPECT_EQ(testing_support::ReadAll(out), testing_support::ReadAll(CommittedPath(name)));
  }
}

}  // namespace
