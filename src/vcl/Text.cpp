#include "vcl/Text.h"

#include "platform/ansi.h"

namespace vcl::text {

namespace {

// The length of the UTF-8 sequence that starts at `i`, or 0 when none does.
std::size_t SequenceLength(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are no characters.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool IsUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::size_t CharacterCount(const std::string& utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++count) {
    const std::size_t length = SequenceLength(utf8, i);
    i += length ? length : 1;
  }
  return count;
}

std::string FirstCharacters(const std::string& utf8, std::size_t characters) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < utf8.size() && count < characters; ++count) {
    const std::size_t length = SequenceLength(utf8, i);
    i += length ? length : 1;
  }
  return utf8.substr(0, i);
}

std::u32string Characters(const std::string& utf8) {
  std::u32string characters;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = SequenceLength(utf8, i);
    if (length == 0) {
      characters.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    char32_t c = length == 1 ? byte(i) : length == 2 ? byte(i) & 0x1F : length == 3 ? byte(i) & 0x0F : byte(i) & 0x07;
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
    characters.push_back(c);
    i += length;
  }
  return characters;
}

std::string Utf8(const std::u32string& characters) {
  std::string text;
  for (const char32_t c : characters) platform::AppendUtf8(text, c);
  return text;
}

std::string DisplayText(const AnsiString& bytes) { return IsUtf8(bytes) ? bytes : platform::AnsiToUtf8(bytes); }

std::string StripAccessKey(const std::string& caption) {
  std::string text;
  text.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        text.push_back('&');
        ++i;
      }
      continue;
    }
    text.push_back(caption[i]);
  }
  return text;
}

}  // namespace vcl::text
