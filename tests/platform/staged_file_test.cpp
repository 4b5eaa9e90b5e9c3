// Whole-file writes: a staged file reaches its name whole or not at all, and
// never over a file it was not meant to replace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "file_test.h"
#include "platform/files.h"
#include "posix_test_support.h"
#include "test_support.h"

namespace {

using namespace testing_support;
using platform::FileHandle;
using platform::kInvalidHandle;
using platform::PlaceMode;
using platform::StagedFile;

namespace fs = std::filesystem;

Bytes Pattern(std::size_t length, std::uint8_t seed) {
  Bytes b(length);
  for (std::size_t i = 0; i < length; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + seed + (i >> 10));
  return b;
}

// How a staged write in a child ended, as the exit code says.
enum StageExit : int {
  kCommitted = 0,
  kNotValid = 1,
  kWriteFailed = 2,
  kCommitFailed = 3,
};

// Writes content in pieces through a staged file and commits it, calling
// between(s) after the first half has gone out.
int StageAndCommit(const std::string& path, PlaceMode mode, const Bytes& content,
                   const std::function<void()>& between = [] {}) {
  StagedFile staged(path, mode);
  if (!staged.valid()) return kNotValid;
  const auto half = static_cast<std::int64_t>(content.size() / 2);
  const auto rest = static_cast<std::int64_t>(content.size()) - half;
  if (platform::Write(staged.handle(), content.data(), half) != half) return kWriteFailed;
  between();
  if (platform::Write(staged.handle(), content.data() + half, rest) != rest) return kWriteFailed;
  return staged.Commit() ? kCommitted : kCommitFailed;
}

class StagedFileTest : public testing_support::FileTest {};

// ---- The fault table --------------------------------------------------------
//
// Each fault strikes a write of a new target or of a replacement for an
// existing one. Afterwards the name must hold the whole old file (or nothing
// for a new target) or the whole new one, never a part, and the folder must
// hold no temporary left behind.

enum class Fault { None, FileSizeLimit, KilledPartWay, FileSystemFull, SyncFails };

struct FaultCase {
  const char* name;
  Fault fault;
  PlaceMode mode;
  bool oldThere;          // an old file is at the name before
  int exitCode;           // how the child ends (-1: killed)
  bool newExpected;       // the name holds the new content afterwards
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class StagedFileFaults : public StagedFileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(StagedFileFaults, NameHoldsTheWholeOldFileOrTheWholeNewOne) {
  const FaultCase& c = GetParam();
  std::optional<SmallFileSystem> small;
  std::string folder = dir_.path().string();
  if (c.fault == Fault::FileSystemFull) {
    small.emplace(256 * 1024);
    if (!small->mounted()) GTEST_SKIP() << small->reason();
    folder = small->path().string();
  }
  const std::string target = folder + "/target.bin";
  const Bytes oldContent = Pattern(20000, 1);
  // Big enough to overflow the small file system beside the old file.
  const Bytes newContent = Pattern(c.fault == Fault::FileSystemFull ? 400 * 1024 : 60000, 2);
  if (c.oldThere) {
    WriteAll(target, oldContent);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  }
  const std::vector<std::string> namesBefore = NamesIn(folder);

  ChildEnd end;
  switch (c.fault) {
    case Fault::None:
    case Fault::FileSystemFull:
      end = RunInChild([&] { return StageAndCommit(target, c.mode, newContent); });
      break;
    case Fault::FileSizeLimit:
      end = RunInChildWithFileSizeLimit(40000, [&] { return StageAndCommit(target, c.mode, newContent); });
      break;
    case Fault::KilledPartWay:
      end = RunInChild([&] { return StageAndCommit(target, c.mode, newContent, [] { ::raise(SIGKILL); }); });
      break;
    case Fault::SyncFails:
      end = RunInChild([&] {
        platform::SetSyncObserver([](FileHandle) { return false; });
        return StageAndCommit(target, c.mode, newContent);
      });
      break;
  }

  if (c.exitCode < 0) {
    EXPECT_FALSE(end.exited);
    EXPECT_EQ(end.signal, SIGKILL);
  } else {
    EXPECT_TRUE(end.exited) << "killed by signal " << end.signal;
    EXPECT_EQ(end.code, c.exitCode);
  }
  if (c.newExpected) {
    ASSERT_TRUE(fs::exists(target));
    EXPECT_TRUE(ReadAll(target) == newContent) << "the whole new file";
  } else if (c.oldThere) {
    ASSERT_TRUE(fs::exists(target));
    EXPECT_TRUE(ReadAll(target) == oldContent) << "the whole old file";
  } else {
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "no new target, not even a part of one";
  }
  if (c.oldThere) {
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "permission bits kept";
  }
  std::vector<std::string> namesAfter = NamesIn(folder);
  std::vector<std::string> expectedNames = namesBefore;
  if (c.newExpected && !c.oldThere) expectedNames = {"target.bin"};
  EXPECT_EQ(namesAfter, expectedNames) << "no temporary left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Table, StagedFileFaults,
    ::testing::Values(
        FaultCase{"NewTargetWritten", Fault::None, PlaceMode::New, false, kCommitted, true},
        FaultCase{"ExistingTargetReplaced", Fault::None, PlaceMode::Replace, true, kCommitted, true},
        FaultCase{"ReplaceWithNothingThereMakesItNew", Fault::None, PlaceMode::Replace, false, kCommitted, true},
        FaultCase{"NewTargetOverFileSizeLimit", Fault::FileSizeLimit, PlaceMode::New, false, kWriteFailed, false},
        FaultCase{"ExistingTargetOverFileSizeLimit", Fault::FileSizeLimit, PlaceMode::Replace, true, kWriteFailed,
                  false},
        FaultCase{"NewTargetKilledPartWay", Fault::KilledPartWay, PlaceMode::New, false, -1, false},
        FaultCase{"ExistingTargetKilledPartWay", Fault::KilledPartWay, PlaceMode::Replace, true, -1, false},
        FaultCase{"NewTargetOnFullFileSystem", Fault::FileSystemFull, PlaceMode::New, false, kWriteFailed, false},
        FaultCase{"ExistingTargetOnFullFileSystem", Fault::FileSystemFull, PlaceMode::Replace, true, kWriteFailed,
                  false},
        FaultCase{"NewTargetWhoseSyncFails", Fault::SyncFails, PlaceMode::New, false, kCommitFailed, false},
        FaultCase{"ExistingTargetWhoseSyncFails", Fault::SyncFails, PlaceMode::Replace, true, kCommitFailed, false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// ---- Another file put at the name between the steps ------------------------

struct RaceCase {
  const char* name;
  PlaceMode mode;
  bool oldThere;
};

class StagedFileRace : public StagedFileTest, public ::testing::WithParamInterface<RaceCase> {};

// Another program renames its own file onto the target's name while the new
// content is being written. That file is never replaced or emptied: the
// commit fails and leaves it as it is.
TEST_P(StagedFileRace, AFileRenamedOntoTheNameMeanwhileIsLeftAlone) {
  const RaceCase& c = GetParam();
  const std::string target = dir_.file("target");
  const Bytes theirs = Pattern(3000, 9);
  if (c.oldThere) WriteAll(target, Pattern(1000, 1));
  WriteAll(dir_.file("theirs"), theirs);
  const int outcome = StageAndCommit(target, c.mode, Pattern(5000, 2), [&] {
    ASSERT_EQ(::rename(dir_.file("theirs").c_str(), target.c_str()), 0);
  });
  EXPECT_EQ(outcome, kCommitFailed);
  EXPECT_TRUE(ReadAll(target) == theirs);
  EXPECT_EQ(NamesIn(dir_.path()), std::vector<std::string>{"target"}) << "no temporary left behind";
}

INSTANTIATE_TEST_SUITE_P(Table, StagedFileRace,
                         ::testing::Values(RaceCase{"NewTarget", PlaceMode::New, false},
                                           RaceCase{"ExistingTarget", PlaceMode::Replace, true},
                                           RaceCase{"ReplaceWithNothingThere", PlaceMode::Replace, false}),
                         [](const ::testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });

// ---- What is refused up front -------------------------------------------------

struct RefusalCase {
  const char* name;
  PlaceMode mode;
  std::function<void(const TempDir&)> before;  // what is at "out" before
};

class StagedFileRefusal : public StagedFileTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StagedFileRefusal, IsNotValidAndTouchesNothing) {
  const RefusalCase& c = GetParam();
  c.before(dir_);
  const std::vector<std::string> names = NamesIn(dir_.path());
  std::optional<Bytes> content;
  std::error_code ec;
  if (fs::is_regular_file(dir_.file("out"), ec)) content = ReadAll(dir_.file("out"));
  {
    StagedFile staged(dir_.file("out"), c.mode);
    EXPECT_FALSE(staged.valid());
    EXPECT_EQ(staged.handle(), kInvalidHandle);
    EXPECT_FALSE(staged.Commit());
  }
  EXPECT_EQ(NamesIn(dir_.path()), names);
  if (content) {
    EXPECT_EQ(ReadAll(dir_.file("out")), *content);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StagedFileRefusal,
    ::testing::Values(
        RefusalCase{"NewOverAFile", PlaceMode::New, [](const TempDir& d) { WriteAll(d.file("out"), {1, 2}); }},
        RefusalCase{"NewOverAnEmptyFile", PlaceMode::New, [](const TempDir& d) { WriteAll(d.file("out"), {}); }},
        RefusalCase{"NewOverADanglingLink", PlaceMode::New,
                    [](const TempDir& d) { fs::create_symlink("nowhere", d.file("out")); }},
        RefusalCase{"NewOverALinkToAFile", PlaceMode::New,
                    [](const TempDir& d) {
                      WriteAll(d.file("real"), {3});
                      fs::create_symlink("real", d.file("out"));
                    }},
        RefusalCase{"NewOverAFolder", PlaceMode::New, [](const TempDir& d) { fs::create_directory(d.file("out")); }},
        RefusalCase{"ReplaceAFolder", PlaceMode::Replace,
                    [](const TempDir& d) { fs::create_directory(d.file("out")); }},
        RefusalCase{"ReplaceAFifo", PlaceMode::Replace,
                    [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.file("out").c_str(), 0644), 0); }},
        RefusalCase{"ReplaceALinkLoop", PlaceMode::Replace,
                    [](const TempDir& d) {
                      fs::create_symlink("out2", d.file("out"));
                      fs::create_symlink("out", d.file("out2"));
                    }}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(StagedFileTest, NothingIsMadeInAFolderThatDoesNotExist) {
  StagedFile staged(dir_.file("no/such/out"), PlaceMode::New);
  EXPECT_FALSE(staged.valid());
  EXPECT_FALSE(fs::exists(dir_.file("no")));
}

// A target held open (here by this process, as the loaded source is while it
// is copied) is refused before anything is written, by any of its names.
TEST_F(StagedFileTest, ReplaceRefusesAHeldTargetByAnyName) {
  WriteAll(dir_.file("held"), {7, 7, 7});
  fs::create_symlink("held", dir_.file("sym"));
  fs::create_hard_link(dir_.file("held"), dir_.file("hard"));
  platform::ScopedFile source(platform::OpenRead(dir_.file("held")));
  ASSERT_TRUE(source.valid());
  for (const char* name : {"held", "sym", "hard"}) {
    StagedFile staged(dir_.file(name), PlaceMode::Replace);
    EXPECT_FALSE(staged.valid()) << name;
  }
  source.close();
  EXPECT_EQ(ReadAll(dir_.file("held")), (Bytes{7, 7, 7}));
}

TEST_F(StagedFileTest, ReplaceRefusesAReadOnlyTargetForAnUnprivilegedUser) {
  OpenToEveryone(dir_.path());
  const std::string path = dir_.file("ro");
  WriteAll(path, {9, 8, 7});
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(RunUnprivileged([&] { return StagedFile(path, PlaceMode::Replace).valid() ? 1 : 0; }), 0);
  EXPECT_EQ(ReadAll(path), (Bytes{9, 8, 7}));
}

// A file that appears at a new target's name after the staging began is
// never replaced: the commit fails.
TEST_F(StagedFileTest, NewNeverReplacesAFileThatAppearedMeanwhile) {
  const std::string target = dir_.file("out");
  const int outcome = StageAndCommit(target, PlaceMode::New, Pattern(100, 3), [&] { WriteAll(target, {1}); });
  EXPECT_EQ(outcome, kCommitFailed);
  EXPECT_EQ(ReadAll(target), (Bytes{1}));
  EXPECT_EQ(NamesIn(dir_.path()), std::vector<std::string>{"out"});
}

TEST_F(StagedFileTest, NothingShowsUnderTheNameBeforeTheCommit) {
  const std::string target = dir_.file("out");
  StagedFile staged(target, PlaceMode::New);
  ASSERT_TRUE(staged.valid());
  ASSERT_EQ(platform::Write(staged.handle(), "abc", 3), 3);
  EXPECT_FALSE(fs::exists(target));
  ASSERT_TRUE(staged.Commit());
  EXPECT_EQ(ReadAll(target), (Bytes{'a', 'b', 'c'}));
  EXPECT_FALSE(staged.Commit()) << "a second commit has nothing to put in place";
}

TEST_F(StagedFileTest, AnUncommittedFileLeavesNoTrace) {
  WriteAll(dir_.file("old"), {1, 2, 3});
  for (const PlaceMode mode : {PlaceMode::New, PlaceMode::Replace}) {
    const std::string target = dir_.file(mode == PlaceMode::New ? "new" : "old");
    {
      StagedFile staged(target, mode);
      ASSERT_TRUE(staged.valid());
      ASSERT_EQ(platform::Write(staged.handle(), "xyz", 3), 3);
    }
    EXPECT_EQ(NamesIn(dir_.path()), std::vector<std::string>{"old"});
    EXPECT_EQ(ReadAll(dir_.file("old")), (Bytes{1, 2, 3}));
  }
}

// Replacing through a symbolic link replaces the file it points to, and the
// link stays a link. The new file keeps the old one's permission bits; other
// hard links of the old file keep the old content.
TEST_F(StagedFileTest, ReplaceThroughALinkKeepsTheLinkAndThePermissionBits) {
  fs::create_directory(dir_.file("real"));
  const std::string real = dir_.file("real/file");
  WriteAll(real, {1, 1, 1});
  ASSERT_EQ(::chmod(real.c_str(), 0751), 0);
  fs::create_symlink("real/file", dir_.file("link"));
  fs::create_hard_link(real, dir_.file("hard"));

  ASSERT_EQ(StageAndCommit(dir_.file("link"), PlaceMode::Replace, {2, 2, 2, 2}), kCommitted);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_.file("link"))));
  EXPECT_EQ(fs::read_symlink(dir_.file("link")), "real/file");
  EXPECT_EQ(ReadAll(real), (Bytes{2, 2, 2, 2}));
  EXPECT_EQ(ReadAll(dir_.file("hard")), (Bytes{1, 1, 1})) << "another hard link keeps the old content";
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(NamesIn(dir_.file("real")), std::vector<std::string>{"file"});
}

// A program reading the old file while it is replaced goes on reading the
// old content, whole.
TEST_F(StagedFileTest, AReaderOfTheOldFileKeepsTheOldContent) {
  const std::string target = dir_.file("t");
  WriteAll(target, {5, 6, 7});
  const int reader = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(StageAndCommit(target, PlaceMode::Replace, {8, 9}), kCommitted);
  char buffer[8] = {};
  EXPECT_EQ(::pread(reader, buffer, sizeof buffer, 0), 3);
  EXPECT_EQ(buffer[0], 5);
  ::close(reader);
  EXPECT_EQ(ReadAll(target), (Bytes{8, 9}));
}

// ---- Durability -----------------------------------------------------------

// The commit syncs the file's data before the name changes, and the folder
// after it.
TEST_F(StagedFileTest, CommitSyncsTheDataThenTheFolder) {
  for (const PlaceMode mode : {PlaceMode::New, PlaceMode::Replace}) {
    const std::string target = dir_.file("t");
    if (mode == PlaceMode::Replace) {
      WriteAll(target, {1});
    } else {
      fs::remove(target);
    }
    struct Seen {
      std::optional<platform::FileId> id;
      bool nameWasNew;
    };
    std::vector<Seen> seen;
    platform::SetSyncObserver([&](FileHandle h) {
      const std::optional<platform::FileId> at = platform::IdAt(target);
      seen.push_back({platform::IdOf(h), at && at == platform::IdOf(h)});
      return true;
    });
    StagedFile staged(target, mode);
    ASSERT_TRUE(staged.valid());
    ASSERT_EQ(platform::Write(staged.handle(), "new", 3), 3);
    const auto fileId = platform::IdOf(staged.handle());
    ASSERT_TRUE(staged.Commit());
    platform::SetSyncObserver({});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, fileId) << "the data first";
    EXPECT_FALSE(seen[0].nameWasNew) << "while the name does not yet show it";
    EXPECT_EQ(seen[1].id, platform::IdAt(dir_.path().string())) << "then the folder";
    EXPECT_EQ(platform::IdAt(target), fileId);
  }
}

// ---- Record locks ------------------------------------------------------------

// A program that locks with POSIX record locks (fcntl F_SETLK) and one that
// opens through these routines exclude each other, both ways.
TEST_F(StagedFileTest, ExclusiveOpensAndPosixRecordLocksExcludeEachOther) {
  const std::string path = dir_.file("locked");
  WriteAll(path, {1, 2, 3, 4});
  struct Case {
    const char* name;
    short lockType;
    bool readBlocked;  // whether OpenRead is refused while the lock is held
  };
  for (const Case& c : {Case{"write lock", F_WRLCK, true}, Case{"read lock", F_RDLCK, false}}) {
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = c.lockType;
      lock.l_whence = SEEK_SET;
      const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char x;
      (void)!::read(release[0], &x, 1);
      ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y') << c.name;
    platform::ScopedFile read(platform::OpenRead(path));
    EXPECT_EQ(!read.valid(), c.readBlocked) << c.name;
    read.close();
    std::int64_t length = 0;
    platform::ScopedFile shared(platform::OpenReadShared(path, length));
    EXPECT_EQ(!shared.valid(), c.readBlocked) << c.name << " (shared)";
    shared.close();
    EXPECT_EQ(platform::OpenReadWrite(path), kInvalidHandle) << c.name;
    EXPECT_FALSE(StagedFile(path, PlaceMode::Replace).valid()) << c.name;
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    ::waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
  }
  EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3, 4}));

  // And the other way: while we hold the file, even only to look at it, a
  // writer's record lock is refused.
  const std::vector<std::pair<const char*, std::function<FileHandle()>>> holds = {
      {"OpenReadWrite", [&] { return platform::OpenReadWrite(path); }},
      {"OpenReadShared", [&] {
         std::int64_t length = 0;
         return platform::OpenReadShared(path, length);
       }},
  };
  for (const auto& [name, open] : holds) {
    platform::ScopedFile held(open());
    ASSERT_TRUE(held.valid()) << name;
    const ChildEnd end = RunInChild([&] {
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      return fd >= 0 && ::fcntl(fd, F_SETLK, &lock) != 0 ? 0 : 1;
    });
    EXPECT_TRUE(end.exited && end.code == 0) << "a record lock must fail while " << name << " holds the file";
  }
}

