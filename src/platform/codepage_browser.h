// In the browser, the code pages that the C library's iconv lacks (874 and
// the double-byte 932, 936, 949 and 950) come from the browser's own
// decoders. Not for callers outside src/platform.
#pragma once

#include <optional>
#include <string>

namespace platform::browser_codepage {

// Whether the browser converts this page here.
bool Converts(int codePage);
// As system_codepage::Decode and Encode.
std::optional<char32_t> Decode(int codePage, const unsigned char* bytes, std::size_t count);
std::string Encode(int codePage, char32_t c);

}  // namespace platform::browser_codepage
