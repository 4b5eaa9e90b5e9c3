// The test helpers whose means differ from system to system, under one
// name each, and the system's own helpers beside them.
#pragma once

#include <gtest/gtest.h>

#include "run_program.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <string>

#ifdef _WIN32
#include "win32_test_support.h"
#else
#include <unistd.h>

#include "posix_test_support.h"
#endif

namespace testing_support {

// The files this process has open right now: descriptors on POSIX, handles
// on Windows. A test compares the count before and after.
inline int OpenFileCount() {
#ifdef _WIN32
  return OpenHandleCount();
#else
  return OpenDescriptorCount();
#endif
}

// Makes a symbolic link at link that leads to target, or throws. Gives
// false where a test cannot make one: on Windows that needs a privilege (or
// developer mode), and the C++ library there does not offer it.
inline bool MakeSymlink(const std::string& target, const std::string& link) {
#ifdef _WIN32
  (void)target;
  (void)link;
  return false;
#else
  if (::symlink(target.c_str(), link.c_str()) != 0) throw std::runtime_error("cannot make the link " + link);
  return true;
#endif
}

// Makes the file read-only: its mode bits on POSIX (which bind only a user
// other than root: see RunUnprivileged), its read-only attribute on Windows.
inline void MakeReadOnly(const std::string& path) {
#ifdef _WIN32
  SetReadOnly(path, true);
#else
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
#endif
}

#ifdef _WIN32
// The read-only attribute binds every user, administrators included, so
// there is no user to drop to: the body runs here.
inline int RunUnprivileged(const std::function<int()>& body) { return body(); }
inline void OpenToEveryone(const std::filesystem::path&) {}
#endif

#ifdef _WIN32
// Windows has no fork: the tests that make a fault in a child process (a
// file-size limit, a kill part-way, a full small file system) skip there
// before they reach these, which only keep those tests building.
struct ChildEnd {
  bool exited = false;
  int code = -1;
  int signal = 0;
};
inline ChildEnd RunInChild(const std::function<int()>&) {
  ADD_FAILURE() << "no child processes on Windows";
  return {};
}
inline ChildEnd RunInChildWithFileSizeLimit(std::uint64_t, const std::function<int()>&) {
  ADD_FAILURE() << "no file-size limit for a process on Windows";
  return {};
}
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t) {}
  bool mounted() const { return false; }
  std::string reason() const { return "no small volume to fill on Windows"; }
  std::string file(const std::string& name) const { return name; }
  std::filesystem::path path() const { return {}; }
};
#define VARNICK_SKIP_WITHOUT_CHILD_PROCESSES() \
  GTEST_SKIP() << "the fault is made in a forked child process, which Windows does not have"
#else
#define VARNICK_SKIP_WITHOUT_CHILD_PROCESSES() static_cast<void>(0)
#endif

// Whether a file put in place by name is followed by a sync of its folder,
// as on POSIX. Windows has no folder to sync: its move is made durable by
// itself (MOVEFILE_WRITE_THROUGH).
#ifdef _WIN32
inline constexpr bool kFoldersAreSynced = false;
#else
inline constexpr bool kFoldersAreSynced = true;
#endif

inline constexpr const char* kNoSymlinks = "no symbolic links here: on Windows they need a privilege";

// Runs a test's set-up; where it needs a symbolic link that this system does
// not let a test make (std::filesystem on Windows says so), the test skips.
#define VARNICK_SET_UP_OR_SKIP(statement)                                                       \
  try {                                                                                       \
    statement;                                                                                \
  } catch (const std::filesystem::filesystem_error& e) {                                      \
    if (e.code() != std::errc::function_not_supported) throw;                                 \
    GTEST_SKIP() << ::testing_support::kNoSymlinks;                                           \
  }

}  // namespace testing_support
