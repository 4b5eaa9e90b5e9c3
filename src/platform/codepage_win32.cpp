// Conversions through the system's own tables (MultiByteToWideChar and
// WideCharToMultiByte), as every Windows program reads its code page.
#include <windows.h>

#include "codepage_system.h"

namespace platform::system_codepage {

std::optional<char32_t> Decode(int codePage, const unsigned char* bytes, std::size_t count) {
  wchar_t wide[4];
  // MB_ERR_INVALID_CHARS makes undefined bytes fail with 0 instead of reading as a substitute
  // character. Two bytes that read as two separate characters give n == 2 but no surrogate pair,
  // so they end as none.
  const int n = ::MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS,
                                      reinterpret_cast<const char*>(bytes), static_cast<int>(count), wide, 4);
  if (n == 1 && (wide[0] < 0xD800 || wide[0] > 0xDFFF)) return static_cast<char32_t>(wide[0]);
  if (n == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF) {
    // The units D840 DC0B give 0x10000 + (0x40 << 10) + 0x0B = U+2000B.
    return 0x10000 + ((static_cast<char32_t>(wide[0]) - 0xD800) << 10) + (static_cast<char32_t>(wide[1]) - 0xDC00);
  }
  return std::nullopt;
}

std::string Encode(int codePage, char32_t c) {
  wchar_t wide[2];
  int units = 1;
  // wchar_t is 16 bits here, so a character past U+FFFF goes in as a surrogate pair.
  if (c >= 0x10000) {
    wide[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    units = 2;
  } else {
    wide[0] = static_cast<wchar_t>(c);
  }
  char out[8];
  BOOL usedDefault = FALSE;
  const int n = ::WideCharToMultiByte(static_cast<UINT>(codePage), WC_NO_BEST_FIT_CHARS, wide, units, out, sizeof out,
                                      nullptr, &usedDefault);
  // A character the page lacks still yields a byte, the page's default character; only usedDefault
  // tells it from a real conversion.
  if (n <= 0 || n > 2 || usedDefault) return {};
  return std::string(out, static_cast<std::size_t>(n));
}

int OwnCodePage() { return static_cast<int>(::GetACP()); }

}  // namespace platform::system_codepage
