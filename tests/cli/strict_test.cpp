// Strict input, recoverable listings, synced successes and no lost update.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/copy.h"
#include "cli/set.h"
#include "cli/export_icon.h"
#include "picture_bytes.h"
#include "run_cli.h"
#include "gxe/fileops.h"
#include "icon/bitmap_file.h"
#include "platform/files.h"
#include "platform/paths.h"

#ifndef _WIN32
// POSIX leaves this declaration to the program. It has to stand outside the namespaces below, or
// it would name a different variable from the C library's.
extern char** environ;
#endif

namespace cli_test {
namespace {

namespace fs = std::filesystem;

// ---- Frame numbers ----------------------------------------------------------

struct FrameNumberCase {
  const char* name;
  std::string text;
  std::optional<std::uint32_t> value;  // std::nullopt: a usage error
};

class FrameNumber : public testing::TestWithParam<FrameNumberCase> {};

// Each text is tried twice, on the parser directly and then through the program, so a command line
// that read the number by another route would be noticed.
TEST_P(FrameNumber, IsDecimalDigitsOnly) {
  const FrameNumberCase& c = GetParam();
  EXPECT_EQ(cli::ParseFrameNumber(c.text), c.value);

  // The same through the program: a number exports that frame, anything
  // else is a usage error that touches nothing.
  TempDir dir;
  // Twelve frames make 0 to 11 valid, which covers the largest value among the cases. "010" read
  // as octal would be frame 8, which also exists, so the exit status alone would not reveal it;
  // the value and the exported bytes are what is compared.
  WriteAll(dir / "a.gxe", MakeGxe({.iconSize = 12 * 1024, .framesPresent = 12, .seed = 91}));
  const RunResult run = RunCli({"icon", dir / "a.gxe", "--frame", c.text, "--output", dir / "out.bmp"});
  if (!c.value) {
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_NE(run.err.find("--frame"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "out.bmp"));
    return;
  }
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  gxe::GxeHeader image{};
  // The expected bitmap is built from the same frame read directly from the file, so the
  // comparison covers which frame was chosen as well as how it was written.
  ASSERT_EQ(gxe::ReadIconFrame(dir / "a.gxe", *c.value, image), gxe::FrameReadResult::Read);
  const auto expected = icon::BitmapFileForFrame(image.Game_Icon);
  EXPECT_EQ(ReadAll(dir / "out.bmp"), Bytes(expected.begin(), expected.end()));
}

// The last case is 2 to the power 32, one more than 32 bits can hold. Cut to 32 bits it would
// become 0, a frame that exists, so it has to be refused and not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameNumber,
    testing::Values(FrameNumberCase{"Zero", "0", 0}, FrameNumberCase{"Ten", "10", 10},
                    FrameNumberCase{"LeadingZeroIsStillDecimal", "010", 10},
                    FrameNumberCase{"ManyLeadingZeros", "0000000000011", 11},
                    FrameNumberCase{"HexadecimalPrefix", "0x10", std::nullopt},
                    FrameNumberCase{"Empty", "", std::nullopt}, FrameNumberCase{"Plus", "+1", std::nullopt},
                    FrameNumberCase{"Minus", "-1", std::nullopt}, FrameNumberCase{"Space", " 1", std::nullopt},
                    FrameNumberCase{"TrailingText", "1abc", std::nullopt},
                    FrameNumberCase{"Exponent", "1e1", std::nullopt},
                    FrameNumberCase{"Binary", "0b1", std::nullopt},
                    FrameNumberCase{"BeyondThirtyTwoBits", "4294967296", std::nullopt}),
    [](const testing::TestParamInfo<FrameNumberCase>& info) { return std::string(info.param.name); });

// Every other number option follows the same rule as --frame, in the same
// parser: what a script passes is read as decimal or refused.
struct NumberOptionCase {
  const char* name;
  std::string option;
  std::string text;
  std::optional<std::uint32_t> value;  // std::nullopt: a usage error
};

class NumberOption : public testing::TestWithParam<NumberOptionCase> {};

TEST_P(NumberOption, IsReadAsDecimalOrRefused) {
  const NumberOptionCase& c = GetParam();
  TempDir dir;
  WriteAll(dir / "a.gxe", MakeGxe({.iconSize = 1024, .framesPresent = 1, .seed = 7}));
  RunResult run;
  if (c.option == "--size") {
    run = RunCli({"thumbnail", dir / "a.gxe", dir / "t.png", "--size", c.text});
  } else {
    // A wholly transparent picture: every pixel takes the --transparent index.
    Bytes rows;
    // PNG rows each begin with a filter byte, here 0 for no filter, followed by 32 pixels of four
    // zero bytes. That is 129 bytes a row and 4128 in all, matching the bit depth 8 and colour
    // type 6 (RGBA) given to PngFile.
    for (int y = 0; y < 32; ++y) {
      rows.push_back(0);
      rows.insert(rows.end(), 32 * 4, 0);
    }
    WriteAll(dir / "clear.png", testing_support::PngFile(32, 32, 8, 6, rows));
    run = RunCli({"icon", dir / "a.gxe", "--import", dir / "clear.png", "--transparent", c.text});
  }
  if (!c.value) {
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    // The refused text is expected back in quotes, which keeps a stray space visible, as in "64 ".
    // Numbers out of range, such as 0 or 4097 for the size and 256 for the index, get this same
    // message.
    EXPECT_NE(run.err.find(c.option + ": \"" + c.text + "\" is not a number"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "t.png"));
    return;
  }
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  if (c.option == "--size") {
    const Bytes png = ReadAll(dir / "t.png");
    // The signature takes 8 bytes and the IHDR chunk's length and type another 8, so the width is
    // at bytes 16 to 19 and the height ends at byte 23. Both are big-endian, which makes byte 19
    // the lowest byte of the width.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png[19], *c.value) << "the width in the PNG header";  // below 256 in every case here
  } else {
    const Bytes file = ReadAll(dir / "a.gxe");
    // The imported frame is read at offset 132 of the file, one byte for each of its 32 x 32
    // pixels. With "010" all 1024 bytes have to be 10, where an octal reading would leave 8.
    EXPECT_EQ(Bytes(file.begin() + 132, file.begin() + 132 + 1024), Bytes(1024, static_cast<std::uint8_t>(*c.value)));
  }
}

// The bounds are tested at their edges: 0 and 4097 are refused as sizes, while 255 is accepted as
// an index and 256 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberOption,
    testing::Values(NumberOptionCase{"SizeLeadingZeroIsDecimal", "--size", "010", 10},
                    NumberOptionCase{"SizeHexadecimal", "--size", "0x80", std::nullopt},
                    NumberOptionCase{"SizeLeadingSpace", "--size", " 64", std::nullopt},
                    NumberOptionCase{"SizeTrailingSpace", "--size", "64 ", std::nullopt},
                    NumberOptionCase{"SizeZero", "--size", "0", std::nullopt},
                    NumberOptionCase{"SizeBeyondTheMost", "--size", "4097", std::nullopt},
                    NumberOptionCase{"SizePlain", "--size", "64", 64},
                    NumberOptionCase{"TransparentLeadingZeroIsDecimal", "--transparent", "010", 10},
                    NumberOptionCase{"TransparentHexadecimal", "--transparent", "0x10", std::nullopt},
                    NumberOptionCase{"TransparentPlus", "--transparent", "+5", std::nullopt},
                    NumberOptionCase{"TransparentBeyond255", "--transparent", "256", std::nullopt},
                    NumberOptionCase{"TransparentPlain", "--transparent", "255", 255}),
    [](const testing::TestParamInfo<NumberOptionCase>& info) { return std::string(info.param.name); });

