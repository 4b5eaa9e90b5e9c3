// The ANSI code page of header texts: the system's own (on Windows GetACP();
// on Linux the code page Windows gives the user's locale), or one chosen for
// the process (varnick-cli --code-page).
//
// Single-byte pages are made lossless: every byte from 1 to 255 is one
// character and comes back as the same byte. A byte the page leaves undefined
// stands for the C1 control of the same value (0x80 to 0x9F) or, above those,
// for a private-use character (U+F700 + the byte). On a double-byte page (932,
// 936, 949, 950) a lead byte and the byte after it make one character; a lead
// byte with no valid partner (one alone at a field's end) stands for its
// private-use character, so it too comes back unchanged. A character the page
// lacks is stored as '?' (0x3F).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char kUnencodableReplacement = '?';

// The code pages texts may be in: 874, 932, 936, 949, 950 and 1250 to 1258.
const std::vector<int>& SupportedCodePages();
bool IsSupportedCodePage(int codePage);
bool IsDoubleByteCodePage(int codePage);

// The code page Windows gives a locale such as "ru_RU.UTF-8" or "zh_TW":
// 1251 for Russian, 1253 for Greek, 932 for Japanese, ...; 1252 for C, POSIX
// and every language without a page of its own.
int CodePageForLocale(std::string_view locale);

// The system's ANSI code page: GetACP() on Windows; on other systems that of
// the locale named by LC_ALL, else LC_CTYPE, else LANG.
int SystemCodePage();

// The code page texts are read and written in: the system's until another
// (supported) one is chosen. Not thread-safe; chosen once at start-up.
int CurrentCodePage();
void UseCodePage(int codePage);

// Code-page bytes to UTF-8.
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 to code-page bytes, '?' for a character the page lacks and for each
// malformed UTF-8 sequence. When unencodable is given, it receives each such
// character (U+FFFD for a malformed sequence).
std::string Utf8ToAnsi(std::string_view utf8, std::u32string* unencodable = nullptr);

// The bytes character c takes in the current code page (one or two); empty
// when the page has no such character (U+0000 included: a zero byte ends a
// header text, so it never is one).
std::string EncodeCharacter(char32_t c);

}  // namespace platform
