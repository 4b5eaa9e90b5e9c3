// Running a built program of this build and waiting for it, on every system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  int exitStatus = -1;  // the program's exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct RunOptions {
  // Where the program's standard output goes; empty for RunResult::out.
  std::string standardOutput{};
  // The most bytes the program may write into any one file: a write beyond
  // fails as on a full disk. SIGXFSZ keeps its default action (ending the
  // process), so the program must turn it into a reported write error itself.
  // POSIX only.
  std::optional<std::uint64_t> fileSizeLimit{};
};

// Runs a built program with the given arguments and standard input from
// /dev/null (NUL on Windows), and waits for it. A sanitizer's report on its
// error stream fails the test: in the sanitized build the program is
// sanitized too. Windows has no file-size limit to give: a test that needs
// one skips there.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunOptions& options = {});

}  // namespace testing_support