// ---- Paths in listings ----------------------------------------------------------

// Reads a path of the plain listing back: \xNN is that byte, \\ a backslash.
std::string UnescapePath(const std::string& shown) {
  std::string out;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    if (shown[k] == '\\' && k + 1 < shown.size() && shown[k + 1] == '\\') {
      out += '\\';
      // The second backslash must be skipped too. In a listed \\x0a it would otherwise start an
      // escape of its own and turn the text x0a into a line feed.
      ++k;
    } else if (shown[k] == '\\' && k + 3 < shown.size() && shown[k + 1] == 'x') {
      out += static_cast<char>(std::stoi(shown.substr(k + 2, 2), nullptr, 16));
      k += 3;
    } else {
      out += shown[k];
    }
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  // Two digits make one byte, so "E9" gives the single byte 0xE9. A last digit without a partner
  // is dropped.
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2) out += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  return out;
}

struct PathCase {
  const char* name;
  std::string fileName;
  // Whether the name is valid UTF-8, which decides the JSON form expected: the path alone, or its
  // bytes in hex beside it.
  bool utf8;
};

class ListedPath : public testing::TestWithParam<PathCase> {};

TEST_P(ListedPath, CanBeReadBackExactly) {
  const PathCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / c.fileName;
  WriteAll(path, MakeGxe({.seed = 92}));
  WriteAll(dir / "plain.gxe", MakeGxe({.seed = 93}));

  // Text: one line per path, whatever it holds, which reads back exactly.
  const RunResult text = RunCli({"info", path, dir / "plain.gxe"});
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  std::vector<std::string> pathLines;
  std::istringstream lines(text.out);
  // Lines that begin with a space are a file's details, so what is left is the path lines. A line
  // feed printed raw would split "two\nlines.gxe" into two of them, and the count below would be 3
  // instead of 2.
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != ' ') pathLines.push_back(line);
  }
  ASSERT_EQ(pathLines.size(), 2u) << text.out;
  EXPECT_EQ(UnescapePath(pathLines[0]), path);
  EXPECT_EQ(UnescapePath(pathLines[1]), dir / "plain.gxe");
  for (const std::string& line : pathLines) {
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) {
      // The cast matters where char is signed: a byte such as 0xE9 would be negative there and
      // count as below 0x20.
      return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
    })) << "no control character in a listed path";
  }

  // JSON: the path itself where it is UTF-8, else its bytes in hex beside a
  // lossy text.
  const RunResult json = RunCli({"info", "--json", path});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  // at() throws when a key or the first entry is missing, so a listing of another shape fails
  // here.
  const auto entry = nlohmann::json::parse(json.out).at("files").at(0);
  if (c.utf8) {
    EXPECT_EQ(entry.at("path").get<std::string>(), path);
    EXPECT_FALSE(entry.contains("path_bytes"));
  } else {
    EXPECT_EQ(FromHex(entry.at("path_bytes").get<std::string>()), path);
    EXPECT_NE(entry.at("path").get<std::string>().find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD in the text";
  }
  EXPECT_TRUE(entry.at("ok").get<bool>());
}

