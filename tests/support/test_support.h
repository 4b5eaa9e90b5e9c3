// Helpers shared by the tests: a temporary folder that removes itself, whole
// file reads and writes, GXE fixtures, and a count of open descriptors.
#pragma once

#include <dirent.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnick-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // Restore write access so that read-only fixtures can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec); it != std::filesystem::end(it); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline void PutLittleEndian32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// A GXE file of `frames` frames plus `extra` trailing bytes: tag 108, the
// given texts, every other byte a pattern that differs from offset to offset
// and from seed to seed, so that any misplaced byte shows.
inline Bytes MakeGxe(std::uint32_t frames, std::size_t extra = 0, std::uint8_t seed = 1,
                     const std::string& id = "ID", const std::string& title = "Title",
                     const std::string& company = "Company") {
  Bytes b(132 + 1024 * static_cast<std::size_t>(frames == 0 ? 1 : frames) + extra);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
  PutLittleEndian32(b, 0, 108);
  auto field = [&](std::size_t offset, std::size_t width, const std::string& text) {
    for (std::size_t i = 0; i < width; ++i) b[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  };
  field(4, 8, id);
  field(12, 64, title);
  field(76, 32, company);
  PutLittleEndian32(b, 128, frames * 1024);
  return b;
}

// A GXE file's bytes with the three texts stored into its header as a save
// stores them: each field zeroed, then the text at its start.
inline Bytes WithTexts(Bytes file, const std::string& id, const std::string& name, const std::string& company) {
  std::fill(file.begin() + 4, file.begin() + 108, 0);
  std::copy(id.begin(), id.end(), file.begin() + 4);
  std::copy(name.begin(), name.end(), file.begin() + 12);
  std::copy(company.begin(), company.end(), file.begin() + 76);
  return file;
}

// The number of descriptors this process has open right now.
inline int OpenDescriptorCount() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return -1;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count - 1;  // the directory's own descriptor
}

// Runs body in a child process that, when this process is root, first drops
// to an unprivileged user, so that file modes such as read-only bind. Gives
// the body's result (its exit status), or -1 if the child did not exit.
inline int RunUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Lets an unprivileged child reach into the folder and write new files there.
inline void OpenToEveryone(const std::filesystem::path& dir) {
  std::filesystem::permissions(dir, std::filesystem::perms::all);
}

}  // namespace testing_support
