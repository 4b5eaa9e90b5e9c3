#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/utf8.h"

namespace testing_support {

int OpenHandleCount() {
  DWORD count = 0;
  if (!::GetProcessHandleCount(::GetCurrentProcess(), &count)) return -1;
  return static_cast<int>(count);
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  std::wstring wide = platform::Utf8ToWide(utf8, platform::BadUtf8::Refuse);
  if (wide.empty()) throw std::runtime_error("not UTF-8: " + utf8);
  return wide;
}

void SetReadOnly(const std::string& path, bool readOnly) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw std::runtime_error("no attributes: " + path);
  const DWORD wanted = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!::SetFileAttributesW(wide.c_str(), wanted)) throw std::runtime_error("cannot set attributes: " + path);
}

std::wstring CommandLine(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (const std::string& argument : arguments) {
    const std::wstring wide = Wide(argument);
    if (!line.empty()) line += L' ';
    if (!wide.empty() && wide.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      line += wide;
      continue;
    }
    // Backslashes are literal except before a quote, where each one (and
    // the quote) needs escaping.
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : wide) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      if (c == L'"') {
        line.append(backslashes * 2 + 1, L'\\');
      } else {
        line.append(backslashes, L'\\');
      }
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
  }
  return line;
}

HeldElsewhere::HeldElsewhere(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  if (!::CreatePipe(&inRead, &inWrite, &inherit, 0) || !::CreatePipe(&outRead, &outWrite, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = CommandLine({VARNICK_HOLD_FILE_PATH, path});
  PROCESS_INFORMATION info{};
  const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  ::CloseHandle(inRead);
  ::CloseHandle(outWrite);
  if (!started) {
    ::CloseHandle(inWrite);
    ::CloseHandle(outRead);
    throw std::runtime_error("cannot start varnick_hold_file");
  }
  ::CloseHandle(info.hThread);
  process_ = info.hProcess;
  input_ = inWrite;
  // Its one line comes once the file is held (or refused); the read waits
  // for it, and ends early should the holder end without a word.
  char c = 0;
  DWORD got = 0;
  while (::ReadFile(outRead, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
    if (c != '\r') answer_ += c;
  }
  ::CloseHandle(outRead);
  held_ = answer_ == "held";
}

HeldElsewhere::~HeldElsewhere() {
  ::CloseHandle(static_cast<HANDLE>(input_));  // its input ends: it lets go and exits
  ::WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
  ::CloseHandle(static_cast<HANDLE>(process_));
}

}  // namespace testing_support

namespace testing_support {
namespace {

// A file the child writes its output into, inheritable, removed on close.
HANDLE CaptureFile(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string ReadFromStart(HANDLE h) {
  std::string text;
  LARGE_INTEGER zero{};
  ::SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, const RunOptions& options) {
  if (options.fileSizeLimit) throw std::logic_error("no file size limit on Windows");
  // Two threads may run programs at once (RunTogether): each needs names
  // of its own for the child's standard files.
  static std::atomic<unsigned> counter{0};
  wchar_t folder[MAX_PATH + 1];
  ::GetTempPathW(MAX_PATH + 1, folder);
  const std::wstring stem = std::wstring(folder) + L"varnick-run-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(counter++);
  // The child's standard files are inheritable only until it has started:
  // two threads starting programs at once (RunTogether) would otherwise hand
  // each other's files to their children, and Wine may then fail to start
  // one of them. The start itself is done one thread at a time.
  static std::mutex starting;
  std::unique_lock<std::mutex> startLock(starting);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                  nullptr);
  const bool captureOut = options.standardOutput.empty();
  const HANDLE out = captureOut ? CaptureFile(stem + L".out")
                                : ::CreateFileW(Wide(options.standardOutput).c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  const HANDLE err = CaptureFile(stem + L".err");
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot make the child's standard files");
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::vector<std::string> all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::wstring line = CommandLine(all);
  PROCESS_INFORMATION info{};
  // Under Wine on a loaded machine a start now and then fails for want of a
  // moment's resources; a few more tries, spaced out, tell that apart from a
  // program that cannot be started at all.
  bool started = false;
  DWORD cause = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) ::Sleep(200 * attempt);
    started = ::CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                               &info);
    if (!started) cause = ::GetLastError();
  }
  ::CloseHandle(in);
  if (!started) {
    ::CloseHandle(out);
    ::CloseHandle(err);
    throw std::runtime_error("cannot start " + program + " (error " + std::to_string(cause) + ")");
  }
  ::SetHandleInformation(out, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err, HANDLE_FLAG_INHERIT, 0);
  startLock.unlock();
  ::CloseHandle(info.hThread);
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  RunResult result;
  if (::GetExitCodeProcess(info.hProcess, &code)) result.exitStatus = static_cast<int>(code);
  ::CloseHandle(info.hProcess);
  if (captureOut) result.out = ReadFromStart(out);
  result.err = ReadFromStart(err);
  ::CloseHandle(out);
  ::CloseHandle(err);
  return result;
}

}  // namespace testing_support
