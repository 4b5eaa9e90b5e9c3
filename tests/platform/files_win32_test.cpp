// What the file routines promise on Windows beyond the shared tests: share
// mode 0 against other programs, names outside ASCII and beyond MAX_PATH,
// devices refused, and the staged whole-file write.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "test_support.h"
#include "win32_test_support.h"

namespace {

using namespace testing_support;
using platform::FileHandle;
using platform::kInvalidHandle;
using platform::PlaceMode;
using platform::SeekOrigin;
using platform::StagedFile;

// Every test runs between two counts of this process's open handles, so a routine that leaks one
// fails even if its results are right. Objects local to a test body are destroyed before TearDown,
// so their handles must be gone by then; dir_ is a member that exists at both counts and does not
// upset the comparison.
class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override { handlesBefore_ = OpenHandleCount(); }
  void TearDown() override { EXPECT_EQ(OpenHandleCount(), handlesBefore_) << "a handle was left open"; }

  // A folder path whose full form is well over MAX_PATH.
  std::string LongFolder() const {
    std::string folder = dir_.path().string();
    // Each level adds a separator and 100 characters, 303 in all, which passes MAX_PATH (260)
    // whatever the temporary folder's own length, while each single component stays under the
    // usual limit of 255. CreateDirectoryW makes one level per call, so parents come first. A
    // level that already exists is accepted, so a test may call this more than once.
    for (int k = 0; k < 3; ++k) {
      folder += "\\" + std::string(100, static_cast<char>('a' + k));
      EXPECT_TRUE(::CreateDirectoryW(Wide(folder).c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    }
    return folder;
  }

  TempDir dir_;
  int handlesBefore_ = 0;
};

// Whether any program could open the file now, sharing everything.
bool OpenableByOthers(const std::string& path) {
  // Because this open shares reading, writing and deleting, it does not itself object to anyone's
  // access; a sharing refusal can only come from the share mode of a handle already open. A
  // missing file also gives false, so callers make sure that the file exists.
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

TEST_F(Win32Files, EveryOpenSharesNothingWithAnyProgram) {
  const std::string path = dir_.file("held.gxe");
  WriteAll(path, {1, 2, 3});
  // Create takes a further optional argument, so its address does not fit the table's pointer
  // type. The lambda captures nothing and therefore converts to a plain function pointer.
  const std::vector<std::pair<const char*, FileHandle (*)(const std::string&)>> opens = {
      {"OpenRead", platform::OpenRead},
      {"OpenReadWrite", platform::OpenReadWrite},
      {"Create", [](const std::string& p) { return platform::Create(p); }},
  };
  for (const auto& [name, open] : opens) {
    WriteAll(path, {1, 2, 3});
    platform::ScopedFile held(open(path));
    ASSERT_TRUE(held.valid()) << name;
    EXPECT_FALSE(OpenableByOthers(path)) << name;
    // Two probes are made while held is open: one from this process just above, and one through
    // the helper that stands for another program.
    HeldElsewhere other(path);
    EXPECT_FALSE(other.held()) << name << " let another program in";
  }
  // Each held closed at the end of its round. That the same probe now succeeds shows that the
  // refusals in the loop came from the open handle and not from the path.
  EXPECT_TRUE(OpenableByOthers(path));
}

TEST_F(Win32Files, AFileAnotherProgramHoldsIsRefusedAndKept) {
  const std::string path = dir_.file("held.gxe");
  const Bytes content{7, 8, 9, 10};
  WriteAll(path, content);
  {
    HeldElsewhere other(path);
    // The refusals below mean something only if the other side really has the file, so the test
    // stops here when it does not.
    ASSERT_TRUE(other.held()) << other.answer();
    EXPECT_EQ(platform::OpenRead(path), kInvalidHandle);
    EXPECT_EQ(platform::OpenReadWrite(path), kInvalidHandle);
    EXPECT_EQ(platform::Create(path), kInvalidHandle);
    EXPECT_EQ(platform::CreateNew(path), kInvalidHandle);
    StagedFile staged(path, PlaceMode::Replace);
    EXPECT_FALSE(staged.valid()) << "a held target is refused up front";
    // The second argument asks about writing. MayOpen answers from permission and not from current
    // use, so it says yes here although each open above was refused; the read-only test shows the
    // opposite case.
    EXPECT_TRUE(platform::MayOpen(path, true)) << "held is not the same as forbidden";
  }
  // The content can be read only after the block has ended the other program's hold. It also shows
  // that the refused Create did not empty the file.
  EXPECT_EQ(ReadAll(path), content);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << "no temporary left";
}

// A hard link made with CreateHardLinkW is the same file: held under one
// name, it is held under the other.
TEST_F(Win32Files, AHardLinkIsHeldWithTheFile) {
  const std::string path = dir_.file("one.gxe");
  const std::string link = dir_.file("two.gxe");
  WriteAll(path, {4, 5, 6});
  // CreateHardLinkW takes the new name first and the existing file second.
  ASSERT_TRUE(::CreateHardLinkW(Wide(link).c_str(), Wide(path).c_str(), nullptr));
  EXPECT_TRUE(platform::SameFile(path, link));
  platform::ScopedFile held(platform::OpenRead(path));
  ASSERT_TRUE(held.valid());
  EXPECT_EQ(platform::OpenRead(link), kInvalidHandle);
  // Creating through the second name could otherwise empty the file that is held under the first;
  // the content check at the end would show it.
  EXPECT_EQ(platform::Create(link), kInvalidHandle);
  held.close();
  EXPECT_EQ(ReadAll(link), (Bytes{4, 5, 6}));
}

TEST_F(Win32Files, TheReadOnlyAttributeRefusesWritingAndKeepsTheFile) {
  const std::string path = dir_.file("ro.gxe");
  WriteAll(path, {9, 8, 7});
  SetReadOnly(path, true);
  platform::ScopedFile writer(platform::OpenReadWrite(path));
  EXPECT_FALSE(writer.valid());
  writer.close();
  EXPECT_EQ(platform::Create(path), kInvalidHandle);
  EXPECT_FALSE(platform::MayOpen(path, true));
  EXPECT_TRUE(platform::MayOpen(path, false));
  {
    StagedFile staged(path, PlaceMode::Replace);
    EXPECT_FALSE(staged.valid());
  }
  platform::ScopedFile reader(platform::OpenRead(path));
  EXPECT_TRUE(reader.valid());
  reader.close();
  // DeleteFileW refuses a file with this attribute, so it is cleared before the temporary folder
  // has to go.
  SetReadOnly(path, false);
  EXPECT_EQ(ReadAll(path), (Bytes{9, 8, 7}));
}

// Devices answer opens like files do; each is refused at once, nothing is
// made in their place, and none of the calls waits for input.
TEST_F(Win32Files, DevicesAndFoldersAreRefused) {
  const std::string folder = dir_.file("folder");
  ASSERT_TRUE(::CreateDirectoryW(Wide(folder).c_str(), nullptr));
  // The names cover a bare device name in both cases, one placed inside a real folder, one in the
  // device namespace, and an ordinary folder that cannot be opened as a file.
  for (const std::string& name : {std::string("NUL"), std::string("CON"), std::string("nul"), dir_.file("NUL"),
                                  std::string("\\\\.\\NUL"), folder}) {
    EXPECT_EQ(platform::OpenRead(name), kInvalidHandle) << name;
    EXPECT_EQ(platform::OpenReadWrite(name), kInvalidHandle) << name;
    EXPECT_EQ(platform::Create(name), kInvalidHandle) << name;
    EXPECT_EQ(platform::CreateNew(name), kInvalidHandle) << name;
    EXPECT_FALSE(platform::FileExists(name)) << name;
    // Only "not a file" holds for the whole list, since the last entry is a folder; the exact
    // kinds are checked after the loop.
    EXPECT_NE(platform::KindOf(name), platform::PathKind::File) << name;
    StagedFile staged(name, PlaceMode::Replace);
    EXPECT_FALSE(staged.valid()) << name;
  }
  EXPECT_EQ(platform::KindOf(folder), platform::PathKind::Folder);
  EXPECT_EQ(platform::KindOf("NUL"), platform::PathKind::Other);
  // A call that took the device name inside the folder for an ordinary new file would leave a
  // second entry here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << "only the folder";
}

// Names outside ASCII and beyond MAX_PATH, through every call, relative and
// absolute.
TEST_F(Win32Files, NamesOutsideAsciiAndBeyondMaxPath) {
  // The name mixes UTF-8 sequences of one to four bytes; the four-byte one becomes a surrogate
  // pair in UTF-16. The literal is split before the "e" because that letter is a hex digit and
  // would be read as part of the preceding escape.
  const std::string unicode = "Gr\xC3\xBC\xC3\x9F" "e-\xE2\x82\xAC-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x8E\xAE.gxe";
  const std::string longName = LongFolder() + "\\" + unicode;
  ASSERT_GT(Wide(longName).size(), 300u);
  // A relative long name, from a working folder inside the long one.
  wchar_t previous[MAX_PATH + 1];
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH + 1, previous), 0u);
  for (const std::string& path : {dir_.file(unicode), longName}) {
    SCOPED_TRACE(path.size());
    // Starts false, so a true afterwards must have been set by Create.
    bool createdNew = false;
    {
      platform::ScopedFile made(platform::Create(path, &createdNew));
      ASSERT_TRUE(made.valid());
      EXPECT_TRUE(createdNew);
      // Six bytes go in, which is the end position the later Seek must return. The block then
      // closes the file, as the next open would be refused while this one lasts.
      EXPECT_EQ(platform::Write(made.get(), "abcdef", 6), 6);
    }
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_EQ(platform::KindOf(path), platform::PathKind::File);
    EXPECT_EQ(platform::CreateNew(path), kInvalidHandle);
    {
      platform::ScopedFile in(platform::OpenRead(path));
      ASSERT_TRUE(in.valid());
      EXPECT_EQ(platform::Seek(in.get(), 0, SeekOrigin::End), 6);
      EXPECT_FALSE(OpenableByOthers(path));
    }
    EXPECT_TRUE(platform::SameFile(path, path));
    EXPECT_TRUE(platform::IdAt(path).has_value());
    // Removing the long name here also clears the way for the CreateNew through its relative form
    // after the loop.
    EXPECT_TRUE(platform::Remove(path));
    EXPECT_EQ(platform::KindOf(path), platform::PathKind::Missing);
  }
  const std::string parent = longName.substr(0, longName.rfind('\\'));
  ASSERT_TRUE(::SetCurrentDirectoryW(Wide(dir_.path().string()).c_str()));
  // Cuts off the working folder and the one separator after it. What remains is 302 characters of
  // folders, a separator and the 27-byte name: 330 bytes, so the relative path is itself beyond
  // MAX_PATH before it is resolved.
  const std::string relative = parent.substr(dir_.path().string().size() + 1) + "\\" + unicode;
  {
    platform::ScopedFile made(platform::CreateNew(relative));
    EXPECT_TRUE(made.valid()) << "relative, " << relative.size() << " bytes";
  }
  // Looking under the absolute name proves that the relative one led to the same place.
  EXPECT_TRUE(platform::FileExists(longName));
  // Windows keeps the current folder open, so the process must leave the temporary folder before
  // it can be removed.
  ASSERT_TRUE(::SetCurrentDirectoryW(previous));
}

TEST_F(Win32Files, CreateNewAndAFailedCreateLeaveNothingBehind) {
  EXPECT_EQ(platform::CreateNew(dir_.file("no\\such\\folder\\x")), kInvalidHandle);
  EXPECT_EQ(platform::Create(dir_.file("no\\such\\folder\\x")), kInvalidHandle);
  // The byte 0x80 can only continue a UTF-8 sequence, and none has begun here. The name must be
  // refused, not converted to some substitute that would then appear in the folder.
  EXPECT_EQ(platform::Create(dir_.path().string() + "\\bad\x80name"), kInvalidHandle) << "not UTF-8";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 0);
}

