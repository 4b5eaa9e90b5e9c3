// varnick-cli icon: each bitmap is the one the window's Save BMP writes for
// that frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_cli.h"
#include "gxe/fileops.h"
#include "gxe/header.h"
#include "icon/bitmap_file.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

// The bitmap the window's own code writes for frame n of the file at path,
// written to oraclePath and read back.
Bytes WindowBitmap(const std::string& path, std::uint32_t n, const std::string& oraclePath) {
  gxe::GxeHeader image{};
  EXPECT_EQ(gxe::LoadFile(path, image), gxe::LoadResult::Loaded);
  EXPECT_EQ(gxe::ReadIconFrame(path, n, image), gxe::FrameReadResult::Read);
  EXPECT_EQ(icon::WriteBitmapFile(oraclePath, icon::BitmapFileForFrame(image.Game_Icon)), icon::BitmapWriteResult::Written);
  return ReadAll(oraclePath);
}

std::uint32_t LittleEndian(const Bytes& bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < width; ++k) value |= static_cast<std::uint32_t>(bytes[offset + k]) << (8 * k);
  return value;
}

// The headers every icon bitmap carries, read field by field as any bitmap
// reader would, and a few colour-table entries from the palette's rule
// (index bits RRRGGGBB; red and green levels 0, 51, 84, 102, 127, 168, 204,
// 255; blue levels 0, 84, 168, 255), stored blue, green, red, 0.
void ExpectIconBitmapHeaders(const Bytes& bitmap) {
  ASSERT_EQ(bitmap.size(), 2102u);
  EXPECT_EQ(bitmap[0], 'B');
  EXPECT_EQ(bitmap[1], 'M');
  EXPECT_EQ(LittleEndian(bitmap, 2, 4), 2102u) << "file size";
  EXPECT_EQ(LittleEndian(bitmap, 10, 4), 1078u) << "pixel array offset";
  EXPECT_EQ(LittleEndian(bitmap, 14, 4), 40u) << "info header size";
  EXPECT_EQ(LittleEndian(bitmap, 18, 4), 32u) << "width";
  EXPECT_EQ(LittleEndian(bitmap, 22, 4), 32u) << "height, bottom row first";
  EXPECT_EQ(LittleEndian(bitmap, 26, 2), 1u) << "planes";
  EXPECT_EQ(LittleEndian(bitmap, 28, 2), 8u) << "bits per pixel";
  EXPECT_EQ(LittleEndian(bitmap, 30, 4), 0u) << "no compression";
  EXPECT_EQ(LittleEndian(bitmap, 38, 4), 3780u) << "horizontal pixels per metre";
  EXPECT_EQ(LittleEndian(bitmap, 42, 4), 3780u) << "vertical pixels per metre";
  EXPECT_EQ(LittleEndian(bitmap, 46, 4), 256u) << "colours used";
  struct Entry {
    std::size_t index;
    Bytes blueGreenRedZero;
  };
  for (const Entry& e : {Entry{0x00, {0, 0, 0, 0}}, Entry{0xFF, {255, 255, 255, 0}},
                         Entry{0x25, {84, 51, 51, 0}},  // 001 001 01
                         Entry{0xE0, {0, 0, 255, 0}},   // 111 000 00
                         Entry{0xC6, {168, 51, 204, 0}}}) {  // 110 001 10
    const auto at = bitmap.begin() + 54 + 4 * static_cast<std::ptrdiff_t>(e.index);
    EXPECT_EQ(Bytes(at, at + 4), e.blueGreenRedZero) << "colour " << e.index;
  }
}

// The pixel array holds the frame transposed: the byte for the pixel row k
// from the bottom, column c from the left, is frame byte 32 c + k.
void ExpectPixelsOfFrame(const Bytes& bitmap, const Bytes& gxe, std::uint32_t n) {
  ASSERT_EQ(bitmap.size(), 2102u);
  const std::size_t frame = 132 + 1024 * static_cast<std::size_t>(n);
  for (std::size_t k = 0; k < 32; ++k) {
    for (std::size_t c = 0; c < 32; ++c) {
      ASSERT_EQ(bitmap[1078 + 32 * k + c], gxe[frame + 32 * c + k]) << "row " << k << " column " << c;
    }
  }
}

struct FrameCase {
  const char* name;
  GxeFixture fixture;
  std::uint32_t frame;
  bool outputExists;  // a longer file is already at the output path, replaced with --force
};

class IconFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(IconFrame, WritesTheWindowsBitmapOfThatFrame) {
  const FrameCase& c = GetParam();
  TempDir dir;
  const Bytes gxe = MakeGxe(c.fixture);
  WriteAll(dir / "a.gxe", gxe);
  WriteAll(dir / "window.gxe", gxe);
  if (c.outputExists) WriteAll(dir / "out.bmp", Bytes(9000, 0x55));