#ifdef _WIN32
// Windows names hold no control character, no backslash but as a separator,
// and are always Unicode.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListedPath,
    testing::Values(PathCase{"Plain", "game.gxe", true}, PathCase{"Delete", "del\x7F.gxe", true},
                    PathCase{"Utf8", "caf\xC3\xA9.gxe", true}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });
#else
// Two cases hold backslashes in the name itself. One spells out \x0a as plain text, which must not
// come back as a line feed; the other puts a backslash right before a real line feed, so an
// escaped backslash and an escaped byte stand side by side.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListedPath,
    testing::Values(PathCase{"Plain", "game.gxe", true}, PathCase{"NewLine", "two\nlines.gxe", true},
                    PathCase{"CarriageReturnAndTab", "a\r\tb.gxe", true},
                    PathCase{"EscapeSequence", "\x1B[31mred.gxe", true}, PathCase{"Delete", "del\x7F.gxe", true},
                    PathCase{"Backslash", "back\\x0a\\slash.gxe", true},
                    PathCase{"BackslashBeforeAControl", "tail\\\n.gxe", true},
                    PathCase{"Utf8", "caf\xC3\xA9.gxe", true},
                    PathCase{"NotUtf8", "latin\xE9\xFF.gxe", false},
                    PathCase{"NotUtf8WithNewLine", "\xC3\n\xA9.gxe", false}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });
#endif

// ---- Every success is synced ------------------------------------------------

// Records the file of every sync the file routines make in this process.
class SyncRecorder {
 public:
  // The observer holds a pointer to this object, so the destructor has to take it out before the
  // object is gone. It is one setting for the whole process, so two recorders must not be alive at
  // once. Returning true lets the command go on as after a good sync.
  SyncRecorder() {
    platform::SetSyncObserver([this](platform::FileHandle h) {
      // Files are remembered by identity and not by name, so one that is synced under a temporary
      // name and then renamed into place still counts.
      if (const auto id = platform::IdOf(h)) ids_.push_back(*id);
      return true;
    });
  }
  ~SyncRecorder() { platform::SetSyncObserver({}); }
  // The path is looked up at the time of the question: what is there now must be a file that was
  // synced. A path with nothing at it gives false.
  bool Synced(const std::string& path) const {
    const auto id = platform::IdAt(path);
    return id && std::find(ids_.begin(), ids_.end(), *id) != ids_.end();
  }

