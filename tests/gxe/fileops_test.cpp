/*
 * Tests the load, frame read, peek, save and save-as routines on real files in a test folder. A
 * test builds patterned files, runs one routine, then compares the returned result, the bytes on
 * disk and the in-memory header image with values worked out separately. Cases that need a file
 * size limit, a kill or dropped privileges run the routine in a child process and pass its result
 * back as an exit code. Sync faults and sync records go through one process-wide observer, so a
 * test that sets it in the parent must clear it again before it ends.
 */
#include "gxe/fileops.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "file_test.h"
#include "platform/files.h"
#include "system_test_support.h"
#include "test_support.h"

namespace {

using namespace testing_support;
using gxe::GxeHeader;
using gxe::HeaderTexts;
// With New, a target name already in use gives TargetExists; with Replace, an existing file may be
// swapped for the copy.
constexpr auto kNew = platform::PlaceMode::New;
constexpr auto kReplace = platform::PlaceMode::Replace;
#ifdef SIGKILL
constexpr int kKillSignal = SIGKILL;
#else
constexpr int kKillSignal = SIGTERM;  // never raised: the tests that kill a child skip where there is no SIGKILL
#endif

// Flattens the whole image, header and icon, so that a single comparison shows a change to any
// byte of it.
Bytes ImageBytes(const GxeHeader& image) { return Bytes(image.bytes(), image.bytes() + sizeof image); }

// The file must hold at least sizeof image bytes, which is 1156: the copy takes that many without
// looking at the length.
GxeHeader ImageOf(const Bytes& file) {
  GxeHeader image;
  std::memcpy(image.bytes(), file.data(), sizeof image);
  return image;
}

// Gives all three fields a text. An empty string here still counts as a text and zeroes its field,
// unlike std::nullopt, which leaves the field as the file has it.
HeaderTexts AllTexts(std::string id, std::string name, std::string company) {
  return HeaderTexts{std::move(id), std::move(name), std::move(company)};
}

class FileOpsTest : public FileTest {};

// ---- LoadFile -------------------------------------------------------------

TEST_F(FileOpsTest, LoadReadsTheFirst1156BytesWhateverTheTag) {
  // 108 is the tag a save accepts and 109 is not, yet both load: the tag is not looked at on
  // loading.
  for (std::uint32_t tag : {108u, 109u}) {
    Bytes file = PatternedGxe(3, 10, 4);
    PutLittleEndian32(file, 0, tag);
    WriteAll(dir_.file("a.gxe"), file);
    GxeHeader image{};
    EXPECT_EQ(gxe::LoadFile(dir_.file("a.gxe"), image), gxe::LoadResult::Loaded);
    EXPECT_EQ(ImageBytes(image), Bytes(file.begin(), file.begin() + 1156)) << tag;
  }
}

TEST_F(FileOpsTest, LoadRefusesUnreadableAndShortFilesWithoutTouchingTheImage) {
  const Bytes good = PatternedGxe(1);
  WriteAll(dir_.file("held.gxe"), good);
  // While this handle is open, a second open of held.gxe is refused, which gives the CannotOpen
  // case below.
  platform::ScopedFile holder(platform::OpenRead(dir_.file("held.gxe")));
  ASSERT_TRUE(holder.valid());
  // Nothing at all, less than the four-byte tag, and one byte less than the 1156 a load needs.
  for (std::size_t length : {0u, 3u, 1155u}) {
    WriteAll(dir_.file("short" + std::to_string(length)), Bytes(good.begin(), good.begin() + length));
  }
  // Opens, but every read of it fails: it cannot be read, however long.
  std::filesystem::create_directory(dir_.file("folder.gxe"));
  const struct {
    std::string name;
    gxe::LoadResult result;
  } cases[] = {
      {"missing.gxe", gxe::LoadResult::CannotOpen},
      {"held.gxe", gxe::LoadResult::CannotOpen},
      {"folder.gxe", gxe::LoadResult::CannotOpen},
      {"short0", gxe::LoadResult::TooShort},
      {"short3", gxe::LoadResult::TooShort},
      {"short1155", gxe::LoadResult::TooShort},
  };
  for (const auto& c : cases) {
    GxeHeader image;
    // A filler other than zero, so that a routine that clears the image before it fails is caught
    // as well.
    std::memset(image.bytes(), 0x5A, sizeof image);
    const Bytes before = ImageBytes(image);
    EXPECT_EQ(gxe::LoadFile(dir_.file(c.name), image), c.result) << c.name;
    EXPECT_EQ(ImageBytes(image), before) << c.name;
  }
}

// ---- ReadIconFrame --------------------------------------------------------

TEST_F(FileOpsTest, FrameReadFillsOnlyTheIconWithThatFrame) {
  const Bytes file = PatternedGxe(4, 0, 9);
  WriteAll(dir_.file("f.gxe"), file);
  GxeHeader image = ImageOf(file);
  // Going down from 3 to 0 makes each read replace another frame's pixels, so a read that did
  // nothing would show. Frame 3 covers bytes 3204 to 4227, the very end of this 4228-byte file, so
  // the last whole frame must still be readable.
  for (std::uint32_t n : {3u, 1u, 0u}) {
    EXPECT_EQ(gxe::ReadIconFrame(dir_.file("f.gxe"), n, image), gxe::FrameReadResult::Read);
    // The first 132 bytes, the part before the icon, must stay as loaded; frame n starts at 132 +
    // 1024 * n.
    Bytes expected(file.begin(), file.begin() + 132);
    expected.insert(expected.end(), file.begin() + 132 + 1024 * n, file.begin() + 132 + 1024 * (n + 1));
    EXPECT_EQ(ImageBytes(image), expected) << "frame " << n;
  }
}

TEST_F(FileOpsTest, FrameReadBeyondTheFileOrWithoutAFileLeavesTheIconAlone) {
  Bytes file = PatternedGxe(2);
  // Two frames make 132 + 2048 = 2180 bytes. With 2179 left, frame 1 starts inside the file at
  // 1156 but cannot be read whole, and a partial frame must not reach the image.
  file.resize(file.size() - 1);  // frame 1 is one byte short
  WriteAll(dir_.file("f.gxe"), file);
  // Frame 2097151 starts at byte 2147482756, which still fits a signed 32-bit number, but ends at
  // 2147483780, which does not. It must be reported as beyond the end and not wrap round to a
  // place inside the file.
  const struct {
    std::string path;
    std::uint32_t n;
    gxe::FrameReadResult result;
  } cases[] = {
      {dir_.file("f.gxe"), 1, gxe::FrameReadResult::BeyondEnd},
      {dir_.file("f.gxe"), 7, gxe::FrameReadResult::BeyondEnd},
      {dir_.file("f.gxe"), 2097151, gxe::FrameReadResult::BeyondEnd},
      {"", 0, gxe::FrameReadResult::CannotOpen},
      {dir_.file("gone.gxe"), 0, gxe::FrameReadResult::CannotOpen},
  };
  for (const auto& c : cases) {
    GxeHeader image;
    std::memset(image.bytes(), 0x33, sizeof image);
    EXPECT_EQ(gxe::ReadIconFrame(c.path, c.n, image), c.result) << c.path << " frame " << c.n;
    EXPECT_EQ(ImageBytes(image), Bytes(sizeof image, 0x33));
  }
}

// ---- SaveHeader -----------------------------------------------------------

TEST_F(FileOpsTest, SaveWritesExactlyTheFirst108Bytes) {
  const Bytes target = PatternedGxe(3, 500, 7, "OLDID", "Old title", "Old company");
  WriteAll(dir_.file("t.gxe"), target);
  GxeHeader image = ImageOf(PatternedGxe(1, 0, 2));  // another file's header and icon
  const Bytes imageBefore = ImageBytes(image);
  // Fills the 32-byte company field to its last byte, leaving no room for a terminating zero; this
  // must be stored whole.
  const std::string company32(32, 'Z');
  EXPECT_EQ(gxe::SaveHeader(dir_.file("t.gxe"), image, AllTexts("NEW", "\xC9t\xE9", company32)), gxe::SaveResult::Saved);

  // Built from the target and not from the image, so the test fails if a save lets the other
  // file's icon or remaining header bytes into the target.
  const Bytes expected = WithTexts(target, "NEW", "\xC9t\xE9", company32);
  EXPECT_EQ(ReadAll(dir_.file("t.gxe")), expected);
  // The image now carries the stored texts and nothing else new.
  Bytes expectedImage = imageBefore;
  // Bytes 0 to 107 are the tag (4), the ID (8), the name (64) and the company (32). Bytes 108 to
  // 131 and the icon are still those of the file the image came from.
  std::copy(expected.begin(), expected.begin() + 108, expectedImage.begin());
  EXPECT_EQ(ImageBytes(image), expectedImage);
}

TEST_F(FileOpsTest, SaveWithEmptyTextsZeroesTheFieldsAndKeepsTheTag) {
  // The old texts fill their fields completely (8, 64 and 32 bytes), so any byte the save fails to
  // zero shows up.
  const Bytes target = PatternedGxe(1, 0, 3, "ABCDEFGH", std::string(64, 'N'), std::string(32, 'C'));
  WriteAll(dir_.file("t.gxe"), target);
  GxeHeader image{};  // nothing loaded: all zero
  EXPECT_EQ(gxe::SaveHeader(dir_.file("t.gxe"), image, AllTexts("", "", "")), gxe::SaveResult::Saved);
  EXPECT_EQ(ReadAll(dir_.file("t.gxe")), WithTexts(target, "", "", ""));
  // The image began with a zero tag, so the 108 found here can only have come from the target
  // file.
  EXPECT_EQ(gxe::ReadLittleEndian32(image.Type_Tag), 108u);
}

TEST_F(FileOpsTest, SaveRefusesTargetsThatAreNoGxeFileAndLeavesEverythingAlone) {
  // The child below gives up its privileges and still has to get into this folder. Otherwise the
  // cases could be refused for that reason and not for the one under test.
  OpenToEveryone(dir_.path());
  Bytes wrongTag = PatternedGxe(1);
  // Stored as 6C 00 00 01: the first byte matches a right tag and only the last differs, so a
  // check of fewer than all four bytes would accept it.
  PutLittleEndian32(wrongTag, 0, 0x0100006C);
  WriteAll(dir_.file("wrongtag"), wrongTag);
  WriteAll(dir_.file("empty"), {});
  // The right beginning of a tag, but one byte too few to hold it.
  WriteAll(dir_.file("three"), {0x6C, 0, 0});
  WriteAll(dir_.file("readonly.gxe"), PatternedGxe(1));
  MakeReadOnly(dir_.file("readonly.gxe"));
  WriteAll(dir_.file("held.gxe"), PatternedGxe(1));
  // Read before the hold: on Windows nothing reads a held file.
  const std::vector<std::string> names{"wrongtag", "empty", "three", "missing", "readonly.gxe", "held.gxe"};
  std::map<std::string, Bytes> before;
  for (const std::string& name : names) {
    // The name "missing" gets no entry, and that absence is how the loop below knows the save must
    // not create the file.
    if (std::filesystem::exists(dir_.file(name))) before[name] = ReadAll(dir_.file(name));
  }
  platform::ScopedFile holder(platform::OpenRead(dir_.file("held.gxe")));

  for (const std::string& name : names) {
    const std::string path = dir_.file(name);
    const bool existed = before.count(name) > 0;
    // Run unprivileged so that the read-only file really is read-only; the
    // child reports the result and whether the image stayed as it was.
    const int outcome = RunUnprivileged([&] {
      GxeHeader image{};
      std::memset(image.bytes(), 0x11, sizeof image);
      const auto result = gxe::SaveHeader(path, image, AllTexts("X", "Y", "Z"));
      const bool untouched = ImageBytes(image) == Bytes(sizeof image, 0x11);
      // The exit code is made of two bits: 1 for a wrong result and 2 for a changed image, so 3
      // means both went wrong.
      return (result == gxe::SaveResult::IncorrectFileType ? 0 : 1) | (untouched ? 0 : 2);
    });
    EXPECT_EQ(outcome, 0) << name;
    EXPECT_EQ(std::filesystem::exists(path), existed) << name;
  }
  holder.close();
  for (const auto& [name, bytes] : before) EXPECT_EQ(ReadAll(dir_.file(name)), bytes) << name;
}

TEST_F(FileOpsTest, SaveReportsAWriteThatIsCutShort) {
  const Bytes target = PatternedGxe(1);
  WriteAll(dir_.file("t.gxe"), target);
  VARNICK_SKIP_WITHOUT_CHILD_PROCESSES();
  // The limit of 50 bytes falls inside the name field (bytes 12 to 75), so the 108-byte header
  // write can only be done in part. The child turns the comparison into 0 or 1 because an exit
  // code is all that comes back.
  const ChildEnd outcome = RunInChildWithFileSizeLimit(50, [&] {
    GxeHeader image{};
    return gxe::SaveHeader(dir_.file("t.gxe"), image, AllTexts("A", "B", "C")) == gxe::SaveResult::WriteError ? 0 : 1;
  });
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.code, 0);
}

