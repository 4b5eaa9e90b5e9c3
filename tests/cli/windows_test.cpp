// varnick-cli on Windows: files another program holds, names outside ASCII
// and beyond MAX_PATH, and devices and folders where a file should be.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gxe/fileops.h"
#include "gxe/header.h"
#include "icon/bitmap_file.h"
#include "run_cli.h"
#include "win32_test_support.h"

namespace cli_test {
namespace {

// Whether some program holds the file without sharing right now.
bool HeldNow(const std::string& path) {
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ::CloseHandle(h);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// A second varnick-cli caught holding a file: it copies source to target,
// and is stopped (its thread suspended) at a moment when it holds source.
// A large source gives it time to be caught; should it finish first, a
// larger one is tried.
class CliHolding {
 public:
  CliHolding(const std::string& source, const std::string& target) {
    std::size_t tail = std::size_t{16} << 20;
    for (int attempt = 0; attempt < 4 && !held_; ++attempt, tail *= 2) {
      original_ = MakeGxe({.iconSize = 2048, .framesPresent = 2, .tailLength = tail, .seed = 31});
      WriteAll(source, original_);
      ::DeleteFileW(Wide(target).c_str());
      Start({"copy", source, target});
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      // The file is only looked at while the program is stopped: a look is
      // an open of its own, and one made while the program opens the file
      // would refuse the program its exclusive open.
      while (!held_ && std::chrono::steady_clock::now() < deadline &&
             ::WaitForSingleObject(process_.hProcess, 1) == WAIT_TIMEOUT) {
        ::SuspendThread(process_.hThread);
        if (HeldNow(source)) {
          held_ = true;
        } else {
          ::ResumeThread(process_.hThread);
        }
      }
      if (!held_) Finish();
    }
  }
  ~CliHolding() {
    if (held_) Finish();
  }
  CliHolding(const CliHolding&) = delete;
  CliHolding& operator=(const CliHolding&) = delete;

  bool held() const { return held_; }
  const Bytes& original() const { return original_; }

  // Lets it go on; gives its exit status.
  int Finish() {
    ::ResumeThread(process_.hThread);
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
    process_ = {};
    held_ = false;
    return static_cast<int>(code);
  }

 private:
  void Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{VARNICK_CLI_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::wstring line = CommandLine(all);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(Wide(VARNICK_CLI_PATH).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process_)) {
      throw std::runtime_error("cannot start varnick-cli");
    }
  }

  PROCESS_INFORMATION process_{};
  bool held_ = false;
  Bytes original_;
};

enum class Holder { HelperProgram, SecondCli };

struct HeldCase {
  const char* name;
  // The command, with {held} for the held file and {dir} for the folder.
  std::vector<std::string> arguments;
  std::string reason;  // what follows "varnick-cli: <held>: "
};

std::vector<std::string> Expand(const std::vector<std::string>& arguments, const std::string& held,
                                const TempDir& dir) {
  std::vector<std::string> out;
  for (std::string argument : arguments) {
    if (argument == "{held}") argument = held;
    if (argument.rfind("{dir}", 0) == 0) argument = dir / argument.substr(5);
    out.push_back(argument);
  }
  return out;
}

const HeldCase kHeldCases[] = {
    {"Info", {"info", "{held}"}, "cannot be opened: another program holds it open"},
    {"InfoJson", {"info", "--json", "{held}"}, "cannot be opened: another program holds it open"},
    {"Set", {"set", "{held}", "--title", "New"}, "cannot be opened: another program holds it open"},
    {"CopyFrom", {"copy", "{held}", "{dir}out.gxe"}, "cannot be opened: another program holds it open"},
    {"CopyOnto", {"copy", "{dir}other.gxe", "{held}", "--force"},
     "cannot be replaced: another program holds it open"},
    {"Icon", {"icon", "{held}", "--frame", "0", "--output", "{dir}out.bmp"},
     "cannot be opened: another program holds it open"},
};

// One hold, and every command tried against it in turn.
class HeldFile : public testing::TestWithParam<Holder> {};

TEST_P(HeldFile, IsRefusedWithItsReasonAndNothingChanges) {
  TempDir dir;
  const std::string held = dir / "held.gxe";
  WriteAll(dir / "other.gxe", MakeGxe({.seed = 5}));

  std::optional<testing_support::HeldElsewhere> helper;
  std::optional<CliHolding> cli;
  Bytes original;
  if (GetParam() == Holder::HelperProgram) {
    original = MakeGxe({.iconSize = 2048, .framesPresent = 2, .seed = 9});
    WriteAll(held, original);
    helper.emplace(held);
    ASSERT_TRUE(helper->held()) << helper->answer();
  } else {
    cli.emplace(held, dir / "copy-in-progress.gxe");
    ASSERT_TRUE(cli->held()) << "the second varnick-cli was never caught holding the file";
    original = cli->original();
  }

  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.name);
    const auto run = RunCli(Expand(c.arguments, held, dir));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "varnick-cli: " + held + ": " + c.reason + "\n");
    // info lists the refusal with the other files; the others write nothing.
    if (c.arguments.front() == "info") {
      EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
  }

  if (cli) {
    EXPECT_EQ(cli->Finish(), 0) << "the holder's own copy completes";
  }
  helper.reset();
  EXPECT_EQ(ReadAll(held), original);
  EXPECT_EQ(ReadAll(dir / "other.gxe"), MakeGxe({.seed = 5}));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.gxe"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
  if (cli) {
    EXPECT_EQ(ReadAll(dir / "copy-in-progress.gxe"), original) << "the copy the holder made";
  }
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldFile, testing::Values(Holder::HelperProgram, Holder::SecondCli),
                         [](const auto& info) {
                           return std::string(info.param == Holder::HelperProgram ? "HelperProgram" : "SecondCli");
                         });

