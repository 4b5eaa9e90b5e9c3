#include "icon/bitmap_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/files.h"
#include "test_support.h"
#include "vcl/Exception.h"

namespace {

using testing_support::ReadAll;
using testing_support::ScratchDir;
using testing_support::WriteAll;

// The frames the export tests run over: the flat extremes and scrambled ones.
std::vector<icon::IconFrame> SampleFrames() {
  return {testing_support::FilledFrame(0), testing_support::FilledFrame(255), testing_support::ScrambledFrame(1),
          testing_support::ScrambledFrame(2)};
}

void ExpectStandardPrefix(std::span<const std::uint8_t> bytes) {
  ASSERT_GE(bytes.size(), icon::kPixelArrayOffset);
  for (std::size_t i = 0; i < testing_support::kExpectedBitmapHeaders.size(); ++i)
    EXPECT_EQ(bytes[i], testing_support::kExpectedBitmapHeaders[i]) << "header byte " << i;
  for (std::size_t i = 0; i < icon::kPaletteSize; ++i) {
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
    std::vector<std::uint8_t> damaged = bytes;
    d.apply(damaged);
    EXPECT_FALSE(icon::HasIconBitmapForm(damaged)) << d.what;
  }
}

using BitmapFileWriting = ScratchDir;

TEST_F(BitmapFileWriting, WritesExactlyTheFileBytes) {
  for (const auto& frame : SampleFrames()) {
    const std::string path = Path("icon.bmp");
    const icon::BitmapFile file = icon::BitmapFileForFrame(frame);
    icon::WriteBitmapFile(path, file);
    const auto written = ReadAll(path);
    ASSERT_EQ(written.size(), 2102u);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin()));
  }
}

TEST_F(BitmapFileWriting, TheFourPartsGoOutInOrder) {
  const icon::BitmapFile file = icon::BitmapFileForFrame(testing_support::ScrambledFrame(4));
  const std::span<const std::uint8_t, 2102> all(file);
  icon::WriteBitmapFile(Path("parts.bmp"), all.subspan<0, 14>(), all.subspan<14, 40>(), all.subspan<54, 1024>(),
                        all.subspan<1078, 1024>());
  const auto written = ReadAll(Path("parts.bmp"));
  EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin(), file.end()));
}

TEST_F(BitmapFileWriting, ReplacesALongerFileEntirely) {
  const std::string path = Path("long.bmp");
  WriteAll(path, std::vector<std::uint8_t>(5000, 0xAB));
  const icon::BitmapFile file = icon::BitmapFileForFrame(testing_support::ScrambledFrame(5));
  icon::WriteBitmapFile(path, file);
  const auto written = ReadAll(path);
  ASSERT_EQ(written.size(), 2102u);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin()));
}

TEST_F(BitmapFileWriting, TwoExportsOfOneFrameAreIdentical) {
  const auto frame = testing_support::ScrambledFrame(6);
  icon::WriteBitmapFile(Path("a.bmp"), icon::BitmapFileForFrame(frame));
  icon::WriteBitmapFile(Path("b.bmp"), icon::BitmapFileForFrame(frame));
  const auto a = ReadAll(Path("a.bmp"));
  EXPECT_EQ(a.size(), 2102u);
  EXPECT_EQ(a, ReadAll(Path("b.bmp")));
}

// Targets that cannot be created: the message names the path, and whatever
// was there before is left exactly as it was.
TEST_F(BitmapFileWriting, UncreatableTargetsReportTheirPath) {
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
  platform::ScopedFile holder(platform::OpenRead(Path("held.bmp")));
  ASSERT_TRUE(holder.valid());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::string> message;
    try {
      icon::WriteBitmapFile(c.path, file);
    } catch (const vcl::EFCreateError& e) {
      message = e.Message();
    }
    ASSERT_TRUE(message.has_value()) << "no EFCreateError";
    EXPECT_EQ(*message, "Cannot create file " + c.path);
  }
  holder.close();

  EXPECT_FALSE(std::filesystem::exists(Dir() / "missing"));
  EXPECT_EQ(ReadAll(Path("held.bmp")), before);
  EXPECT_TRUE(std::filesystem::is_directory(Dir() / "folder.bmp"));
  EXPECT_TRUE(std::filesystem::is_empty(Dir() / "folder.bmp"));
}

// Runs the writer in a child process whose files may not grow beyond
// `limit` bytes, which cuts the export off where a full disk would. The
// child ignores SIGXFSZ so the write fails with EFBIG instead of killing it,
// and sends back what the writer threw ("" when it returned normally).
std::string WriteWithFileSizeLimit(const std::string& path, const icon::BitmapFile& file, rlim_t limit) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{limit, limit};
    int status = 0;
    std::string message;
    if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) {
      message = "setrlimit failed";
      status = 3;
    } else {
      try {
        icon::WriteBitmapFile(path, file);
      } catch (const vcl::EWriteError& e) {
        message = e.Message();
        status = 1;
      } catch (const std::exception& e) {
        message = std::string("unexpected: ") + e.what();
        status = 2;
      }
    }
    const ssize_t ignored = ::write(fds[1], message.data(), message.size());
    (void)ignored;
    ::close(fds[1]);
    ::_exit(status);
  }
  ::close(fds[1]);
  std::string received;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "child did not exit normally";
  return received;
}

TEST_F(BitmapFileWriting, AWriteCutOffReportsStreamWriteErrorAndKeepsTheBytesWritten) {
  const icon::BitmapFile file = icon::BitmapFileForFrame(testing_support::ScrambledFrame(12));
  struct Case {
    rlim_t limit;
    const char* expected;  // what the writer throws; "" for no failure
    const char* what;
  };
  const Case cases[] = {
      {10, "Stream write error", "inside the file header"},
      {14, "Stream write error", "right after the file header"},
      {54, "Stream write error", "right after the info header"},
      {100, "Stream write error", "inside the colour table"},
      {1078, "Stream write error", "right before the pixels"},
      {2101, "Stream write error", "one byte before the end"},
      {2102, "", "room for the whole file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("cut" + std::to_string(c.limit) + ".bmp");
    EXPECT_EQ(WriteWithFileSizeLimit(path, file, c.limit), c.expected);
    const auto written = ReadAll(path);
    ASSERT_EQ(written.size(), c.limit);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin()));
  }
}

}  // namespace