// ---- SaveHeaderAs ---------------------------------------------------------

struct CopyCase {
  // Becomes the end of the test's name through the generator below, so GoogleTest allows only
  // letters, digits and underscores in it.
  const char* name;
  std::uint32_t frames;
  // Bytes that follow the last whole frame. They belong to no frame but must be copied too.
  std::size_t extra;
};

class SaveAsCopies : public FileOpsTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(SaveAsCopies, TheCopyIsTheNewHeaderThenTheLoadedFileFrom1156On) {
  const CopyCase& c = GetParam();
  Bytes source = PatternedGxe(c.frames, c.extra, 5);
  // In the smallest case the file ends where frame 0 does, 132 + 1024 = 1156, so there is nothing
  // to copy after the header image. The case with four frames and 777 more bytes has 5005 in all
  // and leaves 3849 to copy.
  source.resize(c.frames == 1 && c.extra == 0 ? 1156 : source.size());
  WriteAll(dir_.file("src.gxe"), source);
  GxeHeader image{};
  ASSERT_EQ(gxe::LoadFile(dir_.file("src.gxe"), image), gxe::LoadResult::Loaded);
  ASSERT_EQ(gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file("copy.gxe"), image, AllTexts("NEWID", "New", "Co"), kNew),
            gxe::SaveAsResult::Saved);

  EXPECT_TRUE(ReadAll(dir_.file("copy.gxe")) == WithTexts(source, "NEWID", "New", "Co"));
  EXPECT_EQ(ReadAll(dir_.file("src.gxe")), source);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveAsCopies,
                         ::testing::Values(CopyCase{"exactly1156", 1, 0}, CopyCase{"fourFramesAndARest", 4, 777},
                                           CopyCase{"twoFramesAndAShortRest", 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileOpsTest, SaveAsCopiesALargeFileByteForByte) {
  // A 64 MiB sparse file with a few marked bytes far in.
  const std::string src = dir_.file("big.gxe");
  // The 5 bytes over keep the length from being a multiple of any usual buffer size, so the copy
  // has to end on a partial block.
  const std::int64_t length = (std::int64_t{64} << 20) + 5;
  Bytes head = PatternedGxe(2);
  {
    // The block closes this handle before the file is loaded and copied.
    platform::ScopedFile f(platform::Create(src));
    ASSERT_EQ(platform::Write(f.get(), head.data(), static_cast<std::int64_t>(head.size())), static_cast<std::int64_t>(head.size()));
    // The marks lie in the gaps at 5 MiB and 33 MiB and in the last four bytes. The last one also
    // gives the file its full length, and a copy that stops early or shifts a block loses or moves
    // one of them.
    for (std::int64_t at : {std::int64_t{5} << 20, std::int64_t{33} << 20, length - 4}) {
      ASSERT_EQ(platform::Seek(f.get(), at, platform::SeekOrigin::Begin), at);
      ASSERT_EQ(platform::Write(f.get(), "mark", 4), 4);
    }
  }
  GxeHeader image{};
  ASSERT_EQ(gxe::LoadFile(src, image), gxe::LoadResult::Loaded);
  ASSERT_EQ(gxe::SaveHeaderAs(src, dir_.file("copy.gxe"), image, AllTexts("BIG", "Large", ""), kNew),
            gxe::SaveAsResult::Saved);
  const Bytes original = ReadAll(src);
  ASSERT_EQ(static_cast<std::int64_t>(original.size()), length);
  EXPECT_TRUE(ReadAll(dir_.file("copy.gxe")) == WithTexts(original, "BIG", "Large", ""));
}

TEST_F(FileOpsTest, SaveAsAlwaysGivesTheCopyTheLoadedFilesOwnFrame0) {
  const Bytes source = PatternedGxe(4, 0, 6);
  WriteAll(dir_.file("src.gxe"), source);
  GxeHeader image = ImageOf(source);
  // The image now shows frame 3, as when a user pages through the icons. Saving the image's icon
  // as it stands would put frame 3 in the place of frame 0.
  ASSERT_EQ(gxe::ReadIconFrame(dir_.file("src.gxe"), 3, image), gxe::FrameReadResult::Read);
  // These are the texts PatternedGxe gives a file by default, so the copy must equal the source in
  // every byte.
  ASSERT_EQ(gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file("copy.gxe"), image, AllTexts("ID", "Title", "Company"), kNew),
            gxe::SaveAsResult::Saved);
  EXPECT_EQ(ReadAll(dir_.file("copy.gxe")), source);
}

