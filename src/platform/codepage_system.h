// What each system offers to convert one character of a code page: the
// primitives ansi.cpp builds its tables and conversions on. Not for callers
// outside src/platform.
#pragma once

#include <optional>
#include <string>

namespace platform::system_codepage {

// The one character that these 1 or 2 bytes make in the code page, or none
// when they make no character (or more than one).
std::optional<char32_t> Decode(int codePage, const unsigned char* bytes, std::size_t count);

// The bytes of character c in the code page; empty when the page lacks it.
// Never a best-fit stand-in: only the character itself counts.
std::string Encode(int codePage, char32_t c);

// The system's ANSI code page where the system has one of its own (Windows);
// 0 elsewhere.
int OwnCodePage();

}  // namespace platform::system_codepage
