// varnick-cli thumbnail: frame 0 as the PNG picture a file manager shows.
// The picture is read back with stb_image and each of its pixels compared
// with the icon pixel it stands for, in the colour the bitmap export gives
// that pixel, so the thumbnail is judged by the export, not by its own code.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include <array>
#include <filesystem>
#include <string>

#include "run_cli.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

using Rgb = std::array<std::uint8_t, 3>;

// The colour of each icon pixel (column x, row y from the top) as the
// exported bitmap has it: its colour table (blue, green, red, 0 from byte
// 54) and its pixel array (bottom row first, from byte 1078).
std::array<Rgb, 32 * 32> ExportedColours(const Bytes& bitmap) {
  std::array<Rgb, 32 * 32> colours{};
  for (std::size_t y = 0; y < 32; ++y) {
    for (std::size_t x = 0; x < 32; ++x) {
      const std::size_t index = bitmap.at(1078 + 32 * (31 - y) + x);
      const std::size_t entry = 54 + 4 * index;
      colours[32 * y + x] = {bitmap.at(entry + 2), bitmap.at(entry + 1), bitmap.at(entry)};
    }
  }
  return colours;
}

struct SizeCase {
  const char* name;
  std::vector<std::string> sizeArguments;  // none: the default
  int side;                                // of the picture written
};

class ThumbnailSizes : public testing::TestWithParam<SizeCase> {};

// Scaled up by the largest whole factor that fits, each icon pixel a square
// block; below 32 shrunk to N x N, each pixel the icon pixel under its centre.
TEST_P(ThumbnailSizes, ShowEachIconPixelInItsOwnColour) {
  const SizeCase& c = GetParam();
  TempDir dir;
  WriteAll(dir / "a.gxe", MakeGxe({.iconSize = 3 * 1024, .framesPresent = 3, .seed = 11}));
  ASSERT_EQ(RunCli({"icon", dir / "a.gxe", "--frame", "0", "--output", dir / "frame.bmp"}).exitStatus, 0);
  const auto colours = ExportedColours(ReadAll(dir / "frame.bmp"));

  std::vector<std::string> arguments{"thumbnail", dir / "a.gxe", dir / "a.png"};
  arguments.insert(arguments.end(), c.sizeArguments.begin(), c.sizeArguments.end());
  const RunResult run = RunCli(arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const Bytes png = ReadAll(dir / "a.png");
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << "not a PNG picture";
  EXPECT_EQ(width, c.side);
  EXPECT_EQ(height, c.side);
  int wrong = 0;
  for (int y = 0; y < height && wrong < 5; ++y) {
    for (int x = 0; x < width && wrong < 5; ++x) {
      // The icon pixel under the centre of this one: (p + 1/2) * 32 / side.
      const auto source = [&](int p) { return static_cast<std::size_t>((2 * p + 1) * 32 / (2 * c.side)); };
      const Rgb want = colours[32 * source(y) + source(x)];
      const stbi_uc* got = pixels + 3 * (static_cast<std::size_t>(y) * width + x);
      if (Rgb{got[0], got[1], got[2]} != want) {
        ++wrong;
        ADD_FAILURE() << "pixel " << x << "," << y << " of " << c.side;
      }
    }
  }
  stbi_image_free(pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailSizes,
    testing::Values(SizeCase{"Default", {}, 128}, SizeCase{"Exact", {"--size", "32"}, 32},
                    SizeCase{"LargestWholeFactor", {"--size", "100"}, 96},
                    SizeCase{"FileManagerLarge", {"--size", "256"}, 256},
                    SizeCase{"Shrunk", {"--size", "20"}, 20}, SizeCase{"OnePixel", {"--size", "1"}, 1}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(Thumbnail, ReplacesAnExistingPictureWhole) {
  TempDir dir;
  WriteAll(dir / "a.gxe", MakeGxe({.seed = 3}));
  WriteAll(dir / "a.png", Bytes(100000, 0x55));
  ASSERT_EQ(RunCli({"thumbnail", dir / "a.gxe", dir / "a.png", "--size", "32"}).exitStatus, 0);
  const Bytes png = ReadAll(dir / "a.png");
  int width = 0, height = 0, channels = 0;
  ASSERT_TRUE(stbi_info_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels));
  EXPECT_EQ(width, 32);
  EXPECT_LT(png.size(), 100000u) << "nothing of the old file is left at its end";
}

struct RefusalCase {
  const char* name;
  Bytes source;
  const char* reason;  // a part of what is said on standard error
};

class ThumbnailRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(ThumbnailRefusals, WriteNoPicture) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  WriteAll(dir / "a.gxe", c.source);
  const RunResult run = RunCli({"thumbnail", dir / "a.gxe", dir / "a.png"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "a.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailRefusals,
    testing::Values(RefusalCase{"TooShort", Bytes(1155, 0), "is 1155 bytes long, too short"},
                    RefusalCase{"NotAGxeFile", MakeGxe({.tag = 109}), "is not a GXE file"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(Thumbnail, NeverReplacesTheGxeFileItself) {
  TempDir dir;
  const Bytes gxe = MakeGxe({.seed = 5});
  WriteAll(dir / "a.gxe", gxe);
  const RunResult run = RunCli({"thumbnail", dir / "a.gxe", dir / "a.gxe"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("is the GXE file itself"), std::string::npos) << run.err;
  EXPECT_EQ(ReadAll(dir / "a.gxe"), gxe);
}

}  // namespace
}  // namespace cli_test