TEST_F(FileOpsTest, SaveAsOntoTheLoadedFileByAnyNameLeavesItAsItWas) {
  const Bytes source = PatternedGxe(3, 100, 8);
  WriteAll(dir_.file("src.gxe"), source);
  // A hard link has a path of its own but is the same file, so comparing path strings would not
  // find that source and target are one.
  std::filesystem::create_hard_link(dir_.file("src.gxe"), dir_.file("hard.gxe"));
  std::vector<std::string> names{"src.gxe", "hard.gxe"};
  // A symbolic link cannot be made everywhere; where it fails, the name is left out and the other
  // two are still tested.
  if (MakeSymlink(dir_.file("src.gxe"), dir_.file("sym.gxe"))) names.push_back("sym.gxe");
  // The two modes refuse for different reasons: Replace because the target is the source itself,
  // New because the name is taken. The source is read back after both calls.
  for (const std::string& name : names) {
    GxeHeader image = ImageOf(source);
    EXPECT_EQ(gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file(name), image, AllTexts("X", "Y", "Z"), kReplace),
              gxe::SaveAsResult::CannotCreateTarget)
        << name;
    EXPECT_EQ(gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file(name), image, AllTexts("X", "Y", "Z"), kNew),
              gxe::SaveAsResult::TargetExists)
        << name;
    EXPECT_EQ(ReadAll(dir_.file("src.gxe")), source) << name;
  }
}