 private:
  std::vector<platform::FileId> ids_;
};

TEST(EverySuccess, HasSyncedWhatItWrote) {
  TempDir dir;
  // Two frames, so that the "--all" step has exactly frame-000 and frame-001 to write.
  WriteAll(dir / "a.gxe", MakeGxe({.iconSize = 2 * 1024, .framesPresent = 2, .seed = 94}));
  WriteAll(dir / "old.gxe", MakeGxe({.seed = 95}));
  WriteAll(dir / "old.bmp", AsBytes("old"));
  std::ostringstream err;
  const gxe::HeaderTexts title{std::nullopt, "Synced", std::nullopt};
  struct Step {
    const char* name;
    std::function<cli::ExitStatus()> run;
    std::vector<std::string> synced;  // files, and the folders that got a new name
  };
  // The steps share one folder and run in this order. Those without force need an output name not
  // used before, and those with force overwrite old.gxe and old.bmp made above.
  const std::vector<Step> steps = {
      {"set", [&] { return cli::RunSet(dir / "a.gxe", title, err); }, {dir / "a.gxe"}},
      {"copy", [&] { return cli::RunCopy(dir / "a.gxe", dir / "b.gxe", title, false, err); }, {dir / "b.gxe", dir.path().string()}},
      {"copy --force", [&] { return cli::RunCopy(dir / "a.gxe", dir / "old.gxe", title, true, err); },
       {dir / "old.gxe", dir.path().string()}},
      {"icon --frame", [&] { return cli::RunIcon(dir / "a.gxe", 1, dir / "f.bmp", false, err); }, {dir / "f.bmp", dir.path().string()}},
      {"icon --frame --force", [&] { return cli::RunIcon(dir / "a.gxe", 0, dir / "old.bmp", true, err); },
       {dir / "old.bmp", dir.path().string()}},
      {"icon --all",
       [&] { return cli::RunIcon(dir / "a.gxe", std::nullopt, dir / "icons", false, err); },
       {dir / "icons/frame-000.bmp", dir / "icons/frame-001.bmp", dir / "icons"}},
  };
  for (const Step& step : steps) {
    // A new recorder for each step, so that a sync made by an earlier command cannot vouch for a
    // later one.
    SyncRecorder recorder;
    ASSERT_EQ(step.run(), cli::kSuccess) << step.name << ": " << err.str();
    for (const std::string& path : step.synced) {
      // Where the platform does not sync folders only the files are asked for; a folder's identity
      // would never have been recorded.
      if (!kFoldersAreSynced && fs::is_directory(platform::FsPath(path))) continue;
      EXPECT_TRUE(recorder.Synced(path)) << step.name << " synced " << path;
    }
  }
}

// A failing sync is a failure of the command, never a success.
TEST(EverySuccess, IsNotClaimedWhenTheSyncFails) {
  TempDir dir;
  WriteAll(dir / "a.gxe", MakeGxe({.seed = 96}));
  const Bytes before = ReadAll(dir / "a.gxe");
  std::ostringstream err;
  // Answering false makes each sync count as failed without needing a faulty disk.
  platform::SetSyncObserver([](platform::FileHandle) { return false; });
  EXPECT_EQ(cli::RunCopy(dir / "a.gxe", dir / "b.gxe", {}, false, err), cli::kFileFailed);
  EXPECT_EQ(cli::RunIcon(dir / "a.gxe", 0, dir / "f.bmp", false, err), cli::kFileFailed);
  EXPECT_EQ(cli::RunSet(dir / "a.gxe", {"X", std::nullopt, std::nullopt}, err), cli::kFileFailed);
  // Reached even after a failed check because EXPECT does not leave the test. With ASSERT above,
  // the failing observer could stay in place for the tests that follow.
  platform::SetSyncObserver({});
  // The copy and the picture were new names, so after the failure nothing may be left under them.
  EXPECT_FALSE(fs::exists(dir / "b.gxe"));
  EXPECT_FALSE(fs::exists(dir / "f.bmp"));
}