// ---- Removing only one's own file ----------------------------------------------

TEST_F(StagedFileTest, RemoveIfSameLeavesAFileThatTookTheNameSince) {
  WriteAll(dir_.file("a"), {1});
  const auto id = platform::IdAt(dir_.file("a"));
  ASSERT_TRUE(id);
  WriteAll(dir_.file("b"), {2});
  fs::rename(dir_.file("b"), dir_.file("a"));
  EXPECT_FALSE(platform::RemoveIfSame(dir_.file("a"), *id));
  EXPECT_EQ(ReadAll(dir_.file("a")), (Bytes{2}));
  const auto now = platform::IdAt(dir_.file("a"));
  ASSERT_TRUE(now);
  EXPECT_TRUE(platform::RemoveIfSame(dir_.file("a"), *now));
  EXPECT_FALSE(platform::NameTaken(dir_.file("a")));
}

// ---- What a killed writer leaves, and what a replaced file keeps -------------------

// A process id that no process has: a child that has ended and been waited for.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(StagedFileTest, TemporariesOfEndedProcessesAreRemovedByTheNextWriteThere) {
  const std::string dead = ".game.gxe.varnick-" + std::to_string(EndedProcess()) + "-0-123456.tmp";
  const std::string alive = ".game.gxe.varnick-" + std::to_string(::getppid()) + "-3-99.tmp";
  const std::string unlike = ".game.gxe.varnick-" + std::to_string(EndedProcess()) + "-x.tmp";
  const std::string folderOfTheForm = ".f.varnick-" + std::to_string(EndedProcess()) + "-1-2.tmp";
  // A process number longer than any process can have, which once stopped
  // every write into the folder with an exception.
  const std::string noProcess = ".game.gxe.varnick-99999999999999999999-1-1.tmp";
  for (const std::string& name : {dead, alive, unlike, noProcess}) WriteAll(dir_.file(name), Bytes(100, 7));
  fs::create_directory(dir_.file(folderOfTheForm));

  platform::StagedFile staged(dir_.file("other.bmp"), PlaceMode::Replace);
  ASSERT_TRUE(staged.valid());
  ASSERT_TRUE(staged.Commit());

  EXPECT_FALSE(fs::exists(dir_.file(dead))) << "left by a process that has ended";
  EXPECT_TRUE(fs::exists(dir_.file(alive))) << "its process still runs";
  EXPECT_TRUE(fs::exists(dir_.file(unlike))) << "not a name of the temporaries' form";
  EXPECT_TRUE(fs::exists(dir_.file(noProcess))) << "no process has that number";
  EXPECT_TRUE(fs::is_directory(dir_.file(folderOfTheForm))) << "only files are removed";
}

