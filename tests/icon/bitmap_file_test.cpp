/*
 * Checks the 2102-byte bitmap that an icon frame is exported to, first in memory and then on disk.
 * The in-memory tests compare the headers, palette and pixels with separately kept expectations
 * and damage single parts to see them refused. The disk tests write into a scratch folder, read
 * the file back and compare bytes. They also make the writer fail, by unusable targets or a
 * file-size limit, and check both the reported result and that whatever stood under the name is
 * unchanged.
 */
#include "icon/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "system_test_support.h"
#include "test_support.h"

namespace {

using testing_support::ReadAll;
using testing_support::ScratchDir;
using testing_support::WriteAll;

// The frames the export tests run over: the flat extremes and scrambled ones.
std::vector<icon::IconFrame> SampleFrames() {
  // A flat frame equals its own transpose, so it cannot show whether rows and columns were
  // swapped; the scrambled ones are there for that.
  return {testing_support::FilledFrame(0), testing_support::FilledFrame(255), testing_support::ScrambledFrame(1),
          testing_support::ScrambledFrame(2)};
}

void ExpectStandardPrefix(std::span<const std::uint8_t> bytes) {
  // A failed ASSERT leaves just this helper, not the calling test, but it keeps the loops below
  // from reading past a short span.
  ASSERT_GE(bytes.size(), icon::kPixelArrayOffset);
  for (std::size_t i = 0; i < testing_support::kExpectedBitmapHeaders.size(); ++i)
    EXPECT_EQ(bytes[i], testing_support::kExpectedBitmapHeaders[i]) << "header byte " << i;
  for (std::size_t i = 0; i < icon::kPaletteSize; ++i) {
    // The palette follows the 14-byte file header and the 40-byte info header. Entries are stored
    // blue, green, red, zero, so entry 255 starts at 1074 and ends right before the pixels at
    // 1078.
    const std::size_t at = 54 + 4 * i;
    const icon::RgbColor c = icon::IconPalette[i];
    EXPECT_EQ(bytes[at + 0], c.blue) << "entry " << i;
    EXPECT_EQ(bytes[at + 1], c.green) << "entry " << i;
    EXPECT_EQ(bytes[at + 2], c.red) << "entry " << i;
    EXPECT_EQ(bytes[at + 3], 0) << "entry " << i;
  }
}

TEST(BitmapFileForm, PrefixIsTheListedHeadersAndThePalette) {
  ExpectStandardPrefix(icon::kBitmapFilePrefix);
}

TEST(BitmapFileForm, EveryExportIsTheSamePrefixAndTheTransposedFrame) {
  for (const auto& frame : SampleFrames()) {
    const icon::BitmapFile file = icon::BitmapFileForFrame(frame);
    // 14 + 40 + 1024 + 1024: file header, info header, 256 palette entries of four bytes, and 32 x
    // 32 pixels of one byte.
    ASSERT_EQ(file.size(), 2102u);
    ExpectStandardPrefix(file);
    EXPECT_TRUE(std::equal(icon::kBitmapFilePrefix.begin(), icon::kBitmapFilePrefix.end(), file.begin()));
    EXPECT_TRUE(icon::HasIconBitmapForm(file));
    const icon::PixelArray pixels = icon::PixelArrayFromFrame(frame);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + 1078));
  }
}

TEST(BitmapFileForm, RecognisesOnlyTheExactForm) {
  const icon::BitmapFile good = icon::BitmapFileForFrame(testing_support::ScrambledFrame(3));
  std::vector<std::uint8_t> bytes(good.begin(), good.end());
  EXPECT_TRUE(icon::HasIconBitmapForm(bytes));

  struct Damage {
    const char* what;
    void (*apply)(std::vector<std::uint8_t>&);
  };
  // Each row breaks one thing and leaves the rest valid. Bytes 38 to 45 are the two resolution
  // fields, E0 FF FF FF is -32 in little-endian order, and the last row alters byte 1074, so the
  // palette has to be compared up to its last entry.
  const Damage damages[] = {
      {"one byte short", [](std::vector<std::uint8_t>& b) { b.pop_back(); }},
      {"one byte long", [](std::vector<std::uint8_t>& b) { b.push_back(0); }},
      {"resolution 0", [](std::vector<std::uint8_t>& b) { std::fill(b.begin() + 38, b.begin() + 46, 0); }},
      {"top row first", [](std::vector<std::uint8_t>& b) {
         b[22] = 0xE0;  // biHeight -32
         b[23] = b[24] = b[25] = 0xFF;
       }},
      {"palette entry 255 blue 254", [](std::vector<std::uint8_t>& b) { b[54 + 4 * 255] = 254; }},
  };
  for (const auto& d : damages) {
    // Damage goes into a fresh copy, so no case is refused because of an earlier one.
    std::vector<std::uint8_t> damaged = bytes;
    d.apply(damaged);
    EXPECT_FALSE(icon::HasIconBitmapForm(damaged)) << d.what;
  }
}

