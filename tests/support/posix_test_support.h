// Test helpers that need POSIX: open descriptors, other users, child
// processes and their limits. Kept apart from test_support.h so that a
// build for a system without them can leave this file and its tests out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"

namespace testing_support {

// The number of descriptors this process has open right now.
int OpenDescriptorCount();

// Runs body in a child process that, when this process is root, first drops
// to an unprivileged user, so that file modes such as read-only bind. Gives
// the body's result (its exit status), or -1 if the child did not exit.
int RunUnprivileged(const std::function<int()>& body);

// Lets an unprivileged child reach into the folder and write new files there.
void OpenToEveryone(const std::filesystem::path& dir);

// Runs body in a child process whose files may not grow beyond `limit`
// bytes, which cuts a write off where a full disk would: the child ignores
// SIGXFSZ, so the write fails with EFBIG instead of ending it. Gives back
// the text body returned, or what went wrong with the child.
std::string RunWithFileSizeLimit(std::uint64_t limit, const std::function<std::string()>& body);

// How a child process ended.
struct ChildEnd {
  bool exited = false;  // by exit, with code; otherwise killed by signal
  int code = -1;
  int signal = 0;
};

// Runs body in a child process and gives how it ended. The child leaves
// through _exit, so no test state of the parent is torn down twice.
ChildEnd RunInChild(const std::function<int()>& body);

// The same in a child whose files may not grow beyond `limit` bytes, with
// SIGXFSZ ignored as the programs ignore it, so that a write past the limit
// fails with EFBIG instead of ending the child.
ChildEnd RunInChildWithFileSizeLimit(std::uint64_t limit, const std::function<int()>& body);

// A small file system of its own (tmpfs with a size), so that a write can
// run out of space. Needs the right to mount; where that is missing,
// mounted() is false and reason() says why.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string reason_;
};

// The names in a folder, sorted, hidden ones included.
std::vector<std::string> NamesIn(const std::filesystem::path& dir);

}  // namespace testing_support