// ---- No lost update ---------------------------------------------------------

// Runs two varnick-cli commands at the same time and gives their exit
// statuses.
#ifdef _WIN32
std::pair<int, int> RunTogether(const std::vector<std::string>& first, const std::vector<std::string>& second) {
  int a = -1;
  int b = -1;
  {
    // Joined however the second run ends, so that a failure to start it is
    // reported as such rather than ending the test program.
    std::jthread other([&] { a = RunCli(first).exitStatus; });
    b = RunCli(second).exitStatus;
  }
  // The inner block has ended by now, and with it the jthread has joined, so the other thread's
  // write to a is complete before it is read.
  return {a, b};
}

// Each run starts a process under Wine, which costs far more than on Linux.
constexpr int kPairs = 100;
#else
// Starts the program without waiting for it, so that two can overlap. The result is the process to
// hand to WaitExit, or -1 when it could not be started.
pid_t StartCli(const std::vector<std::string>& arguments) {
  std::vector<std::string> strings{VARNICK_CLI_PATH};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into strings, which must not change or go out of scope before the spawn.
  // The list starts with the program's name and has to end with a null pointer.
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 are standard output and standard error; a refused run is expected here and
  // its message would only fill the test's log.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, VARNICK_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number directly, with 0 for success, and does not report through
  // errno.
  return spawned == 0 ? pid : -1;
}

int WaitExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal arriving during the wait interrupts it without the child having ended, so the wait
    // is repeated; any other error gives up.
    if (errno != EINTR) return -1;
  }
  // An end by signal becomes -1, which the caller's check for 0 or 1 rejects, so a crash cannot
  // pass as a refusal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::pair<int, int> RunTogether(const std::vector<std::string>& first, const std::vector<std::string>& second) {
  const pid_t a = StartCli(first);
  const pid_t b = StartCli(second);
  if (a <= 0 || b <= 0) throw std::runtime_error("cannot start varnick-cli");
  // Both are already running, so waiting for the first does not hold up the second. If the second
  // ends earlier, its status is kept until it is waited for.
  const int exitA = WaitExit(a);
  return {exitA, WaitExit(b)};
}

// Whether two runs really overlap is left to chance, so many pairs are needed to meet the narrow
// moments.
constexpr int kPairs = 500;
#endif

// Two set runs at once on one file, one naming the ID and one the title:
// whatever run exits 0 has its change in the file afterwards, so when both
// do, both changes are kept. A run may instead be refused because the other
// holds the file (exit 1), never report success and lose its change.
TEST(SetRunsAtOnce, KeepEveryChangeThatReportedSuccess) {
  TempDir dir;
  const std::string file = dir / "a.gxe";
  WriteAll(file, MakeGxe({.id = "ID000", .title = "T000", .seed = 97}));
  int bothSucceeded = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    // Every pair writes new values, for example "I7" and "Title 7", so a text left over from an
    // earlier pair cannot pass for this one's change.
    const std::string id = "I" + std::to_string(pair);
    const std::string title = "Title " + std::to_string(pair);
    // The two runs name different fields of the same header. If both read it before either wrote,
    // the later write would put back the other's old text, and one of the checks below would find
    // it.
    const auto [exitA, exitB] = RunTogether({"set", file, "--id", id}, {"set", file, "--title", title});
    ASSERT_TRUE(exitA == 0 || exitA == 1) << "pair " << pair << ": " << exitA;
    ASSERT_TRUE(exitB == 0 || exitB == 1) << "pair " << pair << ": " << exitB;
    gxe::GxeHeader image{};
    ASSERT_EQ(gxe::LoadFile(file, image), gxe::LoadResult::Loaded);
    if (exitA == 0) {
      ASSERT_EQ(gxe::FieldText(image.Game_ID), id) << "pair " << pair << ": the ID change was lost";
    }
    if (exitB == 0) {
      ASSERT_EQ(gxe::FieldText(image.Game_Name), title) << "pair " << pair << ": the title change was lost";
    }
    // Counts the pairs in which neither run was refused. In the others only one change was made,
    // so they say nothing about keeping both.
    bothSucceeded += exitA == 0 && exitB == 0;
  }
  EXPECT_GT(bothSucceeded, 0) << "no pair ran both changes; the test proved nothing";
}

}  // namespace
}  // namespace cli_test
