// varnick-cli info: lists each file's header, as text or as JSON that carries
// every field's exact bytes.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "run_cli.h"

namespace cli_test {
namespace {

using nlohmann::json;

// Takes two digits at a time, so "0000006c" gives the bytes 00 00 00 6c. An empty string gives no
// bytes, a lone last digit is dropped, and a pair that does not start as a hex number makes
// std::stoul throw, which fails the test.
Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(k, 2), nullptr, 16)));
  }
  return bytes;
}

// An empty needle is found in any string, so a check with one proves nothing; pass only texts that
// are not empty.
bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// A file to list and what a listing must say of it, worked out by hand.
struct Listed {
  GxeFixture fixture;
  std::string idUtf8, titleUtf8, companyUtf8;
  std::uint32_t frameCount;
  std::uint32_t framesInFile;  // of those the icon size counts, the ones wholly in the file
};

std::vector<Listed> ListedFiles() {
  return {
      {{.id = "ABCDEFGH", .title = "Caf\xE9 Racer", .company = "\x80 Co", .iconSize = 5000, .framesPresent = 4,
        .seed = 31},
       "ABCDEFGH", "Caf\xC3\xA9 Racer", "\xE2\x82\xAC Co", 4, 4},
      {{.id = "", .title = std::string(64, 'T'), .company = std::string(32, '\xFF'), .iconSize = 0, .seed = 32},
       "", std::string(64, 'T'), Repeat("\xC3\xBF", 32), 0, 0},
      {{.id = "X\x81", .title = "\x92Quoted\x92", .company = "", .iconSize = 0x80000000u, .tailLength = 0, .seed = 33},
       "X\xC2\x81", "\xE2\x80\x99Quoted\xE2\x80\x99", "", 2097152, 1},
  };
}

