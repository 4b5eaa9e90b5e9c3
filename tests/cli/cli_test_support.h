// What the command-line tool's tests share: temporary folders, GXE fixtures
// built from a description, file snapshots, and running the real program.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli_test {

using Bytes = std::vector<std::uint8_t>;

// A folder made with mkdtemp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes AsBytes(const std::string& text);
std::string Repeat(const std::string& text, std::size_t times);

// A GXE file described by what matters to a test. Every byte it does not
// describe is pseudo-random (from seed), so a byte that moves or changes is
// noticed. Text fields hold the given bytes, then a zero, then more random
// bytes: what a field keeps beyond its text is seen too. A field given as
// exactly its width has no zero byte.
struct GxeFixture {
  std::string id = "ID01";
  std::string title = "A Title";
  std::string company = "A Company";
  std::uint32_t iconSize = 1024;
  std::uint32_t framesPresent = 1;  // frames actually in the file, frame 0 included
  std::size_t tailLength = 37;      // bytes after the last frame present
  std::uint32_t seed = 1;
  std::uint32_t tag = 108;
};

Bytes MakeGxe(const GxeFixture& fixture);

// What writing texts into a GXE file must give, worked out from the layout
// alone: each named field (ID at 4, 8 bytes; title at 12, 64 bytes; company
// at 76, 32 bytes) holds its code-page text and zero bytes after it, and
// every other byte is as it was.
Bytes WithTexts(Bytes file, const std::optional<std::string>& id, const std::optional<std::string>& title,
                const std::optional<std::string>& company);

// Every entry below a folder: regular files with their bytes, symbolic links
// as "-> target", folders as "<dir>". Lets a test say "nothing changed".
std::map<std::string, Bytes> Snapshot(const std::string& folder);

struct RunResult {
  int exitStatus = -1;  // the program's exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct RunOptions {
  // Where the program's standard output goes; empty for RunResult::out.
  std::string standardOutput{};
  // The most bytes the program may write into any one file: a write beyond
  // fails as on a full disk, without the program being stopped by a signal.
  std::optional<std::uint64_t> fileSizeLimit{};
};

// Runs the built varnick-cli with the given arguments and waits for it.
RunResult RunCli(const std::vector<std::string>& arguments, const RunOptions& options = {});

}  // namespace cli_test