// The whole-file write: the old file or the new one, never a mix, and no
// temporary left over whatever happens.
class Win32Staged : public Win32Files {
 protected:
  // Directory order is unspecified, so callers compare a count or a list of at most one name. The
  // narrow string() conversion follows the system's code page, which is why these tests use it
  // with ASCII names.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(Win32Staged, ReplacePutsTheWholeNewFileInPlace) {
  const std::string path = dir_.file("a.gxe");
  // The old file is much longer than the three new bytes, so any remainder of it would show in the
  // comparison after the commit.
  WriteAll(path, Bytes(5000, 1));
  {
    StagedFile staged(path, PlaceMode::Replace);
    ASSERT_TRUE(staged.valid());
    EXPECT_EQ(platform::OpenRead(path), kInvalidHandle) << "the target is held until the move";
    EXPECT_EQ(platform::Write(staged.handle(), "new", 3), 3);
    // The target and the temporary stand side by side until Commit.
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_TRUE(staged.Commit());
  }
  EXPECT_EQ(ReadAll(path), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(Names(), std::vector<std::string>{"a.gxe"});
}

TEST_F(Win32Staged, WithoutCommitTheNameKeepsTheOldFile) {
  const std::string path = dir_.file("a.gxe");
  WriteAll(path, {1, 2, 3});
  // Each round destroys its StagedFile without a commit. Replace must leave the old content, and
  // New must leave no fresh.gxe at all.
  for (const PlaceMode mode : {PlaceMode::Replace, PlaceMode::New}) {
    const std::string target = mode == PlaceMode::Replace ? path : dir_.file("fresh.gxe");
    StagedFile staged(target, mode);
    ASSERT_TRUE(staged.valid());
    EXPECT_EQ(platform::Write(staged.handle(), "xyz", 3), 3);
  }
  EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3}));
  EXPECT_EQ(Names(), std::vector<std::string>{"a.gxe"});
}

