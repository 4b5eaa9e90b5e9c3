/*
 * Runs the platform layer's file and path functions against real files in a temporary folder and
 * compares the results with plain stream reads and with std::filesystem. One rule shapes the order
 * of steps: OpenRead, OpenReadWrite, Create and CreateNew hold a file exclusively, so a handle
 * must be closed, or its ScopedFile must leave scope, before the next platform open of that file
 * can succeed. OpenReadShared handles tolerate one another but no exclusive holder. Failure comes
 * back as a value: kInvalidHandle from opens, -1 from calls on a handle. The path tests need no
 * file and are driven from a table.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>

#include "file_test.h"
#include "platform/paths.h"
#include "system_test_support.h"
#include "test_support.h"

namespace {

using namespace testing_support;
using platform::FileHandle;
using platform::kInvalidHandle;
using platform::SeekOrigin;

class FilesTest : public FileTest {};

// Follows one handle's position: the write leaves six bytes, a seek to End + 0 returns that
// length, and a seek to 2 leaves four bytes to read, so the request for eight gives "cdef".
TEST_F(FilesTest, WritesReadsAndPositionsFromStartAndEnd) {
  const std::string path = dir_.file("a.bin");
  bool createdNew = false;
  FileHandle h = platform::Create(path, &createdNew);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_TRUE(createdNew);
  EXPECT_EQ(platform::Write(h, "abcdef", 6), 6);
  EXPECT_EQ(platform::Seek(h, 0, SeekOrigin::End), 6);
  EXPECT_EQ(platform::Seek(h, 2, SeekOrigin::Begin), 2);
  char buf[8] = {};
  EXPECT_EQ(platform::Read(h, buf, 8), 4) << "a read past the end gives what there is";
  EXPECT_EQ(std::string(buf, 4), "cdef");
  // At the end a read gives 0, which callers can tell apart from the -1 of a failed call.
  EXPECT_EQ(platform::Read(h, buf, 8), 0);
  // The handle goes before ReadAll opens the path by itself; on Windows a held file cannot be
  // read.
  platform::Close(h);
  EXPECT_EQ(ReadAll(path), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST_F(FilesTest, PositionsBeyondFourGibibytes) {
  const std::string path = dir_.file("sparse.bin");
  // 5 * 2^30 + 3 = 5368709123, past what 32 bits hold; an offset cut to 32 bits would come out as
  // 1073741827. The shift is done on an int64_t because 5 << 30 would overflow an int.
  const std::int64_t far = (std::int64_t{5} << 30) + 3;
  {
    // The inner scope releases the writing handle, without which OpenRead below would be refused.
    platform::ScopedFile f(platform::Create(path));
    ASSERT_TRUE(f.valid());
    ASSERT_EQ(platform::Seek(f.get(), far, SeekOrigin::Begin), far);
    ASSERT_EQ(platform::Write(f.get(), "z", 1), 1);
  }
  platform::ScopedFile f(platform::OpenRead(path));
  // One byte written at offset far makes the file far + 1 bytes long, though nothing before it was
  // written.
  EXPECT_EQ(platform::Seek(f.get(), 0, SeekOrigin::End), far + 1);
  ASSERT_EQ(platform::Seek(f.get(), far, SeekOrigin::Begin), far);
  char c = 0;
  EXPECT_EQ(platform::Read(f.get(), &c, 1), 1);
  EXPECT_EQ(c, 'z');
}

TEST_F(FilesTest, CopyBytesCopiesFromPositionToPosition) {
  Bytes source(3 << 20);
  // i * 13 alone repeats every 256 bytes; adding i >> 12 shifts the pattern by one for each
  // 4096-byte block, so a block copied in its neighbour's place shows up as a difference.
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 13 + (i >> 12));
  WriteAll(dir_.file("src"), source);
  const struct {
    // Start position in the source, bytes asked for, and bytes expected to arrive. With 3145728
    // bytes in the source, asking for 5 << 20 from 1156 yields 3145728 - 1156 = 3144572.
    std::int64_t from;
    std::int64_t count;
    std::int64_t copied;
  } cases[] = {
      {0, 3 << 20, 3 << 20},       // all of it
      {1156, 1000, 1000},          // a piece from the middle
      {1156, 5 << 20, (3 << 20) - 1156},  // more than there is: what there is
      {3 << 20, 10, 0},            // at the end: nothing
  };
  for (const auto& c : cases) {
    // Fresh handles for every case put both positions back at 0, and Create empties what the
    // previous case left in dst.
    platform::ScopedFile in(platform::OpenRead(dir_.file("src")));
    platform::ScopedFile out(platform::Create(dir_.file("dst")));
    // Moves the output position to 4, so the copy has to start at the handle's current position;
    // one that started at offset 0 would overwrite "head".
    ASSERT_EQ(platform::Write(out.get(), "head", 4), 4);
    ASSERT_EQ(platform::Seek(in.get(), c.from, SeekOrigin::Begin), c.from);
    EXPECT_EQ(platform::CopyBytes(in.get(), out.get(), c.count), c.copied) << c.from << " " << c.count;
    EXPECT_EQ(platform::Seek(out.get(), 0, SeekOrigin::End), 4 + c.copied);
    // Closed by hand, since ReadAll below needs the file while the ScopedFile is still in scope.
    out.close();
    Bytes expected{'h', 'e', 'a', 'd'};
    expected.insert(expected.end(), source.begin() + c.from, source.begin() + c.from + c.copied);
    EXPECT_TRUE(ReadAll(dir_.file("dst")) == expected) << c.from << " " << c.count;
  }
  // Bad handles give -1, not the 0 that means there was nothing left to copy.
  EXPECT_EQ(platform::CopyBytes(kInvalidHandle, kInvalidHandle, 1), -1);
}

// Between two kinds of file system the kernel refuses to copy by itself, and
// the bytes go through a buffer instead.
TEST_F(FilesTest, CopyBytesAcrossFileSystems) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows copies through the buffer always; there is no kernel copy to fall back from";
#else
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  std::string pattern = "/dev/shm/varnick-test-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so from here on pattern is the folder's real
  // name; the path of dst must be built after this call.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string other = pattern + "/dst";
  Bytes source(5 << 20);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7 + (i >> 16));
  WriteAll(dir_.file("src"), source);
  {
    platform::ScopedFile in(platform::OpenRead(dir_.file("src")));
    platform::ScopedFile out(platform::Create(other));
    EXPECT_EQ(platform::CopyBytes(in.get(), out.get(), 5 << 20), 5 << 20);
  }
  EXPECT_TRUE(ReadAll(other) == source);
  // This folder lies outside dir_, so the test removes it itself, after the scope above has closed
  // the file in it.
  std::filesystem::remove_all(pattern);
#endif
}

TEST_F(FilesTest, InvalidHandleFailsEveryCall) {
  char c = 0;
  EXPECT_EQ(platform::Read(kInvalidHandle, &c, 1), -1);
  EXPECT_EQ(platform::Write(kInvalidHandle, &c, 1), -1);
  EXPECT_EQ(platform::Seek(kInvalidHandle, 0, SeekOrigin::Begin), -1);
  platform::Close(kInvalidHandle);  // no effect, no crash
}

TEST_F(FilesTest, FileExistsOnlyForRegularFiles) {
  WriteAll(dir_.file("f"), {1});
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("folder")));
  EXPECT_TRUE(platform::FileExists(dir_.file("f")));
  // The link is tested only where MakeSymlink reports success. A link to a regular file counts as
  // one, so FileExists judges the target and not the link.
  if (MakeSymlink(dir_.file("f"), dir_.file("link"))) {
    EXPECT_TRUE(platform::FileExists(dir_.file("link")));
  }
  EXPECT_FALSE(platform::FileExists(dir_.file("folder")));
  EXPECT_FALSE(platform::FileExists(dir_.file("missing")));
}

// Paths as names. Each case is checked against what it should give and,
// where it reads the same, against std::filesystem's reading of the path.
struct PathNameCase {
  const char* path;
  bool absolute;
  // Empty when the path has no folder part, as for a bare file name.
  const char* parent;
  // False where std::filesystem is not expected to agree; the case is then checked against the
  // platform functions alone.
  bool asStandard = true;
};

// The edge cases pin down the splitting: a trailing separator ends an empty name, so "a/b/" has
// the parent "a/b"; a root keeps its separator, so "/b.gxe" gives "/"; a doubled separator leaves
// no trace in the parent. On Windows "C:b.gxe" depends on the drive's current folder and
// "\a\b.gxe" on the current drive, so neither is absolute.
const PathNameCase kPathNames[] = {
    {"b.gxe", false, ""},
    {"", false, ""},
    {"a/b/c.gxe", false, "a/b"},
    {"a/b/", false, "a/b"},
#ifdef _WIN32
    {"C:\\a\\b.gxe", true, "C:\\a"},
    {"C:/a/b.gxe", true, "C:/a"},
    {"C:\\b.gxe", true, "C:\\"},
    {"C:b.gxe", false, "C:"},
    {"\\a\\b.gxe", false, "\\a"},
    // A share is absolute to Windows; GCC 12's std::filesystem takes its
    // server's name for a plain name and the path for a relative one.
    {"\\\\server\\share\\b.gxe", true, "\\\\server\\share", false},
    {"C:\\Spielstände\\ゲーム.gxe", true, "C:\\Spielstände"},
#else
    {"/a/b.gxe", true, "/a"},
    {"/b.gxe", true, "/"},
    {"/a//b.gxe", true, "/a"},
    {"/a/b/", true, "/a/b"},
    {"a\\b.gxe", false, ""},  // a backslash is part of a name
    {"/Spielstände/ゲーム.gxe", true, "/Spielstände"},
#endif
};

class PathNames : public ::testing::TestWithParam<PathNameCase> {};

TEST_P(PathNames, SplitAndReadAsTheSystemReadsThem) {
  const PathNameCase& c = GetParam();
  EXPECT_EQ(platform::IsAbsolutePath(c.path), c.absolute);
  EXPECT_EQ(platform::ParentPath(c.path), c.parent);
  if (!c.asStandard) return;
  // The second opinion goes through FsPath and Utf8Path, so these two conversions are tested along
  // with the splitting, non-ASCII names included.
  const std::filesystem::path standard = platform::FsPath(c.path);
  EXPECT_EQ(standard.is_absolute(), c.absolute);
  EXPECT_EQ(platform::Utf8Path(standard.parent_path()), c.parent);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathNames, ::testing::ValuesIn(kPathNames));

TEST(AbsolutePaths, AreJoinedToTheCurrentFolder) {
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_EQ(platform::AbsolutePath("game.gxe"), platform::Utf8Path(here / "game.gxe"));
  // The expected path is joined name by name, which puts the system's own separator between the
  // parts; on Windows the "/" of the input therefore has to come back as "\".
  EXPECT_EQ(platform::AbsolutePath("Spielstände/ゲーム.gxe"),
            platform::Utf8Path(here / platform::FsPath("Spielstände") / platform::FsPath("ゲーム.gxe")));
  TempDir dir;
  // A path that is absolute already comes back unchanged, not joined to the current folder.
  EXPECT_EQ(platform::AbsolutePath(dir.file("x.gxe")), dir.file("x.gxe"));
  // An empty path stays empty and does not turn into the current folder.
  EXPECT_EQ(platform::AbsolutePath(""), "");
#ifdef _WIN32
  // As an open reads the path: "/" made "\", "." and ".." gone.
  EXPECT_EQ(platform::AbsolutePath("C:/a/./b/../c.gxe"), "C:\\a\\c.gxe");
  EXPECT_EQ(platform::AbsolutePath("\xFF.gxe"), "");  // not UTF-8
#endif
}

// A FIFO on POSIX; on Windows, which has none in the file system, the NUL
// device, which answers opens as readily.
TEST_F(FilesTest, OpensRefuseFoldersMissingFilesAndFifos) {
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("folder")));
#ifdef _WIN32
  const std::string fifo = "NUL";
#else
  const std::string fifo = dir_.file("fifo");
  // Nobody opens the other end of this FIFO. An ordinary blocking open to read would wait for a
  // writer and hang the test, so the refusal has to come without waiting.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
#endif
  for (const std::string& path : {dir_.file("folder"), dir_.file("missing"), fifo}) {
    EXPECT_EQ(platform::OpenRead(path), kInvalidHandle) << path;
    EXPECT_EQ(platform::OpenReadWrite(path), kInvalidHandle) << path;
    std::int64_t length = 0;
    EXPECT_EQ(platform::OpenReadShared(path, length), kInvalidHandle) << path;
  }
  EXPECT_EQ(platform::Create(dir_.file("folder")), kInvalidHandle);
  EXPECT_EQ(platform::Create(fifo), kInvalidHandle);
  // Create makes the file but not its missing parent folders; the exists check below confirms that
  // none was left behind.
  EXPECT_EQ(platform::Create(dir_.file("no/such/folder/x")), kInvalidHandle);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("no")));
}

// The window's tests count frame reads through this observer on Windows: it
// must see each open to read that succeeded, and nothing else.
TEST_F(FilesTest, TheOpenObserverSeesEachOpenToReadThatSucceeded) {
  const std::string path = dir_.file("g");
  WriteAll(path, {1, 2, 3});
  std::vector<std::string> seen;
  // The observer holds a reference to seen, so it must be taken out before seen goes out of scope.
  platform::SetOpenObserver([&](const std::string& p) { seen.push_back(p); });
  // Each handle is closed at once, since a second OpenRead would be refused while the first is
  // held.
  for (int i = 0; i < 2; ++i) platform::Close(platform::OpenRead(path));
  {
    const FileHandle held = platform::OpenRead(path);
    EXPECT_EQ(platform::OpenRead(path), kInvalidHandle) << "refused: the file is held";
    platform::Close(held);
  }
  EXPECT_EQ(platform::OpenRead(dir_.file("missing")), kInvalidHandle);
  platform::Close(platform::OpenReadWrite(path));
  // From here opens go unreported. The three entries expected are the two from the loop and the
  // one held open; the refused open, the missing file, the read-write open and the open after this
  // line add none.
  platform::SetOpenObserver({});
  platform::Close(platform::OpenRead(path));
  EXPECT_EQ(seen, std::vector<std::string>(3, path));
}

TEST_F(FilesTest, CreateEmptiesAnExistingFileAndSaysSo) {
  const std::string path = dir_.file("old");
  WriteAll(path, {1, 2, 3});
  // Starts as true, so the false expected below can only have been written by Create.
  bool createdNew = true;
  platform::ScopedFile f(platform::Create(path, &createdNew));
  ASSERT_TRUE(f.valid());
  EXPECT_FALSE(createdNew);
  EXPECT_EQ(platform::Seek(f.get(), 0, SeekOrigin::End), 0);
}

TEST_F(FilesTest, CreateNewRefusesEveryExistingName) {
  WriteAll(dir_.file("old"), {4, 5});
  EXPECT_EQ(platform::CreateNew(dir_.file("old")), kInvalidHandle);
  // The link's name is taken although its target does not exist. CreateNew must refuse it, and
  // must not create "nowhere" by following the link.
  if (MakeSymlink(dir_.file("nowhere"), dir_.file("dangling"))) {
    EXPECT_EQ(platform::CreateNew(dir_.file("dangling")), kInvalidHandle);
  }
  EXPECT_EQ(ReadAll(dir_.file("old")), (Bytes{4, 5}));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("nowhere")));
  platform::ScopedFile fresh(platform::CreateNew(dir_.file("fresh")));
  EXPECT_TRUE(fresh.valid());
  EXPECT_EQ(platform::OpenRead(dir_.file("fresh")), kInvalidHandle) << "held like any other open";
}

// Read-only by its mode bits, for a user they bind (POSIX), or by its
// read-only attribute (Windows).
TEST_F(FilesTest, FailedCreateLeavesAReadOnlyFileUntouched) {
  const std::string path = dir_.file("ro");
  WriteAll(path, {9, 8, 7});
#ifdef _WIN32
  SetReadOnly(path, true);
  EXPECT_EQ(platform::Create(path), kInvalidHandle);
  // Windows will not delete a file with this attribute, so it is cleared before the folder is
  // cleaned up.
  SetReadOnly(path, false);
#else
  // The unprivileged user must be able to reach the file, or the open could fail because of the
  // folder and prove nothing about the file's mode.
  OpenToEveryone(dir_.path());
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Root is not bound by mode bits, hence the switch of user. The callback turns the refusal into
  // 0, the value expected back.
  EXPECT_EQ(RunUnprivileged([&] { return platform::Create(path) == kInvalidHandle ? 0 : 1; }), 0);
#endif
  EXPECT_EQ(ReadAll(path), (Bytes{9, 8, 7}));
}

// Every kind of second open, by every name of the file, fails while the first
// handle is held, and succeeds again once it is closed.
TEST_F(FilesTest, SecondOpenOfAHeldFileFailsByAnyName) {
  const std::string path = dir_.file("held");
  const Bytes content{1, 2, 3, 4};
  WriteAll(path, content);
  // The hard link is made with CreateHardLinkW on Windows.
  std::filesystem::create_hard_link(path, dir_.file("hard"));
  std::vector<std::string> names{"held", "hard"};
  if (MakeSymlink(path, dir_.file("sym"))) names.push_back("sym");

  // Stored as functions so that each open happens inside the loop, after the previous handle is
  // closed. Create goes through the last name, "sym" or else "hard", so the file is also held by
  // way of a name other than path. With all three names this gives 3 first opens * 3 names * 3
  // second opens = 27 refusals.
  const std::vector<std::pair<const char*, std::function<FileHandle()>>> firstOpens = {
      {"OpenRead", [&] { return platform::OpenRead(path); }},
      {"OpenReadWrite", [&] { return platform::OpenReadWrite(path); }},
      {"Create", [&] { return platform::Create(dir_.file(names.back())); }},
  };
  for (const auto& [firstName, first] : firstOpens) {
    // Writes the content anew, since a first open by Create leaves the file empty.
    WriteAll(path, content);
    const FileHandle held = first();
    ASSERT_NE(held, kInvalidHandle) << firstName;
    // What the file holds while held: the first open's own create empties
    // it. (Read after the release: on Windows nothing reads a held file.)
    const Bytes whileHeld = std::string(firstName) == "Create" ? Bytes{} : content;
    for (const std::string& name : names) {
      const std::string other = dir_.file(name);
      EXPECT_EQ(platform::OpenRead(other), kInvalidHandle) << firstName << " then OpenRead " << name;
      EXPECT_EQ(platform::OpenReadWrite(other), kInvalidHandle) << firstName << " then OpenReadWrite " << name;
      EXPECT_EQ(platform::Create(other), kInvalidHandle) << firstName << " then Create " << name;
    }
    platform::Close(held);
    EXPECT_EQ(ReadAll(path), whileHeld) << "a refused create must not truncate (" << firstName << ")";
    // Opened through the hard link, to show that the release counts for the file and not just for
    // the name it was held by.
    platform::ScopedFile again(platform::OpenRead(dir_.file("hard")));
    EXPECT_TRUE(again.valid()) << "released after " << firstName;
  }
}

// Readers that only look (a listing) share a file with each other, by any
// name, but never with an exclusive open, whichever came first.
TEST_F(FilesTest, SharedOpensStandTogetherButNeverBesideAnExclusiveOne) {
  const std::string path = dir_.file("listed");
  const Bytes content{1, 2, 3, 4, 5};
  WriteAll(path, content);
  std::filesystem::create_hard_link(path, dir_.file("hard"));
  std::int64_t length = 0;
  {
    // Both shared handles live to the end of this block, so the exclusive opens in the loop meet
    // two readers. Each shared open also reports the file's length, 5, through its second
    // argument.
    platform::ScopedFile first(platform::OpenReadShared(path, length));
    ASSERT_TRUE(first.valid());
    EXPECT_EQ(length, 5);
    std::int64_t otherLength = 0;
    platform::ScopedFile second(platform::OpenReadShared(dir_.file("hard"), otherLength));
    ASSERT_TRUE(second.valid()) << "a second shared open, by another name";
    EXPECT_EQ(otherLength, 5);
    std::uint8_t read[8] = {};
    // The buffer has room for 8, but the file gives 5.
    EXPECT_EQ(platform::Read(second.get(), read, sizeof read), 5);
    EXPECT_TRUE(std::equal(content.begin(), content.end(), read));
    for (const std::string& name : {path, dir_.file("hard")}) {
      EXPECT_EQ(platform::OpenRead(name), kInvalidHandle) << name;
      EXPECT_EQ(platform::OpenReadWrite(name), kInvalidHandle) << name;
      EXPECT_EQ(platform::Create(name), kInvalidHandle) << name;
    }
  }
  EXPECT_EQ(ReadAll(path), content) << "a refused create must not truncate";
  // The same conflict in the opposite order: here the exclusive handle comes first and the shared
  // open is refused.
  const std::vector<std::pair<const char*, std::function<FileHandle()>>> exclusiveOpens = {
      {"OpenRead", [&] { return platform::OpenRead(path); }},
      {"OpenReadWrite", [&] { return platform::OpenReadWrite(path); }},
      {"Create", [&] { return platform::Create(dir_.file("hard")); }},
  };
  for (const auto& [name, open] : exclusiveOpens) {
    // Released at the end of each pass; otherwise the next exclusive open in the list would fail.
    platform::ScopedFile held(open());
    ASSERT_TRUE(held.valid()) << name;
    EXPECT_EQ(platform::OpenReadShared(dir_.file("hard"), length), kInvalidHandle) << name;
  }
}

TEST_F(FilesTest, SecondOpenFailsAgainstAnotherProcessHoldingTheFile) {
  const std::string path = dir_.file("shared");
  WriteAll(path, {5, 6, 7});
#ifdef _WIN32
  // Another program that opens the file without sharing, as Varnick does.
  {
    // Lives in its own block so that the other holder is gone before ReadAll and the final
    // OpenRead.
    HeldElsewhere other(path);
    ASSERT_TRUE(other.held()) << other.answer();
    EXPECT_EQ(platform::OpenRead(path), kInvalidHandle);
    std::int64_t length = 0;
    EXPECT_EQ(platform::OpenReadShared(path, length), kInvalidHandle);
    EXPECT_EQ(platform::Create(path), kInvalidHandle);
  }
  EXPECT_EQ(ReadAll(path), (Bytes{5, 6, 7}));
#else
  // Two pipes keep the processes in step: over ready the child reports that it has tried its open,
  // over release the parent tells it to let go.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it does not run the rest of the test or the fixture's
  // clean-up a second time on the parent's folder.
  if (child == 0) {
    const FileHandle h = platform::OpenRead(path);
    const char ok = h != kInvalidHandle ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    // Blocks here, with the file held, until the parent writes its byte.
    char c;
    (void)!::read(release[0], &c, 1);
    platform::Close(h);
    ::_exit(0);
  }
  char ok = 0;
  // Waits for the child's answer; without this the parent could open the file first and the
  // refusals below would depend on timing.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_EQ(platform::OpenRead(path), kInvalidHandle);
  std::int64_t length = 0;
  EXPECT_EQ(platform::OpenReadShared(path, length), kInvalidHandle);
  EXPECT_EQ(platform::Create(path), kInvalidHandle);
  // Read while the child still holds the file: on POSIX the hold turns away the platform opens but
  // not a plain stream.
  EXPECT_EQ(ReadAll(path), (Bytes{5, 6, 7}));
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
#endif
  // The other holder has ended by now, the child having been waited for on POSIX, so the file must
  // be free again.
  platform::ScopedFile after(platform::OpenRead(path));
  EXPECT_TRUE(after.valid());
}

}  // namespace
