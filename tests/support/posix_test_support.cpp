/*
 * Runs test code or a built program in a child process and turns its end into a value the parent
 * can check. The fork-based helpers change the user, limits or signal handling only after the
 * fork, so the test process keeps its own; RunProgram instead changes its own limit and signal
 * action around the spawn and puts them back before it reports an error. Children made by fork
 * leave through _exit, past the parent's exit handlers and buffered streams. The rest counts
 * descriptors, lists names and mounts a small tmpfs for the lifetime of an object.
 */
#include "posix_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "test_support.h"

// POSIX has the program declare this itself. RunProgram hands it to posix_spawn, so the started
// program sees the test's environment.
extern char** environ;

namespace testing_support {

// Gives -1 when /proc/self/fd cannot be opened. With descriptors 0, 1 and 2 open, the listing
// holds those and the one opendir made: 4 entries, less 1, gives 3.
int OpenDescriptorCount() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return -1;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count - 1;  // the directory's own descriptor
}

// The result travels as an exit status, so only its low 8 bits arrive: a body returning 256 reads
// as 0. A status of 125 also stands for a failed change of user, so a body should not use it for
// itself.
int RunUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void OpenToEveryone(const std::filesystem::path& dir) {
  std::filesystem::permissions(dir, std::filesystem::perms::all);
}

// A failed fork or wait gives the default ChildEnd: not exited, code -1, signal 0. A child that
// was killed has a nonzero signal, which tells the two apart.
ChildEnd RunInChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) ::_exit(body());
  int status = 0;
  while (::waitpid(child, &status, 0) != child) {
    // A signal handled by the parent can interrupt the wait while the child still runs, so only
    // other errors give up.
    if (errno != EINTR) return {};
  }
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status), 0};
  return {false, -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

ChildEnd RunInChildWithFileSizeLimit(std::uint64_t limit, const std::function<int()>& body) {
  // Capturing by reference is fine here, since RunInChild waits for the child before it returns.
  // Limit and signal action are set inside the child and end with it; 125 reports that the limit
  // could not be set.
  return RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) return 125;
    return body();
  });
}

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
  // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string and
  // holds the real name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "varnick-small-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    reason_ = "mkdtemp failed";
    return;
  }
  // Set only once the folder exists: an empty path_ tells the destructor that there is nothing to
  // remove. A failed mount keeps the path, so the plain folder is still cleaned up.
  path_ = pattern;
  // Mode 0777 lets a child that dropped to an unprivileged user create files here too.
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    reason_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallFileSystem::~SmallFileSystem() {
  // Unmounting comes before the removal, which then finds just the empty mount point. MNT_DETACH
  // takes the mount out of the tree even while a file on it is still open.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> NamesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so sorting lets a test compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string RunWithFileSizeLimit(std::uint64_t limit, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    std::string message;
    if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) {
      message = "setrlimit failed";
    } else {
      // An exception must not leave this block, or the child would unwind into the parent's test
      // code and run on as a second test process. Its text becomes the message instead.
      try {
        message = body();
      } catch (const std::exception& e) {
        message = std::string("unexpected: ") + e.what();
      }
    }
    // The file-size limit does not apply to a pipe, so the message gets through even with a limit
    // of 0.
    const ssize_t ignored = ::write(fds[1], message.data(), message.size());
    (void)ignored;
    ::close(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  // Reading to the end comes before waitpid: a message larger than the pipe's buffer would
  // otherwise block the child while the parent waits for it. The end is seen only because the
  // parent closed its own writing end above.
  std::string received;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "child did not exit normally";
  return received;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunOptions& options) {
  TempDir capture;
  const bool captureOut = options.standardOutput.empty();
  // Output goes to files rather than pipes, so nothing has to be drained while the program runs.
  const std::string outPath = captureOut ? capture / "stdout" : options.standardOutput;
  const std::string errPath = capture / "stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // A path given by the caller is opened without O_CREAT or O_TRUNC, so it must already exist, as
  // a device does; result.out then stays empty.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   captureOut ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> argvStrings;
  argvStrings.push_back(program);
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  // Pointers are taken only after argvStrings is complete, since growing the vector could move the
  // strings they point into.
  std::vector<char*> argv;
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The child inherits the limit and SIGXFSZ at its default action, which
  // ends a process at the first write beyond: the program must itself turn
  // that into a reported write error. Both are ours again at once.
  struct rlimit ownLimit {};
  struct sigaction ownXfsz {};
  if (options.fileSizeLimit) {
    struct rlimit limit {};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    if (::getrlimit(RLIMIT_FSIZE, &ownLimit) != 0) throw std::runtime_error("getrlimit failed");
    limit = ownLimit;
    // Only the soft limit is lowered. An unprivileged process cannot raise a hard limit again, so
    // lowering that would make the restore below fail.
    limit.rlim_cur = static_cast<rlim_t>(*options.fileSizeLimit);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
    ::sigaction(SIGXFSZ, &byDefault, &ownXfsz);
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (options.fileSizeLimit) {
    ::setrlimit(RLIMIT_FSIZE, &ownLimit);
    ::sigaction(SIGXFSZ, &ownXfsz, nullptr);
  }
  // posix_spawn returns the error number itself instead of setting errno. The check waits until
  // limit and signal action are restored, so the throw does not leave the tests running under
  // them.
  if (spawned != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  RunResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (captureOut) {
    const Bytes out = ReadAll(outPath);
    result.out.assign(out.begin(), out.end());
  }
  const Bytes err = ReadAll(errPath);
  result.err.assign(err.begin(), err.end());
  // A sanitizer's report ends the process with status 1, which a refusal
  // also gives, so look for the reports themselves.
  for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: "}) {
    // ADD_FAILURE marks the test failed without leaving the function, so the caller still gets the
    // result.
    if (result.err.find(report) != std::string::npos) ADD_FAILURE() << program << ": " << result.err;
  }
  return result;
}

}  // namespace testing_support
