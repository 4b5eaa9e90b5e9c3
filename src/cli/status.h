// How a command ends, and how it tells the caller about each file that failed.
#pragma once

#include <ostream>
#include <string_view>

namespace cli {

// Exit statuses. Scripts tell "one of my files is bad" (1) from "I called the
// tool wrongly" (2), so a usage error never touches a file.
enum ExitStatus : int {
  kSuccess = 0,
  kFileFailed = 1,
  kUsageError = 2,
};

inline constexpr std::string_view kProgramName = "varnick-cli";

// One line on the error stream: "varnick-cli: PATH: REASON".
inline void ReportFailure(std::ostream& err, std::string_view path, std::string_view reason) {
  err << kProgramName << ": " << path << ": " << reason << '\n';
}

// One line on the error stream for a problem that belongs to no file.
inline void ReportUsage(std::ostream& err, std::string_view message) {
  err << kProgramName << ": " << message << '\n';
}

}  // namespace cli