TEST_F(FileOpsTest, SaveAsRefusesAReadOnlyOrHeldTargetAndLeavesIt) {
  OpenToEveryone(dir_.path());
  const Bytes source = PatternedGxe(1, 10);
  WriteAll(dir_.file("src.gxe"), source);
  const Bytes old = PatternedGxe(2, 0, 3);
  WriteAll(dir_.file("readonly.gxe"), old);
  MakeReadOnly(dir_.file("readonly.gxe"));
  const int outcome = RunUnprivileged([&] {
    GxeHeader image = ImageOf(source);
    return gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file("readonly.gxe"), image, AllTexts("A", "B", "C"),
                             kReplace) ==
                   gxe::SaveAsResult::CannotCreateTarget
               ? 0
               : 1;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(ReadAll(dir_.file("readonly.gxe")), old);

  WriteAll(dir_.file("held.gxe"), old);
  platform::ScopedFile holder(platform::OpenRead(dir_.file("held.gxe")));
  GxeHeader image = ImageOf(source);
  // Replace mode allows an existing target, so the refusal comes from the open handle alone.
  EXPECT_EQ(gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file("held.gxe"), image, AllTexts("A", "B", "C"), kReplace),
            gxe::SaveAsResult::CannotCreateTarget);
  holder.close();  // on Windows nothing reads a held file
  EXPECT_EQ(ReadAll(dir_.file("held.gxe")), old);
}