// A name outside ASCII (in four scripts, one beyond the basic plane) and
// one whose full path is longer than MAX_PATH, through every command.
struct NameCase {
  const char* name;
  bool longPath;
};

class Names : public testing::TestWithParam<NameCase> {};

std::string MakeLongFolder(const TempDir& dir) {
  std::string folder = dir.path().string();
  for (const char letter : {'p', 'q', 'r'}) {
    folder += "\\" + std::string(90, letter) + "\xC3\xA9";
    std::filesystem::create_directory(std::filesystem::path(Wide(folder)));
  }
  return folder;
}

TEST_P(Names, RoundTripThroughEveryCommand) {
  TempDir dir;
  const std::string stem = "Gr\xC3\xBC\xC3\x9F" "e-\xE2\x82\xAC-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x8E\xAE";
  const std::string folder = GetParam().longPath ? MakeLongFolder(dir) : dir.path().string();
  const std::string file = folder + "\\" + stem + ".gxe";
  const std::string copy = folder + "\\" + stem + " copy.gxe";
  const std::string bitmap = folder + "\\" + stem + ".bmp";
  if (GetParam().longPath) {
    ASSERT_GT(Wide(bitmap).size(), 300u);
  }
  const Bytes original = MakeGxe({.iconSize = 2048, .framesPresent = 2, .seed = 17});
  WriteAll(file, original);

  const auto info = RunCli({"info", file});
  EXPECT_EQ(info.exitStatus, 0) << info.err;
  EXPECT_EQ(info.out.rfind(file + "\n", 0), 0u) << info.out;
  EXPECT_NE(info.out.find("title:      A Title\n"), std::string::npos) << info.out;

  // The text, too, arrives as UTF-16 and is stored in the code page.
  const auto set = RunCli({"set", file, "--title", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"});
  EXPECT_EQ(set.exitStatus, 0) << set.err;
  const Bytes afterSet = WithTexts(original, std::nullopt, std::string("Gr\xFC\xDF" "e \x80"), std::nullopt);
  EXPECT_EQ(ReadAll(file), afterSet);

  const auto copied = RunCli({"copy", file, copy, "--id", "\xC3\x84"});
  EXPECT_EQ(copied.exitStatus, 0) << copied.err;
  EXPECT_EQ(ReadAll(copy), WithTexts(afterSet, std::string("\xC4"), std::nullopt, std::nullopt));

  const auto icon = RunCli({"icon", file, "--frame", "1", "--output", bitmap});
  EXPECT_EQ(icon.exitStatus, 0) << icon.err;
  gxe::GxeHeader image{};
  ASSERT_EQ(gxe::LoadFile(file, image), gxe::LoadResult::Loaded);
  ASSERT_EQ(gxe::ReadIconFrame(file, 1, image), gxe::FrameReadResult::Read);
  const icon::BitmapFile expected = icon::BitmapFileForFrame(image.Game_Icon);
  EXPECT_EQ(ReadAll(bitmap), Bytes(expected.begin(), expected.end()));

  const auto again = RunCli({"copy", file, copy});
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_EQ(again.err, "varnick-cli: " + copy + ": already exists; give --force to replace it\n");
}

INSTANTIATE_TEST_SUITE_P(Windows, Names, testing::Values(NameCase{"OutsideAscii", false}, NameCase{"LongPath", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A device or a folder where a file is wanted: refused at once, by its kind.
struct NotAFileCase {
  const char* name;
  std::vector<std::string> arguments;  // {dir} as above
  std::string path;                    // the path the message names
  std::string reason;
};

class NotAFile : public testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFile, IsRefusedAndNothingChanges) {
  const NotAFileCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  WriteAll(dir / "good.gxe", MakeGxe({.seed = 3}));
  const auto before = Snapshot(dir.path());
  const auto run = RunCli(Expand(c.arguments, "", dir));
  EXPECT_EQ(run.exitStatus, 1);
  const std::string path = c.path.rfind("{dir}", 0) == 0 ? dir / c.path.substr(5) : c.path;
  EXPECT_EQ(run.err, "varnick-cli: " + path + ": " + c.reason + "\n");
  EXPECT_EQ(Snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, NotAFile,
    testing::Values(
        NotAFileCase{"InfoNul", {"info", "NUL"}, "NUL", "is not a regular file"},
        NotAFileCase{"InfoCon", {"info", "CON"}, "CON", "is not a regular file"},
        NotAFileCase{"InfoNulInAFolder", {"info", "{dir}nul"}, "{dir}nul", "is not a regular file"},
        NotAFileCase{"InfoFolder", {"info", "{dir}folder"}, "{dir}folder", "is a folder, not a file"},
        NotAFileCase{"SetNul", {"set", "NUL", "--title", "x"}, "NUL", "is not a regular file"},
        NotAFileCase{"SetFolder", {"set", "{dir}folder", "--title", "x"}, "{dir}folder", "is a folder, not a file"},
        NotAFileCase{"CopyFromNul", {"copy", "NUL", "{dir}out.gxe"}, "NUL", "is not a regular file"},
        NotAFileCase{"CopyOntoNul", {"copy", "{dir}good.gxe", "NUL", "--force"}, "NUL",
                     "cannot be created: is not a regular file"},
        NotAFileCase{"CopyOntoFolder", {"copy", "{dir}good.gxe", "{dir}folder", "--force"}, "{dir}folder",
                     "cannot be created: is a folder"},
        NotAFileCase{"IconOntoCon", {"icon", "{dir}good.gxe", "--frame", "0", "--output", "CON", "--force"}, "CON",
                     "cannot be created: is not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