  std::vector<std::string> args{"icon", dir / "a.gxe", "--frame", std::to_string(c.frame), "--output", dir / "out.bmp"};
  if (c.outputExists) args.push_back("--force");
  const RunResult run = RunCli(args);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const Bytes bitmap = ReadAll(dir / "out.bmp");
  EXPECT_EQ(bitmap, WindowBitmap(dir / "window.gxe", c.frame, dir / "window.bmp"));
  ExpectIconBitmapHeaders(bitmap);
  ExpectPixelsOfFrame(bitmap, gxe, c.frame);
  EXPECT_EQ(ReadAll(dir / "a.gxe"), gxe);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IconFrame,
    testing::Values(FrameCase{"FrameZeroWhenNoFrameIsCounted", {.iconSize = 0, .seed = 61}, 0, false},
                    FrameCase{"FrameZeroOfSeveral", {.iconSize = 3 * 1024, .framesPresent = 3, .seed = 62}, 0, false},
                    FrameCase{"AMiddleFrame", {.iconSize = 5 * 1024, .framesPresent = 5, .seed = 63}, 2, false},
                    FrameCase{"TheLastFrameEndingTheFile",
                              {.iconSize = 4 * 1024 + 1000, .framesPresent = 4, .tailLength = 0, .seed = 64}, 3, false},
                    FrameCase{"ReplacesALongerFile", {.iconSize = 2 * 1024, .framesPresent = 2, .seed = 65}, 1, true}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

struct AllCase {
  const char* name;
  GxeFixture fixture;
  std::uint32_t frames;  // how many bitmaps, worked out by hand
  std::map<std::string, Bytes> existing;  // already in the folder
  bool force;
  std::vector<std::string> names;  // the folder afterwards, sorted: the frames first
};

class IconAll : public testing::TestWithParam<AllCase> {};

TEST_P(IconAll, WritesEveryFrameIntoTheFolder) {
  const AllCase& c = GetParam();
  TempDir dir;
  const Bytes gxe = MakeGxe(c.fixture);
  WriteAll(dir / "a.gxe", gxe);
  WriteAll(dir / "window.gxe", gxe);
  const std::string folder = dir / "icons/nested";
  if (!c.existing.empty()) fs::create_directories(folder);
  for (const auto& [name, bytes] : c.existing) WriteAll(folder + "/" + name, bytes);

  std::vector<std::string> args{"icon", dir / "a.gxe", "--all", "--output", folder};
  if (c.force) args.push_back("--force");
  const RunResult run = RunCli(args);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  ASSERT_EQ(written, c.names);
  for (std::uint32_t n = 0; n < c.frames; ++n) {
    SCOPED_TRACE(n);
    const Bytes bitmap = ReadAll(folder + "/" + c.names[n]);
    EXPECT_EQ(bitmap, WindowBitmap(dir / "window.gxe", n, dir / "window.bmp"));
    ExpectIconBitmapHeaders(bitmap);
    ExpectPixelsOfFrame(bitmap, gxe, n);
  }
  // Whatever is not a frame file of the export stays as it was.
  for (std::size_t k = c.frames; k < c.names.size(); ++k) {
    EXPECT_EQ(ReadAll(folder + "/" + c.names[k]), c.existing.at(c.names[k])) << c.names[k];
  }
}

const Bytes kOld = AsBytes("not a bitmap that an export writes");

// A bitmap as an earlier export of another file wrote it.
Bytes OlderExportBitmap() {
  icon::IconFrame frame{};
  for (std::size_t k = 0; k < frame.size(); ++k) frame[k] = static_cast<std::uint8_t>(k * 3);
  const auto file = icon::BitmapFileForFrame(frame);
  return Bytes(file.begin(), file.end());
}
const Bytes kOlderExport = OlderExportBitmap();

INSTANTIATE_TEST_SUITE_P(
    Cases, IconAll,
    testing::Values(
        AllCase{"NoFrameCountedGivesFrameZero", {.iconSize = 0, .seed = 71}, 1, {}, false, {"frame-000.bmp"}},
        AllCase{"FourFrames",
                {.iconSize = 4 * 1024, .framesPresent = 4, .tailLength = 5000, .seed = 72},
                4,
                {},
                false,
                {"frame-000.bmp", "frame-001.bmp", "frame-002.bmp", "frame-003.bmp"}},
        AllCase{"BesideFilesThatAreNoFrames",
                {.iconSize = 2 * 1024, .framesPresent = 2, .seed = 73},
                2,
                {{"frame-cover.bmp", kOld}, {"frame-01.bmp", kOld}, {"notes.txt", kOld}},
                false,
                {"frame-000.bmp", "frame-001.bmp", "frame-01.bmp", "frame-cover.bmp", "notes.txt"}},
        // An export of six frames was there before: --force leaves only these two.
        AllCase{"ForceReplacesAnOlderExport",
                {.iconSize = 2 * 1024, .framesPresent = 2, .seed = 74},
                2,
                {{"frame-000.bmp", kOlderExport},
                 {"frame-001.bmp", kOld},
                 {"frame-002.bmp", kOlderExport},
                 {"frame-005.bmp", kOlderExport},
                 {"frame-0000.bmp", kOlderExport},
                 {"frame-cover.bmp", kOld},
                 {"notes.txt", kOld}},
                true,
                {"frame-000.bmp", "frame-001.bmp", "frame-cover.bmp", "notes.txt"}},
        // Under a frame file's name, only a bitmap as an export writes it is
        // removed: --force deletes nothing of another kind.
        AllCase{"ForceLeavesOtherFilesUnderFrameNames",
                {.iconSize = 2 * 1024, .framesPresent = 2, .seed = 76},
                2,
                {{"frame-002.bmp", kOld}, {"frame-007.bmp", Bytes(kOlderExport.begin(), kOlderExport.end() - 1)}},
                true,
                {"frame-000.bmp", "frame-001.bmp", "frame-002.bmp", "frame-007.bmp"}}),
    [](const testing::TestParamInfo<AllCase>& info) { return std::string(info.param.name); });

// With --force a frame that cannot be written ends the export, and the
// bitmaps it made new so far go again; one it replaced keeps the new picture.
TEST(IconAllFailingPartWay, RemovesTheBitmapsItMade) {
  TempDir dir;
  const Bytes gxe = MakeGxe({.iconSize = 4 * 1024, .framesPresent = 4, .seed = 75});
  WriteAll(dir / "a.gxe", gxe);
  const std::string folder = dir / "icons";
  fs::create_directory(folder);
  WriteAll(folder + "/frame-000.bmp", kOld);
  fs::create_directory(folder + "/frame-002.bmp");

  const RunResult run = RunCli({"icon", dir / "a.gxe", "--all", "--output", folder, "--force"});
  EXPECT_EQ(run.exitStatus, 1);
  // The program names the file as the system joins folder and name ("\\"
  // between them on Windows).
  EXPECT_EQ(run.err, "varnick-cli: " + (fs::path(folder) / "frame-002.bmp").string() +
                         ": cannot be created: is a folder\n");

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"frame-000.bmp", "frame-002.bmp"}));
  ExpectPixelsOfFrame(ReadAll(folder + "/frame-000.bmp"), gxe, 0);
}

