/*
 * Measures the UTF-8 size with a first call, then converts into a string of that size.
 */
#include <windows.h>

#include "platform/utf8.h"

namespace platform {

std::string WideToUtf8(std::wstring_view wide) {
  // The system call fails on a length of zero.
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace platform
