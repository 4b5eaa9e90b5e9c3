// Every refusal leaves every file as it was and ends with the right status,
// naming the file (or the field) and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run_cli.h"
#include "platform/files.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

struct RefusalCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  // Builds the files in the folder and gives the command's arguments.
  std::function<std::vector<std::string>(const TempDir&)> setup;
  // 1 where a file or path is the reason, 2 where a text given on the command line does not fit
  // its field or code page.
  int exitStatus;
  std::vector<std::string> messageParts;  // each must appear on the error stream
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

// Runs one row of the table: build the files, run the tool, then compare status, messages and
// folder with what the row and the first snapshot say.
TEST_P(Refusal, ChangesNothingAndSaysWhy) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args;
  VARNICK_SET_UP_OR_SKIP(args = c.setup(dir));
  // Taken after the setup, which makes files of its own, and before the tool runs, so any
  // difference later is the tool's doing.
  const auto before = Snapshot(dir.path());

  const RunResult run = RunCli(args);

  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
  // Each part is looked for on its own; their order in the message does not matter.
  for (const std::string& part : c.messageParts) {
    EXPECT_NE(run.err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << run.err;
  }
  // Also catches a target, folder or temporary file left behind in the test's folder by a refused
  // command.
  EXPECT_EQ(Snapshot(dir.path()), before);
}

// A GXE file in the folder, and its path.
std::string Gxe(const TempDir& dir, const std::string& name, GxeFixture fixture = {}) {
  WriteAll(dir / name, MakeGxe(fixture));
  return dir / name;
}

std::string ShortFile(const TempDir& dir, const std::string& name) {
  Bytes bytes = MakeGxe({});
  // One byte less than the 1156 of header and first icon frame, so a limit set one too low would
  // let it through.
  bytes.resize(1155);
  WriteAll(dir / name, bytes);
  return dir / name;
}

