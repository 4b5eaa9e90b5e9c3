/*
 * Converts text between UTF-16 and UTF-8 with two system calls each way: the first gets no buffer
 * and returns the size needed, the second fills a string of that size.
 */
#include <windows.h>

#include "platform/utf8.h"

namespace platform {

std::string WideToUtf8(std::wstring_view wide) {
  // The system call treats a length of 0 as an error.
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::wstring Utf8ToWide(std::string_view utf8, BadUtf8 bad) {
  if (utf8.empty()) return {};
  const DWORD flags = bad == BadUtf8::Refuse ? MB_ERR_INVALID_CHARS : 0;
  const int bytes = static_cast<int>(utf8.size());
  const int size = ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), bytes, nullptr, 0);
  // Under Refuse, malformed input ends here, as the sizing call returns 0.
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), bytes, wide.data(), size);
  return wide;
}

}  // namespace platform
