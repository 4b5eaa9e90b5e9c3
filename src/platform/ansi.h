// The ANSI code page of header texts and paths: Windows-1252, made lossless.
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control characters of the same value, so every byte
// from 1 to 255 is one character and comes back as the same byte. A character
// the code page lacks becomes '?' (0x3F).
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr char kUnencodableReplacement = '?';

// The character that byte b stands for. Byte 0 gives U+0000.
char32_t AnsiToUnicode(unsigned char b);

// The byte for character c, or -1 when the code page has no such character
// (U+0000 included: a zero byte ends a header text, so it never is one).
int UnicodeToAnsi(char32_t c);

// ANSI bytes to UTF-8.
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 to ANSI bytes, one byte a character, '?' for a character the code
// page lacks and for each malformed UTF-8 sequence. When unencodable is given,
// it receives each such character (U+FFFD for a malformed sequence).
std::string Utf8ToAnsi(std::string_view utf8, std::u32string* unencodable = nullptr);

// Appends the UTF-8 form of c to out.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform
