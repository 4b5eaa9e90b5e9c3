// Test helpers for the Windows build: open handles, the read-only attribute,
// and a second process that holds a file the way another Windows program
// does. RunProgram (run_program.h) passes its arguments as UTF-16. Kept
// apart from the portable helpers so that only the Windows build compiles
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"

namespace testing_support {

// The number of handles this process has open right now.
int OpenHandleCount();

// UTF-8 to the UTF-16 the system calls take.
std::wstring Wide(const std::string& utf8);

// Sets or clears a file's read-only attribute, which refuses every open to
// write whoever the user is.
void SetReadOnly(const std::string& path, bool readOnly);

// Another process (varnick_hold_file) holding the file open to read and
// write without sharing, from construction until destruction. held() tells
// whether it got the file.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(const std::string& path);
  ~HeldElsewhere();
  HeldElsewhere(const HeldElsewhere&) = delete;
  HeldElsewhere& operator=(const HeldElsewhere&) = delete;

  bool held() const { return held_; }
  // What the holder said when it did not get the file.
  const std::string& answer() const { return answer_; }

 private:
  void* process_ = nullptr;
  void* input_ = nullptr;  // the write end of its standard input
  bool held_ = false;
  std::string answer_;
};

// The command line that gives a program exactly these arguments, quoted as
// CommandLineToArgvW and the C runtime read it.
std::wstring CommandLine(const std::vector<std::string>& arguments);

}  // namespace testing_support