TEST_F(Win32Staged, NewNeverReplacesAFileThatAppeared) {
  const std::string path = dir_.file("b.gxe");
  StagedFile staged(path, PlaceMode::New);
  ASSERT_TRUE(staged.valid());
  EXPECT_EQ(platform::Write(staged.handle(), "mine", 4), 4);
  // This write can succeed because a New target has no file to hold while staging, unlike a
  // Replace target.
  WriteAll(path, {'t', 'h', 'e', 'i', 'r', 's'});
  EXPECT_FALSE(staged.Commit());
  EXPECT_EQ(ReadAll(path), (Bytes{'t', 'h', 'e', 'i', 'r', 's'}));
  // staged is still alive here, so the failed Commit itself has removed the temporary, without
  // waiting for the destructor.
  EXPECT_EQ(Names(), std::vector<std::string>{"b.gxe"});

  StagedFile second(dir_.file("c.gxe"), PlaceMode::New);
  ASSERT_TRUE(second.valid());
  EXPECT_EQ(platform::Write(second.handle(), "ok", 2), 2);
  EXPECT_TRUE(second.Commit());
  // Read while second is still in scope: a successful Commit has already let go of the new file.
  EXPECT_EQ(ReadAll(dir_.file("c.gxe")), (Bytes{'o', 'k'}));
}