TEST_F(FileOpsTest, SaveAsWithAGoneOrShortSourceCreatesNothing) {
  const Bytes old = PatternedGxe(1, 0, 4);
  WriteAll(dir_.file("existing.gxe"), old);
  const Bytes full = PatternedGxe(1);
  WriteAll(dir_.file("short.gxe"), Bytes(full.begin(), full.begin() + 1155));
  for (const std::string source : {"gone.gxe", "short.gxe"}) {
    for (const std::string target : {"new.gxe", "existing.gxe"}) {
      GxeHeader image = ImageOf(PatternedGxe(1));
      // The mode is chosen to suit the target, so it gives no ground for refusal and the bad
      // source is the only one left. The source has to be found good before the target is touched.
      EXPECT_EQ(gxe::SaveHeaderAs(dir_.file(source), dir_.file(target), image, AllTexts("A", "B", "C"),
                                  target == "new.gxe" ? kNew : kReplace),
                gxe::SaveAsResult::CannotOpenSource)
          << source << " -> " << target;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.file("new.gxe")));
  EXPECT_EQ(ReadAll(dir_.file("existing.gxe")), old);
}

TEST_F(FileOpsTest, SaveAsReportsACopyCutShortAndRemovesTheNewTarget) {
  const Bytes source = PatternedGxe(8, 0, 2);  // 8324 bytes, past the limit below
  WriteAll(dir_.file("src.gxe"), source);
  VARNICK_SKIP_WITHOUT_CHILD_PROCESSES();
  // 4096 lies past the 1156 bytes of the header image and short of the source's 8324, so the
  // failure comes while the rest of the file is being copied, after a good start.
  const ChildEnd outcome = RunInChildWithFileSizeLimit(4096, [&] {
    GxeHeader image = ImageOf(source);
    return gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file("copy.gxe"), image, AllTexts("A", "B", "C"), kNew) ==
                   gxe::SaveAsResult::WriteError
               ? 0
               : 1;
  });
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("copy.gxe")));
  EXPECT_EQ(ReadAll(dir_.file("src.gxe")), source);
}

// ---- Whole, synced writes ----------------------------------------------------

// A fault during a Save As: the target name holds its whole old file (or
// nothing, for a new target) or the whole copy, and the result says which.
enum class SaveAsFault { None, FileSizeLimit, KilledBeforePlacing, FileSystemFull, RenamedOntoTarget };

// One row of the fault table: what goes wrong, whether a target exists beforehand, and what must
// be found afterwards. The row's oldThere also picks the mode, Replace if true and New if false.
struct SaveAsFaultCase {
  const char* name;
  SaveAsFault fault;
  bool oldThere;
  int exitCode;  // -1: killed; else (int)SaveAsResult
  bool copyExpected;
};

class SaveAsFaults : public FileOpsTest, public ::testing::WithParamInterface<SaveAsFaultCase> {};

