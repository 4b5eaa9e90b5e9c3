// UTF-8: reading and writing characters, and telling well-formed text from
// other bytes. Well-formed means no overlong form, no surrogate, nothing
// past U+10FFFF, and no sequence cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The length of the well-formed UTF-8 sequence that starts at s[i], or 0
// when none does there.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

// Whether all of s is well-formed UTF-8.
bool IsUtf8(std::string_view s);

// Decodes the sequence at s[i] and moves i past it. A malformed sequence
// gives U+FFFD and moves i past the bytes it took before it broke off.
char32_t DecodeUtf8(std::string_view s, std::size_t& i);

// Appends the UTF-8 form of c to out.
void AppendUtf8(std::string& out, char32_t c);

#ifdef _WIN32
// The UTF-8 form of UTF-16 text from the system: names, arguments, the
// texts of controls. A lone surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// What Utf8ToWide makes of bytes that are not well-formed UTF-8.
enum class BadUtf8 {
  Refuse,   // the whole text: an empty result (for names of files, which must not turn into others)
  Replace,  // each malformed sequence becomes U+FFFD (for texts shown to the user)
};
// The UTF-16 form of UTF-8 text, for the system's calls.
std::wstring Utf8ToWide(std::string_view utf8, BadUtf8 bad);
#endif

}  // namespace platform