TEST(InfoJson, CarriesEveryFieldsBytesAndTheDecodedTexts) {
  TempDir dir;
  const std::vector<Listed> listed = ListedFiles();
  std::vector<std::string> args{"info", "--json"};
  std::vector<Bytes> files;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    files.push_back(MakeGxe(listed[k].fixture));
    args.push_back(dir / ("f" + std::to_string(k) + ".gxe"));
    WriteAll(args.back(), files.back());
  }

  const RunResult run = RunCli(args);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const json document = json::parse(run.out);
  ASSERT_EQ(document.at("files").size(), listed.size());

  for (std::size_t k = 0; k < listed.size(); ++k) {
    SCOPED_TRACE(k);
    const json& entry = document["files"][k];
    EXPECT_EQ(entry.at("path"), args[2 + k]);
    EXPECT_TRUE(entry.at("ok").get<bool>());
    EXPECT_TRUE(entry.at("passes_type_test").get<bool>());
    EXPECT_EQ(entry.at("length").get<std::uint64_t>(), files[k].size());
    EXPECT_EQ(entry.at("id").at("text"), listed[k].idUtf8);
    EXPECT_EQ(entry.at("title").at("text"), listed[k].titleUtf8);
    EXPECT_EQ(entry.at("company").at("text"), listed[k].companyUtf8);
    EXPECT_EQ(entry.at("icon_size").at("value").get<std::uint32_t>(), listed[k].fixture.iconSize);
    EXPECT_EQ(entry.at("frame_count").get<std::uint32_t>(), listed[k].frameCount);
    EXPECT_EQ(entry.at("frames_in_file").get<std::uint32_t>(), listed[k].framesInFile);
    EXPECT_EQ(entry.at("type_tag").at("value").get<std::uint32_t>(), 108u);

    // The fields' bytes, laid end to end, rebuild the header up to frame 0:
    // every byte, the ones after a text's terminating zero included.
    Bytes rebuilt;
    for (const char* field : {"type_tag", "id", "title", "company", "uninterpreted", "icon_size"}) {
      const Bytes bytes = FromHex(entry.at(field).at("bytes").get<std::string>());
      rebuilt.insert(rebuilt.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(rebuilt, Bytes(files[k].begin(), files[k].begin() + 132));
  }
}

// Three bad files stand between two good ones, so the last entry shows that a failure neither ends
// the run nor shifts the entries after it.
TEST(InfoJson, ReportsEachBadFileAndGoesOn) {
  TempDir dir;
  WriteAll(dir / "good.gxe", MakeGxe({.title = "Good", .seed = 41}));
  Bytes shortFile = MakeGxe({.seed = 42});
  // 700 bytes hold the whole 132-byte header but only part of the first icon frame, which is
  // enough to refuse the file.
  shortFile.resize(700);
  WriteAll(dir / "short.gxe", shortFile);
  // Stored low byte first, this tag is 00 00 00 6c: the right bytes in reverse order, which a
  // reader with the wrong byte order would accept.
  WriteAll(dir / "tagged.gxe", MakeGxe({.seed = 43, .tag = 0x6C000000u}));
  WriteAll(dir / "last.gxe", MakeGxe({.title = "Last", .seed = 44}));

  const RunResult run = RunCli({"info", "--json", dir / "good.gxe", dir / "missing.gxe", dir / "short.gxe",
                                dir / "tagged.gxe", dir / "last.gxe"});
  EXPECT_EQ(run.exitStatus, 1);
  // The parse throws on any stray text, so this also shows that the error messages stay off
  // standard output.
  const json files = json::parse(run.out).at("files");
  ASSERT_EQ(files.size(), 5u);
  const std::vector<bool> ok{true, false, false, false, true};
  for (std::size_t k = 0; k < ok.size(); ++k) {
    EXPECT_EQ(files[k].at("ok").get<bool>(), ok[k]) << k;
    // An entry carries "error" exactly when its "ok" is false.
    EXPECT_EQ(files[k].contains("error"), !ok[k]) << k;
  }
  EXPECT_EQ(files[4].at("title").at("text"), "Last");
  EXPECT_EQ(files[2].at("length").get<int>(), 700);
  EXPECT_EQ(files[2].at("error"), "is 700 bytes long, too short for the 1156-byte header and first icon frame");
  // A wrong tag still leaves the header readable, so the entry gives its fields although "ok" is
  // false.
  EXPECT_FALSE(files[3].at("passes_type_test").get<bool>());
  EXPECT_EQ(files[3].at("type_tag").at("bytes"), "0000006c");

  for (const char* bad : {"missing.gxe", "short.gxe", "tagged.gxe"}) {
    EXPECT_TRUE(Contains(run.err, "varnick-cli: " + (dir / bad) + ": ")) << bad << "\n" << run.err;
  }
  EXPECT_FALSE(Contains(run.err, "good.gxe"));
  EXPECT_FALSE(Contains(run.err, "last.gxe"));
}

TEST(InfoText, ShowsTheTextsAsUtf8ForEveryFileInOrder) {
  TempDir dir;
  const std::vector<Listed> listed = ListedFiles();
  WriteAll(dir / "first.gxe", MakeGxe(listed[0].fixture));
  WriteAll(dir / "second.gxe", MakeGxe(listed[2].fixture));

  const RunResult run = RunCli({"info", dir / "first.gxe", dir / "missing.gxe", dir / "second.gxe"});
  EXPECT_EQ(run.exitStatus, 1);
  const std::size_t first = run.out.find(dir / "first.gxe");
  const std::size_t missing = run.out.find(dir / "missing.gxe");
  const std::size_t second = run.out.find(dir / "second.gxe");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(missing, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, missing);
  EXPECT_LT(missing, second);
  for (const std::string& text : {listed[0].titleUtf8, listed[0].companyUtf8, listed[2].titleUtf8}) {
    EXPECT_TRUE(Contains(run.out, text)) << text;
  }
  // The count the icon size gives, and how many of them the file holds
  // where that is fewer.
  EXPECT_TRUE(Contains(run.out, "5000 bytes, 4 frames\n"));
  EXPECT_TRUE(Contains(run.out, "2147483648 bytes, 2097152 frames, only 1 in the file\n"));
  EXPECT_TRUE(Contains(run.out, std::to_string(MakeGxe(listed[0].fixture).size()) + " bytes"));
  EXPECT_TRUE(Contains(run.err, dir / "missing.gxe"));
}

// A long listing reads its files on several threads, a batch at a time, yet
// gives every entry and every failure in the order the files were named,
// across the batches' edges, a file named twice included.
class InfoOfManyFiles : public testing::TestWithParam<bool> {};

// The 1101 names make batches 0 to 511, 512 to 1023 and 1024 to 1100. Failures sit on the last
// place of the first batch and on the first and last of the second, where a slip in joining
// batches would show.
TEST_P(InfoOfManyFiles, KeepsTheGivenOrder) {
  const bool asJson = GetParam();
  // Batches are 512 files: failures fall on both sides of their edges.
  const std::set<int> missing{0, 7, 513, 1099}, tooShort{511, 512, 1023};
  TempDir dir;
  // Named by relative names from their folder, as a shell's *.gxe gives
  // them: 1,100 full paths would pass Windows' limit of a command line.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  struct Back {
    std::filesystem::path to;
    // Runs on any way out of the test, a failed parse included. As back is declared after dir, it
    // is destroyed first, so the process has left the folder by the time dir goes.
    ~Back() { std::filesystem::current_path(to); }
  } back{before};
  std::vector<std::string> paths, titles;  // a title for each good file, else ""
  for (int k = 0; k < 1100; ++k) {
    const std::string title = "Game " + std::to_string(k);
    const std::string path = std::to_string(k) + ".gxe";
    paths.push_back(path);
    // The empty title also marks a file that must fail; the expected error lines are built from it
    // further down.
    titles.push_back(missing.contains(k) || tooShort.contains(k) ? "" : title);
    // Skips only the writing. The path and title are already added, so the two lists stay in step.
    if (missing.contains(k)) continue;
    Bytes file = MakeGxe({.title = title, .tailLength = 0, .seed = static_cast<std::uint32_t>(k)});
    // 1000 bytes is below the 1156 that a file needs at least.
    if (tooShort.contains(k)) file.resize(1000);
    WriteAll(path, file);
  }
  // Index 3 is a good file of the first batch and its second naming falls in the third, so it must
  // be listed twice, each time in its own place.
  paths.push_back(paths[3]);  // named twice: two readers that only look share the file
  titles.push_back(titles[3]);

  std::vector<std::string> args{"info"};
  if (asJson) args.push_back("--json");
  args.insert(args.end(), paths.begin(), paths.end());
  const RunResult run = RunCli(args);
  // Seven failures among 1101 names are enough for status 1, though the other 1094 are listed.
  EXPECT_EQ(run.exitStatus, 1) << run.err;

  std::vector<std::string> listed, listedTitles;
  if (asJson) {
    const json document = json::parse(run.out);
    for (const json& file : document.at("files")) {
      listed.push_back(file.at("path"));
      // The title is looked up only in entries that are ok; a failed one counts as "", as in
      // titles.
      listedTitles.push_back(file.at("ok").get<bool>() ? file.at("title").at("text") : "");
    }
  } else {
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      // In the text form a line that does not start with a space names a file, and the indented
      // lines after it belong to that file.
      if (!line.empty() && line[0] != ' ') {
        listed.push_back(line);
        // Adds an empty title that a title line may fill in; for a failed file it stays empty.
        listedTitles.emplace_back();
      } else if (line.starts_with("  title:      ")) {
        // 14 is the length of the prefix just matched: two spaces, "title:" and six spaces. A name
        // line must have come before, or there is no last title to set.
        listedTitles.back() = line.substr(14);
      }
    }
  }
  EXPECT_EQ(listed, paths);
  EXPECT_EQ(listedTitles, titles);

  std::vector<std::string> failed, expectedFailed;
  std::istringstream errors(run.err);
  // Keeps the line up to the end of the path: "varnick-cli: 7.gxe: no such file" becomes
  // "varnick-cli: 7.gxe". Without ".gxe: " in the line, npos + 4 wraps round to 3 and the three
  // letters left match no expected line.
  for (std::string line; std::getline(errors, line);) failed.push_back(line.substr(0, line.find(".gxe: ") + 4));
  for (std::size_t k = 0; k < paths.size(); ++k) {
    if (titles[k].empty()) expectedFailed.push_back("varnick-cli: " + paths[k]);
  }
  EXPECT_EQ(failed, expectedFailed);
}