// The GXE file itself in the output folder under a frame file's name is never
// deleted or replaced, whether it is a name this export writes or not.
struct SelfInFolderCase {
  const char* name;
  const char* gxeName;  // the GXE file's name inside the output folder
  int exitStatus;
  std::vector<std::string> left;  // the folder afterwards, sorted
};

class IconAllBesideItsOwnFile : public testing::TestWithParam<SelfInFolderCase> {};

TEST_P(IconAllBesideItsOwnFile, NeverDeletesTheGxeFile) {
  const SelfInFolderCase& c = GetParam();
  TempDir dir;
  const Bytes gxe = MakeGxe({.iconSize = 2 * 1024, .framesPresent = 2, .seed = 77});
  const std::string folder = dir / "icons";
  fs::create_directory(folder);
  const std::string self = folder + "/" + c.gxeName;
  WriteAll(self, gxe);
  const RunResult run = RunCli({"icon", self, "--all", "--output", folder, "--force"});
  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
  EXPECT_EQ(ReadAll(self), gxe);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IconAllBesideItsOwnFile,
    testing::Values(
        SelfInFolderCase{"UnderAStaleFrameName", "frame-005.bmp", 0, {"frame-000.bmp", "frame-001.bmp", "frame-005.bmp"}},
        SelfInFolderCase{"UnderAFrameNameThisExportWrites", "frame-001.bmp", 1, {"frame-001.bmp"}}),
    [](const testing::TestParamInfo<SelfInFolderCase>& info) { return std::string(info.param.name); });

// A failed export into a folder it made takes the folder away again, with
// every level of it that it made, and leaves the levels that were there.
TEST(IconAllFailingPartWay, RemovesTheFoldersItMade) {
#ifdef _WIN32
  GTEST_SKIP() << "no file-size limit for a process on Windows";
#endif
  TempDir dir;
  WriteAll(dir / "a.gxe", MakeGxe({.iconSize = 3 * 1024, .framesPresent = 3, .seed = 78}));
  fs::create_directory(dir / "there");
  // No file may grow past 2000 bytes, so the first bitmap (2102) fails.
  const RunResult run =
      RunCli({"icon", dir / "a.gxe", "--all", "--output", dir / "there/new/deeper"}, {.fileSizeLimit = 2000});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("could not be written and synced in full"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_directory(dir / "there"));
  EXPECT_FALSE(fs::exists(dir / "there/new"));
}

TEST(IconAllNames, GrowPastThreeDigitsSoTheySortInFrameOrder) {
  TempDir dir;
  WriteAll(dir / "a.gxe", MakeGxe({.iconSize = 1001 * 1024, .framesPresent = 1001, .tailLength = 0, .seed = 81}));
  const RunResult run = RunCli({"icon", dir / "a.gxe", "--all", "--output", dir / "out"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir / "out")) written.push_back(entry.path().filename().string());
  ASSERT_EQ(written.size(), 1001u);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written.front(), "frame-0000.bmp");
  EXPECT_EQ(written[999], "frame-0999.bmp");
  EXPECT_EQ(written.back(), "frame-1000.bmp");
}

}  // namespace
}  // namespace cli_test