TEST_P(SaveAsFaults, TheTargetHoldsTheWholeOldFileOrTheWholeCopy) {
  VARNICK_SKIP_WITHOUT_CHILD_PROCESSES();
  const SaveAsFaultCase& c = GetParam();
  // Declared at test scope so that the small file system outlasts the switch: the checks at the
  // end still read the target on it.
  std::optional<SmallFileSystem> small;
  std::string folder = dir_.path().string();
  if (c.fault == SaveAsFault::FileSystemFull) {
    small.emplace(128 * 1024);
    if (!small->mounted()) GTEST_SKIP() << small->reason();
    folder = small->path().string();
  }
  // The source lives outside the small file system; the copy does not fit it.
  const Bytes source = PatternedGxe(c.fault == SaveAsFault::FileSystemFull ? 200 : 30, 0, 7);
  WriteAll(dir_.file("src.gxe"), source);
  const std::string target = folder + "/copy.gxe";
  const Bytes old = PatternedGxe(2, 5, 3);
  if (c.oldThere) WriteAll(target, old);
  const Bytes theirs = PatternedGxe(1, 1, 9);
  WriteAll(dir_.file("theirs.gxe"), theirs);
  const auto mode = c.oldThere ? kReplace : kNew;
  // Run inside the child, where the result enum becomes the exit code that the table's exitCode is
  // compared with.
  const auto save = [&] {
    GxeHeader image = ImageOf(source);
    return static_cast<int>(gxe::SaveHeaderAs(dir_.file("src.gxe"), target, image, AllTexts("NEW", "Copy", "Co"), mode));
  };

  ChildEnd end;
  switch (c.fault) {
    case SaveAsFault::None:
    case SaveAsFault::FileSystemFull:
      end = RunInChild(save);
      break;
    case SaveAsFault::FileSizeLimit:
      end = RunInChildWithFileSizeLimit(16384, save);
      break;
    case SaveAsFault::KilledBeforePlacing:
      // The first sync is the copy's, once all of it is written.
      end = RunInChild([&] {
        // SIGKILL cannot be caught, so no clean-up code runs, and the target must be whole without
        // any. The observer is set in the child only, so the parent process keeps its own.
        platform::SetSyncObserver([](platform::FileHandle) -> bool { ::raise(kKillSignal); return true; });
        return save();
      });
      break;
    case SaveAsFault::RenamedOntoTarget:
      end = RunInChild([&] {
        // At the first sync the copy is written but not yet in place, so another file slips in
        // just before the placing. A new target then finds its name taken (TargetExists), and an
        // existing one is no longer the file that was to be replaced (WriteError). A later sync
        // renames nothing, since theirs.gxe has already moved.
        platform::SetSyncObserver([&](platform::FileHandle) {
          std::rename(dir_.file("theirs.gxe").c_str(), target.c_str());
          return true;
        });
        return save();
      });
      break;
  }
  if (c.exitCode < 0) {
    EXPECT_FALSE(end.exited);
    EXPECT_EQ(end.signal, kKillSignal);
  } else {
    // An exit code means something only if the child ended by itself, so the test stops here if it
    // did not.
    ASSERT_TRUE(end.exited) << "killed by signal " << end.signal;
    EXPECT_EQ(end.code, c.exitCode);
  }
  // The rename case has to come before the oldThere case: in the swapped row oldThere is true, but
  // the name holds the other file and no longer the old one.
  if (c.copyExpected) {
    EXPECT_TRUE(ReadAll(target) == WithTexts(source, "NEW", "Copy", "Co"));
  } else if (c.fault == SaveAsFault::RenamedOntoTarget) {
    EXPECT_TRUE(ReadAll(target) == theirs) << "the file renamed there is left alone";
  } else if (c.oldThere) {
    EXPECT_TRUE(ReadAll(target) == old) << "the whole old file";
  } else {
    EXPECT_FALSE(std::filesystem::exists(target)) << "no copy, not even a part of one";
  }
  EXPECT_EQ(ReadAll(dir_.file("src.gxe")), source);
}

// Plain ints, because the table compares them with a child's exit code.
constexpr int kSaved = static_cast<int>(gxe::SaveAsResult::Saved);
constexpr int kWriteError = static_cast<int>(gxe::SaveAsResult::WriteError);
constexpr int kTargetExists = static_cast<int>(gxe::SaveAsResult::TargetExists);