// The setups are only stored here and run later, each in its own test's folder. The rows go from
// info and set through copy to icon.
const RefusalCase kCases[] = {
    {"InfoOfAMissingFile", [](const TempDir& d) { return std::vector<std::string>{"info", d / "none.gxe"}; }, 1,
     {"none.gxe: no such file"}},
    {"SetOfAMissingFile", [](const TempDir& d) { return std::vector<std::string>{"set", d / "none.gxe", "--id", "X"}; },
     1, {"none.gxe: no such file"}},
    {"SetOfAFolder", [](const TempDir& d) {
       fs::create_directory(d / "folder.gxe");
       return std::vector<std::string>{"set", d / "folder.gxe", "--id", "X"};
     }, 1, {"folder.gxe: is a folder"}},
    {"SetOfAShortFile", [](const TempDir& d) { return std::vector<std::string>{"set", ShortFile(d, "s.gxe"), "--id", "X"}; },
     1, {"s.gxe: is 1155 bytes long"}},
    {"SetOfAWrongTag", [](const TempDir& d) {
       // Stored low byte first as 6c 00 00 01: only the last byte is wrong, so a check of the
       // first byte alone would accept it.
       return std::vector<std::string>{"set", Gxe(d, "t.gxe", {.tag = 0x0100006Cu}), "--title", "X"};
     }, 1, {"t.gxe: is not a GXE file: its tag is 6c 00 00 01, not 6c 00 00 00"}},
    {"CopyOfAShortSource", [](const TempDir& d) {
       return std::vector<std::string>{"copy", ShortFile(d, "s.gxe"), d / "copy.gxe"};
     }, 1, {"s.gxe: is 1155 bytes long"}},
    {"CopyOfAWrongTag", [](const TempDir& d) {
       // Here --force is given and the source is still refused: it allows replacing a target, not
       // copying a file with the wrong tag.
       return std::vector<std::string>{"copy", Gxe(d, "t.gxe", {.tag = 0}), d / "copy.gxe", "--force"};
     }, 1, {"t.gxe: is not a GXE file"}},
    {"CopyOfAMissingSource", [](const TempDir& d) {
       return std::vector<std::string>{"copy", d / "none.gxe", d / "copy.gxe"};
     }, 1, {"none.gxe: no such file"}},
    {"TitleTooLong", [](const TempDir& d) {
       return std::vector<std::string>{"set", Gxe(d, "a.gxe"), "--title", std::string(70, 'x')};
     }, 2, {"title is 70 bytes, the field holds 64"}},
    {"IdTooLongInTheCodePage", [](const TempDir& d) {
       // Nine letters of two UTF-8 bytes each are 18 bytes as typed but 9 in the code page. The
       // message must say 9, so the length is measured after encoding.
       return std::vector<std::string>{"copy", Gxe(d, "a.gxe"), d / "b.gxe", "--id", Repeat("\xC3\xA9", 9)};
     }, 2, {"id is 9 bytes, the field holds 8"}},
    {"UnencodableCharacter", [](const TempDir& d) {
       // E4 B8 AD is the UTF-8 form of U+4E2D, which the message must give as a code point.
       return std::vector<std::string>{"set", Gxe(d, "a.gxe"), "--id", "\xE4\xB8\xAD"};
     }, 2, {"id contains a character the code page cannot hold: U+4E2D"}},
    {"OneBadTextRefusesTheOthers", [](const TempDir& d) {
       // The id alone would be accepted. As the company is one byte too long, the id must not be
       // written either.
       return std::vector<std::string>{"set", Gxe(d, "a.gxe"), "--id", "OK", "--company", std::string(33, 'c')};
     }, 2, {"company is 33 bytes, the field holds 32"}},
    {"CopyOntoItselfByPath", [](const TempDir& d) {
       const std::string a = Gxe(d, "a.gxe");
       // Neither --force nor a new title makes the source a valid target.
       return std::vector<std::string>{"copy", a, a, "--force", "--title", "Overwritten"};
     }, 1, {"a.gxe: is the source file itself"}},
    {"CopyOntoItselfBySpelling", [](const TempDir& d) {
       Gxe(d, "a.gxe");
       // The same file spelled with "./", which a comparison of the two paths as plain strings
       // would take for another.
       return std::vector<std::string>{"copy", d / "a.gxe", (d.path() / "./a.gxe").string(), "--force"};
     }, 1, {"is the source file itself"}},
    {"CopyOntoItselfWithoutForce", [](const TempDir& d) {
       const std::string a = Gxe(d, "a.gxe");
       // Without --force the target also already exists, but the message must give the reason that
       // --force could not cure.
       return std::vector<std::string>{"copy", a, a};
     }, 1, {"a.gxe: is the source file itself"}},
    {"CopyOntoASymlinkToItself", [](const TempDir& d) {
       const std::string a = Gxe(d, "a.gxe");
       // The link's target is relative to the link's own folder, so it leads to a.gxe beside it.
       // The message names the link, as typed.
       fs::create_symlink("a.gxe", d / "link.gxe");
       return std::vector<std::string>{"copy", a, d / "link.gxe", "--force", "--id", "NEW"};
     }, 1, {"link.gxe: is the source file itself"}},
    {"CopyOntoAHardLinkToItself", [](const TempDir& d) {
       const std::string a = Gxe(d, "a.gxe");
       // A hard link is a second name of equal standing, with nothing to follow, so only the
       // identity of the file itself tells that both are one.
       fs::create_hard_link(a, d / "hard.gxe");
       return std::vector<std::string>{"copy", a, d / "hard.gxe", "--force", "--id", "NEW"};
     }, 1, {"hard.gxe: is the source file itself"}},
    {"CopyFromASymlinkOntoItsFile", [](const TempDir& d) {
       const std::string a = Gxe(d, "a.gxe");
       // The reverse of the link case above: here the source is the link and the target the real
       // file.
       fs::create_symlink("a.gxe", d / "link.gxe");
       return std::vector<std::string>{"copy", d / "link.gxe", a, "--force"};
     }, 1, {"a.gxe: is the source file itself"}},
    {"CopyOntoAnExistingTargetWithoutForce", [](const TempDir& d) {
       const std::string a = Gxe(d, "a.gxe", {.seed = 1});
       const std::string b = Gxe(d, "b.gxe", {.seed = 2});
       // The message must both give the reason and name the option that allows the replacement,
       // hence two parts.
       return std::vector<std::string>{"copy", a, b, "--title", "New"};
     }, 1, {"b.gxe: already exists", "--force"}},
    {"CopyOntoADanglingLinkWithoutForce", [](const TempDir& d) {
       // The name is taken although a check that follows links finds nothing there. The tool must
       // neither write through the link nor create nowhere.gxe.
       fs::create_symlink("nowhere.gxe", d / "dangling.gxe");
       return std::vector<std::string>{"copy", Gxe(d, "a.gxe"), d / "dangling.gxe"};
     }, 1, {"dangling.gxe: is a broken symbolic link; nothing was written"}},
    {"CopyIntoAMissingFolder", [](const TempDir& d) {
       // Several levels are missing, and the snapshot shows that none of them is created.
       return std::vector<std::string>{"copy", Gxe(d, "a.gxe"), d / "no/such/folder/b.gxe"};
     }, 1, {"b.gxe: cannot be created: its folder does not exist"}},
    {"CopyOntoAFolderWithForce", [](const TempDir& d) {
       fs::create_directory(d / "folder");
       // --force replaces files, not folders.
       return std::vector<std::string>{"copy", Gxe(d, "a.gxe"), d / "folder", "--force"};
     }, 1, {"folder: cannot be created: is a folder"}},
    {"IconFrameNotCounted", [](const TempDir& d) {
       // Five frames are stored but the icon size counts four, 0 to 3. The count decides, so frame
       // 4 is refused though its bytes are there.
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe", {.iconSize = 4 * 1024, .framesPresent = 5}), "--frame",
                                       "4", "--output", d / "f.bmp"};
     }, 1, {"a.gxe: frame 4 does not exist", "4 frames"}},
    {"IconFrameOneWhenNoneCounted", [](const TempDir& d) {
       // 1023 is one byte short of a frame, so the size counts none, and the stored second frame
       // cannot be asked for.
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe", {.iconSize = 1023, .framesPresent = 2}), "--frame", "1",
                                       "--output", d / "f.bmp"};
     }, 1, {"a.gxe: frame 1 does not exist"}},
    {"IconFrameBeyondTheEnd", [](const TempDir& d) {
       // Frame 3 is counted, as 4 * 1024 gives frames 0 to 3, but only two are stored. The message
       // therefore differs from that for a frame that was never counted.
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe", {.iconSize = 4 * 1024, .framesPresent = 2}), "--frame",
                                       "3", "--output", d / "f.bmp"};
     }, 1, {"a.gxe: frame 3 lies beyond the end of the file"}},
    {"IconFramePartlyBeyondTheEnd", [](const TempDir& d) {
       return std::vector<std::string>{"icon",
                                       Gxe(d, "a.gxe", {.iconSize = 3 * 1024, .framesPresent = 2, .tailLength = 1023}),
                                       "--frame", "2", "--output", d / "f.bmp"};
     }, 1, {"a.gxe: frame 2 lies beyond the end of the file"}},
    {"IconAllWithFramesBeyondTheEnd", [](const TempDir& d) {
       // Six frames are counted and 0 to 2 are stored, so 3 is the first one missing. The three
       // good ones are not written either.
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe", {.iconSize = 6 * 1024, .framesPresent = 3}), "--all",
                                       "--output", d / "frames"};
     }, 1, {"a.gxe: the icon size counts 6 frames, but frame 3 and later lie beyond the end"}},
    {"IconOfAWrongTag", [](const TempDir& d) {
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe", {.tag = 109}), "--frame", "0", "--output", d / "f.bmp"};
     }, 1, {"a.gxe: is not a GXE file"}},
    {"IconOntoTheGxeFile", [](const TempDir& d) {
       const std::string a = Gxe(d, "a.gxe");
       return std::vector<std::string>{"icon", a, "--frame", "0", "--output", a};
     }, 1, {"a.gxe: is the GXE file itself"}},
    {"IconOntoALinkToTheGxeFile", [](const TempDir& d) {
       const std::string a = Gxe(d, "a.gxe");
       // The link's .bmp name looks harmless, but writing through it would overwrite the GXE file.
       fs::create_symlink("a.gxe", d / "a.bmp");
       return std::vector<std::string>{"icon", a, "--frame", "0", "--output", d / "a.bmp"};
     }, 1, {"a.bmp: is the GXE file itself"}},
    {"IconIntoAMissingFolder", [](const TempDir& d) {
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe"), "--frame", "0", "--output", d / "none/f.bmp"};
     }, 1, {"f.bmp: cannot be created: its folder does not exist"}},
    {"IconOntoAnExistingFileWithoutForce", [](const TempDir& d) {
       WriteAll(d / "f.bmp", AsBytes("someone's picture"));
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe"), "--frame", "0", "--output", d / "f.bmp"};
     }, 1, {"f.bmp: already exists; give --force to replace it"}},
    {"IconOntoADanglingLinkWithoutForce", [](const TempDir& d) {
       fs::create_symlink("nowhere.bmp", d / "f.bmp");
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe"), "--frame", "0", "--output", d / "f.bmp"};
     }, 1, {"f.bmp: is a broken symbolic link; nothing was written"}},
    {"IconAllIntoAFolderWithFramesWithoutForce", [](const TempDir& d) {
       fs::create_directory(d / "icons");
       // 007 is made before 003, yet the message must name 003, the lowest. Only frames 0 and 1
       // would be written, so the refusal does not depend on a clash of names.
       WriteAll(d / "icons/frame-007.bmp", AsBytes("old"));
       WriteAll(d / "icons/frame-003.bmp", AsBytes("old"));
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe", {.iconSize = 2 * 1024, .framesPresent = 2}), "--all",
                                       "--output", d / "icons"};
     }, 1, {"icons: already holds frame bitmaps (frame-003.bmp and 1 more); give --force to replace them"}},
    {"IconAllIntoAFolderWithOnlyAHigherFrameWithoutForce", [](const TempDir& d) {
       fs::create_directory(d / "icons");
       // A number of four digits must count as a frame bitmap too. With a single file found, the
       // message has no "and ... more".
       WriteAll(d / "icons/frame-1000.bmp", AsBytes("old"));
       return std::vector<std::string>{"icon", Gxe(d, "a.gxe"), "--all", "--output", d / "icons"};
     }, 1, {"icons: already holds frame bitmaps (frame-1000.bmp); give --force"}},
    {"IconAllIntoAFile", [](const TempDir& d) {
       const std::string a = Gxe(d, "a.gxe");
       return std::vector<std::string>{"icon", a, "--all", "--output", a};
     }, 1, {"a.gxe: is not a folder"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Refusal, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A file that another program holds open (here: this test, through the same
// exclusive open the tool uses) can be neither read nor replaced.
struct HeldCase {
  const char* name;
  // The table is built before any test has its folder, so the paths cannot be written out here.
  std::vector<std::string> args;  // "{a}" and "{b}" stand for the two files
  const char* held;               // "a" or "b"
  // Must follow directly after the held file's path and ": ", so blaming the other file fails the
  // test.
  std::string message;
};

class HeldOpen : public testing::TestWithParam<HeldCase> {};

// One of two good files is held for the whole run of the tool; the command must fail because of
// that file and change neither.
TEST_P(HeldOpen, IsRefusedAndLeftAsItWas) {
  const HeldCase& c = GetParam();
  TempDir dir;
  Gxe(dir, "a", {.seed = 91});
  Gxe(dir, "b", {.seed = 92});
  std::vector<std::string> args;
  // Only an argument that is exactly "{a}" or "{b}" is replaced; the others are passed on as they
  // stand.
  for (const std::string& arg : c.args) args.push_back(arg == "{a}" ? dir / "a" : arg == "{b}" ? dir / "b" : arg);
  // Taken while nothing holds either file, since the snapshot has to look at both.
  const auto before = Snapshot(dir.path());

  platform::ScopedFile hold(platform::OpenRead(dir / c.held));
  ASSERT_TRUE(hold.valid());
  const RunResult run = RunCli(args);
  // Let go before the second snapshot, which has to look at the held file again.
  hold.close();

  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_NE(run.err.find(dir / c.held + ": " + c.message), std::string::npos) << run.err;
  EXPECT_EQ(Snapshot(dir.path()), before);
}

// A held source "cannot be opened" and a held target "cannot be replaced". In the Icon row the
// output is an existing file, not a folder, but the hold on the GXE file must be what is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldOpen,
    testing::Values(HeldCase{"Info", {"info", "{a}"}, "a", "cannot be opened: another program holds it open"},
                    HeldCase{"Set", {"set", "{a}", "--id", "X"}, "a", "cannot be opened: another program holds it open"},
                    HeldCase{"CopySource", {"copy", "{a}", "{b}", "--force"}, "a",
                             "cannot be opened: another program holds it open"},
                    HeldCase{"CopyTarget", {"copy", "{a}", "{b}", "--force", "--title", "T"}, "b",
                             "cannot be replaced: another program holds it open"},
                    HeldCase{"Icon", {"icon", "{a}", "--all", "--output", "{b}"}, "a",
                             "cannot be opened: another program holds it open"}),
    [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