TEST_F(Win32Staged, ReplaceWorksOnLongAndUnicodeNames) {
  const std::string path = LongFolder() + "\\\xC3\xA9t\xC3\xA9.gxe";
  WriteAll(path, {1});
  {
    StagedFile staged(path, PlaceMode::Replace);
    ASSERT_TRUE(staged.valid());
    EXPECT_EQ(platform::Write(staged.handle(), "22", 2), 2);
    EXPECT_TRUE(staged.Commit());
  }
  EXPECT_EQ(ReadAll(path), (Bytes{'2', '2'}));
}

TEST_F(Win32Staged, ReplaceWhereNothingIsMakesTheFileNew) {
  {
    StagedFile staged(dir_.file("missing.gxe"), PlaceMode::Replace);
    ASSERT_TRUE(staged.valid());
    EXPECT_EQ(platform::Write(staged.handle(), "n", 1), 1);
    EXPECT_TRUE(staged.Commit());
  }
  EXPECT_EQ(ReadAll(dir_.file("missing.gxe")), (Bytes{'n'}));
  EXPECT_EQ(Names(), std::vector<std::string>{"missing.gxe"});
}

// The data is synced through the one observable routine before the move,
// and a sync that fails leaves the name as it was.
TEST_F(Win32Staged, CommitSyncsFirstAndAFailedSyncChangesNothing) {
  const std::string path = dir_.file("a.gxe");
  WriteAll(path, {1, 2});
  // The failing round comes first, because it expects the original two bytes, which the working
  // round replaces.
  for (const bool syncWorks : {false, true}) {
    std::vector<Bytes> seenAtSync;
    {
      StagedFile staged(path, PlaceMode::Replace);
      ASSERT_TRUE(staged.valid());
      EXPECT_EQ(platform::Write(staged.handle(), "abc", 3), 3);
      platform::SetSyncObserver([&](FileHandle h) {
        // One entry is added per sync, holding 1 if the handle was the staged file's and 0 if not.
        // A single {1} thus proves both the number of syncs and their object.
        seenAtSync.push_back(Bytes{static_cast<std::uint8_t>(h == staged.handle())});
        return syncWorks;
      });
      EXPECT_EQ(staged.Commit(), syncWorks);
    }
    // The observer outlives the block and refers to locals of this round, so it is taken away
    // before anything else can sync.
    platform::SetSyncObserver({});
    EXPECT_EQ(seenAtSync, std::vector<Bytes>{Bytes{1}}) << "one sync, of the new file's handle";
    const Bytes expected = syncWorks ? Bytes{'a', 'b', 'c'} : Bytes{1, 2};
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.gxe"});
  }
}