INSTANTIATE_TEST_SUITE_P(
    Table, SaveAsFaults,
    ::testing::Values(
        SaveAsFaultCase{"NewTarget", SaveAsFault::None, false, kSaved, true},
        SaveAsFaultCase{"ExistingTarget", SaveAsFault::None, true, kSaved, true},
        SaveAsFaultCase{"NewTargetOverFileSizeLimit", SaveAsFault::FileSizeLimit, false, kWriteError, false},
        SaveAsFaultCase{"ExistingTargetOverFileSizeLimit", SaveAsFault::FileSizeLimit, true, kWriteError, false},
        SaveAsFaultCase{"NewTargetKilledPartWay", SaveAsFault::KilledBeforePlacing, false, -1, false},
        SaveAsFaultCase{"ExistingTargetKilledPartWay", SaveAsFault::KilledBeforePlacing, true, -1, false},
        SaveAsFaultCase{"NewTargetOnFullFileSystem", SaveAsFault::FileSystemFull, false, kWriteError, false},
        SaveAsFaultCase{"ExistingTargetOnFullFileSystem", SaveAsFault::FileSystemFull, true, kWriteError, false},
        SaveAsFaultCase{"NewTargetTakenByARename", SaveAsFault::RenamedOntoTarget, false, kTargetExists, false},
        SaveAsFaultCase{"ExistingTargetSwappedByARename", SaveAsFault::RenamedOntoTarget, true, kWriteError, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What each successful write has synced, through the file routines' seam:
// the file the name holds afterwards, and for a file put in place by name
// its folder too.
class SyncSeen {
 public:
  SyncSeen() {
    // The observer keeps a pointer to this object, so the object must stay where it is until its
    // destructor clears the observer. There is one observer for the process, so two of these must
    // not be alive together.
    platform::SetSyncObserver([this](platform::FileHandle h) {
      // Records the file's identity and not its path: a Save As syncs the copy before it has its
      // final name, and the identity stays the same when the file is put in place.
      if (const auto id = platform::IdOf(h)) ids_.push_back(*id);
      // True lets the sync count as done; false would turn the save into a WriteError.
      return true;
    });
  }
  ~SyncSeen() { platform::SetSyncObserver({}); }
  // Looks up the file the name holds now, so call it after the save. A path with no file gives
  // false.
  bool Synced(const std::string& path) const {
    const auto id = platform::IdAt(path);
    return id && std::find(ids_.begin(), ids_.end(), *id) != ids_.end();
  }

 private:
  std::vector<platform::FileId> ids_;
};

TEST_F(FileOpsTest, EverySuccessHasSyncedTheFileAndAPlacedFilesFolder) {
  const Bytes source = PatternedGxe(3, 10, 2);
  WriteAll(dir_.file("src.gxe"), source);
  WriteAll(dir_.file("old.gxe"), PatternedGxe(1));
  {
    // Lives only in this block, so its observer is cleared before the loop below sets up the next
    // one.
    SyncSeen seen;
    GxeHeader image{};
    ASSERT_EQ(gxe::SaveHeader(dir_.file("old.gxe"), image, AllTexts("S", "", "")), gxe::SaveResult::Saved);
    EXPECT_TRUE(seen.Synced(dir_.file("old.gxe"))) << "Save";
  }
  // The order matters little, but the modes do: new.gxe does not exist yet, and old.gxe, just
  // changed by the Save above, is replaced.
  for (const auto& [name, mode] : {std::pair{"new.gxe", kNew}, std::pair{"old.gxe", kReplace}}) {
    SyncSeen seen;
    GxeHeader image = ImageOf(source);
    ASSERT_EQ(gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file(name), image, AllTexts("A", "B", "C"), mode),
              gxe::SaveAsResult::Saved);
    EXPECT_TRUE(seen.Synced(dir_.file(name))) << "Save As onto " << name;
    if (kFoldersAreSynced) {
      EXPECT_TRUE(seen.Synced(dir_.path().string())) << "the folder after Save As onto " << name;
    }
  }
}

// A sync that fails is a failed save, never a success.
TEST_F(FileOpsTest, AFailingSyncIsAWriteError) {
  WriteAll(dir_.file("src.gxe"), PatternedGxe(1));
  WriteAll(dir_.file("t.gxe"), PatternedGxe(1));
  // Returning false makes each sync count as failed from here until the observer is cleared.
  platform::SetSyncObserver([](platform::FileHandle) { return false; });
  GxeHeader image = ImageOf(PatternedGxe(1));
  EXPECT_EQ(gxe::SaveHeader(dir_.file("t.gxe"), image, AllTexts("A", "B", "C")), gxe::SaveResult::WriteError);
  EXPECT_EQ(gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file("n.gxe"), image, AllTexts("A", "B", "C"), kNew),
            gxe::SaveAsResult::WriteError);
  // Cleared before the test ends, or later tests in this process would fail their saves. The
  // checks in between are EXPECTs, which do not return early and so cannot skip this line.
  platform::SetSyncObserver({});
  EXPECT_FALSE(std::filesystem::exists(dir_.file("n.gxe")));
}

// A field without a text keeps what the file holds when Save opens it, not
// what the image held from an earlier read: two writers naming different
// fields both keep their change.
TEST_F(FileOpsTest, SaveTakesUnnamedFieldsFromTheFileUnderItsOwnOpen) {
  WriteAll(dir_.file("t.gxe"), PatternedGxe(1, 0, 1, "OLDID", "Old title", "Old co"));
  GxeHeader first{}, second{};
  ASSERT_EQ(gxe::LoadFile(dir_.file("t.gxe"), first), gxe::LoadResult::Loaded);
  ASSERT_EQ(gxe::LoadFile(dir_.file("t.gxe"), second), gxe::LoadResult::Loaded);
  ASSERT_EQ(gxe::SaveHeader(dir_.file("t.gxe"), first, HeaderTexts{"NEWID", std::nullopt, std::nullopt}),
            gxe::SaveResult::Saved);
  // The second image still holds OLDID from its load. If the save wrote the image's own header
  // back, it would undo the first save's NEWID.
  ASSERT_EQ(gxe::SaveHeader(dir_.file("t.gxe"), second, HeaderTexts{std::nullopt, "New title", std::nullopt}),
            gxe::SaveResult::Saved);
  EXPECT_TRUE(ReadAll(dir_.file("t.gxe")) == WithTexts(PatternedGxe(1, 0, 1), "NEWID", "New title", "Old co"));
}

// The copy's header comes from the source as it is read for the copy, never
// from another file's bytes left in the image: the copy is one file.
TEST_F(FileOpsTest, SaveAsTakesTheHeaderFromTheSourceItCopies) {
  const Bytes source = PatternedGxe(2, 3, 4);
  WriteAll(dir_.file("src.gxe"), source);
  GxeHeader image = ImageOf(PatternedGxe(5, 0, 8));  // another file's header
  // Only the ID is given, so the name and company must be the source's and not those left in the
  // image.
  ASSERT_EQ(gxe::SaveHeaderAs(dir_.file("src.gxe"), dir_.file("copy.gxe"), image,
                              HeaderTexts{"X", std::nullopt, std::nullopt}, kNew),
            gxe::SaveAsResult::Saved);
  Bytes expected = source;
  // Bytes 4 to 11 are the ID field. The new text X is followed by seven zeros, with nothing left
  // of the old ID.
  std::fill(expected.begin() + 4, expected.begin() + 12, 0);
  expected[4] = 'X';
  EXPECT_TRUE(ReadAll(dir_.file("copy.gxe")) == expected);
}

// A listing reads the fields before the icon and the length through one
// open, and calls a file short exactly where the window's Load does.
TEST_F(FileOpsTest, PeekReadsTheFieldsAndTheLengthAndAgreesWithLoadOnShortFiles) {
  const Bytes whole = PatternedGxe(2, 9);
  struct Case {
    const char* name;
    // The whole file has 132 + 2048 + 9 = 2189 bytes. At 132 all the fields are there, but the
    // file is still short because a load needs 1156.
    std::size_t length;  // of `whole` kept; 0: no file at all
    gxe::LoadResult result;
  };
  for (const Case& c : {Case{"whole", whole.size(), gxe::LoadResult::Loaded},
                        Case{"header only", 1156, gxe::LoadResult::Loaded},
                        Case{"one byte short", 1155, gxe::LoadResult::TooShort},
                        Case{"fields only", 132, gxe::LoadResult::TooShort},
                        Case{"empty", 0, gxe::LoadResult::CannotOpen}}) {
    const std::string path = dir_.file(std::string(c.name) + ".gxe");
    if (c.length > 0) WriteAll(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length)));
    GxeHeader peeked = ImageOf(PatternedGxe(7, 0, 3));  // another file's header
    const GxeHeader before = peeked;
    std::int64_t length = 0;
    EXPECT_EQ(gxe::PeekFile(path, peeked, length), c.result) << c.name;
    // A file that opens reports its real length even when it is too short, for instance 1155. One
    // that cannot be opened gives -1, which differs from the 0 set above, so the routine must have
    // written it.
    EXPECT_EQ(length, c.length > 0 ? static_cast<std::int64_t>(c.length) : -1) << c.name;
    GxeHeader loaded{};
    EXPECT_EQ(gxe::LoadFile(path, loaded), c.result) << c.name;
    if (c.result == gxe::LoadResult::Loaded) {
      // The peek fills the 132 bytes before the icon just as a full load does.
      EXPECT_TRUE(std::equal(peeked.bytes(), peeked.bytes() + 132, loaded.bytes())) << c.name;
      EXPECT_TRUE(std::equal(peeked.Game_Icon, peeked.Game_Icon + 1024, before.Game_Icon)) << "icon left as it was";
    } else {
      EXPECT_TRUE(std::equal(peeked.bytes(), peeked.bytes() + 1156, before.bytes())) << c.name << ": untouched";
    }
  }
}

}  // namespace
