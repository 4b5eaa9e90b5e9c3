#include "cli_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

extern char** environ;

namespace cli_test {
namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/varnick-cli-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t k = 0; k < times; ++k) out += text;
  return out;
}

namespace {

void PutField(Bytes& file, std::size_t offset, std::size_t width, const std::string& text) {
  if (text.size() > width) throw std::logic_error("fixture text longer than its field");
  std::memcpy(file.data() + offset, text.data(), text.size());
  if (text.size() < width) file[offset + text.size()] = 0;
}

void PutLittleEndian32(Bytes& file, std::size_t offset, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) file[offset + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace

Bytes MakeGxe(const GxeFixture& fixture) {
  const std::size_t frames = fixture.framesPresent == 0 ? 1 : fixture.framesPresent;
  Bytes file(132 + 1024 * frames + fixture.tailLength);
  std::mt19937 random(fixture.seed);
  for (auto& b : file) b = static_cast<std::uint8_t>(random());
  PutLittleEndian32(file, 0, fixture.tag);
  PutField(file, 4, 8, fixture.id);
  PutField(file, 12, 64, fixture.title);
  PutField(file, 76, 32, fixture.company);
  PutLittleEndian32(file, 128, fixture.iconSize);
  return file;
}

Bytes WithTexts(Bytes file, const std::optional<std::string>& id, const std::optional<std::string>& title,
                const std::optional<std::string>& company) {
  const auto put = [&file](std::size_t offset, std::size_t width, const std::optional<std::string>& text) {
    if (!text) return;
    if (text->size() > width) throw std::logic_error("expected text longer than its field");
    for (std::size_t k = 0; k < width; ++k) {
      file[offset + k] = k < text->size() ? static_cast<std::uint8_t>((*text)[k]) : 0;
    }
  };
  put(4, 8, id);
  put(12, 64, title);
  put(76, 32, company);
  return file;
}

std::map<std::string, Bytes> Snapshot(const std::string& folder) {
  std::map<std::string, Bytes> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      entries[name] = AsBytes("-> " + fs::read_symlink(entry.path()).string());
    } else if (entry.is_directory()) {
      entries[name] = AsBytes("<dir>");
    } else {
      entries[name] = ReadBytes(entry.path().string());
    }
  }
  return entries;
}

RunResult RunCli(const std::vector<std::string>& arguments, const RunOptions& options) {
  TempDir capture;
  const bool captureOut = options.standardOutput.empty();
  const std::string outPath = captureOut ? capture / "stdout" : options.standardOutput;
  const std::string errPath = capture / "stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   captureOut ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> argvStrings;
  argvStrings.push_back(VARNICK_CLI_PATH);
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The child inherits the limit and the ignored SIGXFSZ (which would
  // otherwise end it at the first write beyond); both are ours again at once.
  struct rlimit ownLimit {};
  struct sigaction ownXfsz {};
  if (options.fileSizeLimit) {
    struct rlimit limit {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (::getrlimit(RLIMIT_FSIZE, &ownLimit) != 0) throw std::runtime_error("getrlimit failed");
    limit = ownLimit;
    limit.rlim_cur = static_cast<rlim_t>(*options.fileSizeLimit);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
    ::sigaction(SIGXFSZ, &ignore, &ownXfsz);
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, VARNICK_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (options.fileSizeLimit) {
    ::setrlimit(RLIMIT_FSIZE, &ownLimit);
    ::sigaction(SIGXFSZ, &ownXfsz, nullptr);
  }
  if (spawned != 0) throw std::runtime_error(std::string("cannot start varnick-cli: ") + std::strerror(spawned));

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  RunResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (captureOut) {
    const Bytes out = ReadBytes(outPath);
    result.out.assign(out.begin(), out.end());
  }
  const Bytes err = ReadBytes(errPath);
  result.err.assign(err.begin(), err.end());
  // In the sanitized build the program is sanitized too. Its reports end the
  // process with status 1, which a refusal also gives, so look for them.
  for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: "}) {
    if (result.err.find(report) != std::string::npos) ADD_FAILURE() << "varnick-cli: " << result.err;
  }
  return result;
}

}  // namespace cli_test