INSTANTIATE_TEST_SUITE_P(Forms, InfoOfManyFiles, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Json" : "Text"; });

// A listing only looks: it shares a file with other readers that only look,
// but a hold a writer takes (or any exclusive one) refuses it.
TEST(InfoHolds, ShareTheFileWithReadersThatOnlyLookAndNoOneElse) {
  struct Case {
    const char* name;
    // Opens the file in its own way and hands over the handle, which the loop below keeps open
    // while the tool runs.
    std::function<platform::FileHandle(const std::string&)> hold;
    bool listed;
  };
  std::vector<Case> cases{
      {"another listing", [](const std::string& p) {
         std::int64_t length = 0;
         return platform::OpenReadShared(p, length);
       }, true},
      {"the editor reading", [](const std::string& p) { return platform::OpenRead(p); }, false},
      {"the editor writing", [](const std::string& p) { return platform::OpenReadWrite(p); }, false},
  };
#ifndef _WIN32
  // Another program's flock, shared or exclusive.
  const auto flocked = [](int mode) {
    // Captures mode by value, since the outer call has returned long before the hold is taken.
    return [mode](const std::string& p) {
      // A flock belongs to the open file, not to the process, so O_CLOEXEC keeps the program
      // started below from carrying this hold along.
      const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
      // LOCK_NB makes a lock that cannot be had fail at once instead of hanging the test; the
      // invalid handle then fails the check in the loop.
      if (fd >= 0 && ::flock(fd, mode | LOCK_NB) != 0) {
        ::close(fd);
        return platform::kInvalidHandle;
      }
      return fd;
    };
  };
  cases.push_back({"a shared flock", flocked(LOCK_SH), true});
  cases.push_back({"an exclusive flock", flocked(LOCK_EX), false});
#endif
  TempDir dir;
  WriteAll(dir / "a.gxe", MakeGxe({.title = "Held", .seed = 61}));
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so one case's hold is not there to disturb the next.
    platform::ScopedFile hold(c.hold(dir / "a.gxe"));
    ASSERT_TRUE(hold.valid()) << c.name;
    const RunResult run = RunCli({"info", dir / "a.gxe"});
    EXPECT_EQ(run.exitStatus, c.listed ? 0 : 1) << c.name << ": " << run.err;
    EXPECT_EQ(Contains(run.out, "Held"), c.listed) << c.name;
    if (!c.listed) {
      EXPECT_TRUE(Contains(run.err, "another program holds it open")) << c.name << ": " << run.err;
    }
  }
}

