// How a command ends, and how it tells the caller about each file that failed.
#pragma once

#include <ostream>
#include <string>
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

// A path as the listings and messages show it: every byte as it is, except
// control characters (a newline in a name would split the line) as \xNN; a
// backslash is doubled only where it could be read as such an escape, so a
// Windows path reads as it is. "\\" reads back as a backslash, "\xNN" as
// the byte NN, and any other backslash as itself.
std::string PrintablePath(std::string_view path);

// One line on the error stream: "varnick-cli: PATH: REASON", the path
// written as PrintablePath writes it.
inline void ReportFailure(std::ostream& err, std::string_view path, std::string_view reason) {
  err << kProgramName << ": " << PrintablePath(path) << ": " << reason << '\n';
}

// One line on the error stream for a problem that belongs to no file.
inline void ReportUsage(std::ostream& err, std::string_view message) {
  err << kProgramName << ": " << message << '\n';
}

}  // namespace cli