// POSIX access control list: owner rw, user 1234 r, group r, mask r, others none.
std::string AclWithUser1234() {
  std::string acl;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) acl.push_back(static_cast<char>(value >> (8 * k)));
  };
  put(2, 4);
  for (const auto& [tag, perm, id] : std::vector<std::array<std::uint32_t, 3>>{
           {1, 6, 0xFFFFFFFF}, {2, 4, 1234}, {4, 4, 0xFFFFFFFF}, {0x10, 4, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}}) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return acl;
}

std::string Attribute(const std::string& path, const char* name) {
  std::string value(256, '\0');
  const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (n < 0) return "(none)";
  value.resize(static_cast<std::size_t>(n));
  return value;
}

TEST_F(StagedFileTest, ReplacedFileKeepsItsExtendedAttributesAndAccessList) {
  const std::string path = dir_.file("kept.gxe");
  WriteAll(path, Bytes(10, 1));
  const std::string acl = AclWithUser1234();
  if (::setxattr(path.c_str(), "user.catalogue", "shelf 3", 7, 0) != 0 ||
      ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no extended attributes or access lists: " << std::strerror(errno);
  }
  platform::StagedFile staged(path, PlaceMode::Replace);
  ASSERT_TRUE(staged.valid());
  ASSERT_EQ(platform::Write(staged.handle(), "new", 3), 3);
  ASSERT_TRUE(staged.Commit());
  EXPECT_EQ(ReadAll(path), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(Attribute(path, "user.catalogue"), "shelf 3");
  EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
}

}  // namespace