using BitmapFileWriting = ScratchDir;

TEST_F(BitmapFileWriting, WritesExactlyTheFileBytes) {
  for (const auto& frame : SampleFrames()) {
    // The name is the same on every pass, so from the second frame on the writer also has to
    // replace an existing file.
    const std::string path = Path("icon.bmp");
    const icon::BitmapFile file = icon::BitmapFileForFrame(frame);
    ASSERT_EQ(icon::WriteBitmapFile(path, file), icon::BitmapWriteResult::Written);
    const auto written = ReadAll(path);
    // The size has to be settled first, because the three-iterator std::equal reads as many bytes
    // from the export as the written file holds.
    ASSERT_EQ(written.size(), 2102u);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin()));
  }
}

TEST_F(BitmapFileWriting, TheFourPartsGoOutInOrder) {
  const icon::BitmapFile file = icon::BitmapFileForFrame(testing_support::ScrambledFrame(4));
  const std::span<const std::uint8_t, 2102> all(file);
  // Palette and pixels are both 1024 bytes long, so swapping them would keep the file size right;
  // the byte comparison below is what catches it.
  ASSERT_EQ(icon::WriteBitmapFile(Path("parts.bmp"), all.subspan<0, 14>(), all.subspan<14, 40>(),
                                  all.subspan<54, 1024>(), all.subspan<1078, 1024>()),
            icon::BitmapWriteResult::Written);
  const auto written = ReadAll(Path("parts.bmp"));
  EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin(), file.end()));
}

TEST_F(BitmapFileWriting, ReplacesALongerFileEntirely) {
  const std::string path = Path("long.bmp");
  // Writing over the old bytes without cutting the file would leave 5000 - 2102 = 2898 bytes of
  // 0xAB at the end.
  WriteAll(path, std::vector<std::uint8_t>(5000, 0xAB));
  const icon::BitmapFile file = icon::BitmapFileForFrame(testing_support::ScrambledFrame(5));
  ASSERT_EQ(icon::WriteBitmapFile(path, file), icon::BitmapWriteResult::Written);
  const auto written = ReadAll(path);
  ASSERT_EQ(written.size(), 2102u);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin()));
}

TEST_F(BitmapFileWriting, TwoExportsOfOneFrameAreIdentical) {
  const auto frame = testing_support::ScrambledFrame(6);
  ASSERT_EQ(icon::WriteBitmapFile(Path("a.bmp"), icon::BitmapFileForFrame(frame)), icon::BitmapWriteResult::Written);
  ASSERT_EQ(icon::WriteBitmapFile(Path("b.bmp"), icon::BitmapFileForFrame(frame)), icon::BitmapWriteResult::Written);
  const auto a = ReadAll(Path("a.bmp"));
  EXPECT_EQ(a.size(), 2102u);
  EXPECT_EQ(a, ReadAll(Path("b.bmp")));
}

