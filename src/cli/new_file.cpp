#include "cli/new_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files.h"

namespace cli {

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), device_(other.device_), inode_(other.inode_) {}

NewFile::~NewFile() { Discard(); }

NewFile::Outcome NewFile::Make(const std::string& path) {
  platform::ScopedFile file(platform::CreateNew(path));
  if (!file.valid()) return errno == EEXIST ? Outcome::AlreadyThere : Outcome::Failed;
  struct stat made {};
  if (::fstat(file.get(), &made) != 0) {
    // Without its identity it could not be told later from a file put there
    // since, so it goes now, while it surely is ours.
    ::unlink(path.c_str());
    return Outcome::Failed;
  }
  path_ = path;
  device_ = made.st_dev;
  inode_ = made.st_ino;
  return Outcome::Made;
}

void NewFile::Keep() { path_.clear(); }

bool NewFile::Discard() {
  if (path_.empty()) return false;
  const std::string path = std::exchange(path_, {});
  struct stat now {};
  if (::lstat(path.c_str(), &now) != 0 || now.st_dev != device_ || now.st_ino != inode_) return false;
  return platform::Remove(path);
}

}  // namespace cli
