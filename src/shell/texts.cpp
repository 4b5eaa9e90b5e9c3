/*
 * Converts a header field to UTF-16 by way of UTF-8, splitting characters above U+FFFF into
 * surrogate pairs.
 */
#include "shell/texts.h"

#include "gxe/header.h"
#include "platform/ansi.h"
#include "platform/utf8.h"

namespace shell {

std::u16string FieldUtf16(std::span<const std::uint8_t> field) {
  const std::string utf8 = platform::AnsiToUtf8(gxe::FieldText(field));
  std::u16string wide;
  wide.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = platform::DecodeUtf8(utf8, i);
    if (c < 0x10000) {
      wide.push_back(static_cast<char16_t>(c));
    } else {
      // U+1F600 less 0x10000 is 0xF600: its top ten bits give 0xD83D, its low ten 0xDE00.
      wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return wide;
}

}  // namespace shell