// Targets that cannot be created are reported as such (TBitmap::SaveToFile
// makes the message that names the path from it), and whatever was there
// before is left exactly as it was.
TEST_F(BitmapFileWriting, UncreatableTargetsReportTheirPath) {
  // Length and content both differ from an export, so even a partial overwrite shows in the
  // comparison at the end.
  const std::vector<std::uint8_t> before(3000, 0x5A);
  WriteAll(Path("held.bmp"), before);
  std::filesystem::create_directory(Dir() / "folder.bmp");

  struct Case {
    std::string path;
    const char* what;
  };
  const Case cases[] = {
      {Path("missing/icon.bmp"), "folder that does not exist"},
      {Path("held.bmp"), "file held open by someone else"},
      {Path("folder.bmp"), "a folder of that name"},
  };
  const icon::BitmapFile file = icon::BitmapFileForFrame(testing_support::ScrambledFrame(8));
  // This handle must stay open through the loop below, since it is what makes held.bmp an
  // uncreatable target.
  platform::ScopedFile holder(platform::OpenRead(Path("held.bmp")));
  ASSERT_TRUE(holder.valid());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(icon::WriteBitmapFile(c.path, file), icon::BitmapWriteResult::CannotCreate);
  }
  holder.close();

  // The writer must neither create a missing parent folder nor leave anything inside the folder
  // that has the target's name.
  EXPECT_FALSE(std::filesystem::exists(Dir() / "missing"));
  EXPECT_EQ(ReadAll(Path("held.bmp")), before);
  EXPECT_TRUE(std::filesystem::is_directory(Dir() / "folder.bmp"));
  EXPECT_TRUE(std::filesystem::is_empty(Dir() / "folder.bmp"));
}

// Runs the writer where files may not grow beyond `limit` bytes, which cuts
// the export off where a full disk would, and tells what it returned.
#ifndef _WIN32
std::string WriteWithFileSizeLimit(const std::string& path, const icon::BitmapFile& file, std::uint64_t limit) {
  // The result is turned into text, with "" for success, so that it can be compared directly with
  // the expected column of the cases.
  return testing_support::RunWithFileSizeLimit(limit, [&]() -> std::string {
    switch (icon::WriteBitmapFile(path, file)) {
      case icon::BitmapWriteResult::Written:
        return "";
      case icon::BitmapWriteResult::TargetExists:
        return "target exists";
      case icon::BitmapWriteResult::CannotCreate:
        return "cannot create";
      case icon::BitmapWriteResult::WriteError:
        return "write error";
    }
    return "no outcome";
  });
}
#endif

// Wherever the file-size limit cuts the export off, the name holds what it
// held before: nothing for a new bitmap, the whole old file for one replaced.
TEST_F(BitmapFileWriting, AWriteCutOffReportsStreamWriteErrorAndLeavesTheNameAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "no file-size limit for a process on Windows";
#else
  const icon::BitmapFile file = icon::BitmapFileForFrame(testing_support::ScrambledFrame(12));
  // Both exports are 2102 bytes long, so the size cannot tell old from new and the checks below
  // compare contents.
  const icon::BitmapFile old = icon::BitmapFileForFrame(testing_support::ScrambledFrame(13));
  struct Case {
    std::uint64_t limit;
    const char* expected;  // what the writer reports; "" for no failure
    const char* what;
  };
  // Limits 14, 54 and 1078 fall exactly between two parts of the file, while 10, 100 and 2101 cut
  // inside one. 2102 equals the file size and must succeed.
  const Case cases[] = {
      {10, "write error", "inside the file header"},
      {14, "write error", "right after the file header"},
      {54, "write error", "right after the info header"},
      {100, "write error", "inside the colour table"},
      {1078, "write error", "right before the pixels"},
      {2101, "write error", "one byte before the end"},
      {2102, "", "room for the whole file"},
  };
  for (const auto& c : cases) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (replacing ? ", replacing" : ", new"));
      // Limit and mode are both in the name, as in cut10-old.bmp, so a "new" case never meets a
      // file from an earlier pass.
      const std::string path = Path("cut" + std::to_string(c.limit) + (replacing ? "-old" : "-new") + ".bmp");
      // The old file is written outside the limited call, so it is complete even where the limit
      // is 10 bytes.
      if (replacing) WriteAll(path, std::vector<std::uint8_t>(old.begin(), old.end()));
      EXPECT_EQ(WriteWithFileSizeLimit(path, file, c.limit), c.expected);
      if (*c.expected == '\0') {
        EXPECT_TRUE(ReadAll(path) == std::vector<std::uint8_t>(file.begin(), file.end())) << "the whole new file";
      } else if (replacing) {
        EXPECT_TRUE(ReadAll(path) == std::vector<std::uint8_t>(old.begin(), old.end())) << "the whole old file";
      } else {
        EXPECT_FALSE(std::filesystem::exists(path)) << "no part of a new file";
      }
    }
  }
#endif
}

}  // namespace