TEST(InfoText, ShowsControlCharactersWithoutBreakingTheListing) {
  TempDir dir;
  WriteAll(dir / "a.gxe", MakeGxe({.title = "one\ntwo\x9D", .seed = 51}));
  const RunResult run = RunCli({"info", dir / "a.gxe"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The doubled backslashes stand for real ones: the newline must appear as the four characters
  // \x0a, and byte 0x9D, which has no character in Windows-1252, as \x9d.
  EXPECT_TRUE(Contains(run.out, "one\\x0atwo\\x9d")) << run.out;
  EXPECT_FALSE(Contains(run.out, "one\n"));
}

// A listing that cannot be written is a failure, whatever the files hold: a
// script must not take a cut-off listing for a whole one. /dev/full fails
// every write, as a full disk does.
struct UnwritableCase {
  const char* name;
  bool json;
  std::size_t files;  // enough to fill the output buffer before the end, or not
};

class InfoToAFullDevice : public testing::TestWithParam<UnwritableCase> {};

// A short listing may meet the error only when its buffer is flushed at the end, a long one while
// it is still being written; both must end the same way.
TEST_P(InfoToAFullDevice, FailsAndSaysSo) {
  const UnwritableCase& c = GetParam();
#ifdef _WIN32
  GTEST_SKIP() << "no device that fails every write on Windows";
#else
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
#endif
  TempDir dir;
  WriteAll(dir / "a.gxe", MakeGxe({.seed = 55}));
  std::vector<std::string> args{"info"};
  if (c.json) args.push_back("--json");
  // Names the one good file c.files times, so a listing of 2000 entries needs no more files on
  // disk.
  args.insert(args.end(), c.files, dir / "a.gxe");

  const RunResult run = RunCli(args, {.standardOutput = "/dev/full"});
  // The file named is good, so only the failed output can give this status.
  EXPECT_EQ(run.exitStatus, 1);
  // Compares the whole stream: the message must come once, however many writes fail, with no other
  // complaint beside it.
  EXPECT_EQ(run.err, "varnick-cli: the listing could not be written in full to its output\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoToAFullDevice,
                         testing::Values(UnwritableCase{"TextOfOneFile", false, 1},
                                         UnwritableCase{"JsonOfOneFile", true, 1},
                                         UnwritableCase{"TextLongerThanAnyBuffer", false, 2000},
                                         UnwritableCase{"JsonLongerThanAnyBuffer", true, 2000}),
                         [](const testing::TestParamInfo<UnwritableCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace cli_test