// A process id no process has: a program that has been started and has ended.
DWORD EndedProcess() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it needs a modifiable buffer and not a
  // literal.
  std::wstring command = L"cmd.exe /c exit 0";
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
    // Zero is never the id of a started program, so the caller can use it as the sign of failure.
    return 0;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return process.dwProcessId;
}

TEST_F(Win32Staged, TemporariesOfEndedProcessesAreRemovedByTheNextWriteThere) {
  const DWORD ended = EndedProcess();
  ASSERT_NE(ended, 0u) << "no process could be started";
  // The form is a dot, the target's name, the writer's process id and two further numbers. The
  // three names differ in what decides their fate: dead has an ended process, alive has this
  // running one, and unlike has an ended process but a letter where the numbers belong.
  const std::string dead = ".game.gxe." + std::to_string(ended) + "-0-123456.tmp";
  const std::string alive = ".game.gxe." + std::to_string(::GetCurrentProcessId()) + "-7-99.tmp";
  const std::string unlike = ".game.gxe." + std::to_string(ended) + "-x.tmp";
  for (const std::string& name : {dead, alive, unlike}) WriteAll(dir_.file(name), Bytes(100, 7));

  // The target is unrelated to game.gxe, so the clearing must go by the folder and not by the name
  // being written.
  StagedFile staged(dir_.file("other.bmp"), PlaceMode::Replace);
  ASSERT_TRUE(staged.valid());
  ASSERT_TRUE(staged.Commit());

  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(dir_.file(dead)))) << "left by a process that has ended";
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(dir_.file(alive)))) << "this process still runs";
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(dir_.file(unlike)))) << "not a name of the temporaries' form";
}

TEST_F(Win32Staged, AReplacedFileKeepsItsAttributes) {
  const std::string path = dir_.file("kept.gxe");
  WriteAll(path, Bytes(10, 1));
  const std::wstring wide = std::filesystem::u8path(path).wstring();
  // A newly made file is not hidden unless asked for, so finding the hidden bit after the commit
  // shows that it was carried over from the old file.
  ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  StagedFile staged(path, PlaceMode::Replace);
  ASSERT_TRUE(staged.valid());
  ASSERT_EQ(platform::Write(staged.handle(), "new", 3), 3);
  ASSERT_TRUE(staged.Commit());
  EXPECT_EQ(ReadAll(path), (Bytes{'n', 'e', 'w'}));
  EXPECT_NE(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
