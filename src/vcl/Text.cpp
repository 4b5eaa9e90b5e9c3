#include "vcl/Text.h"

#include "platform/ansi.h"
#include "platform/utf8.h"

namespace vcl::text {

namespace {

std::size_t SequenceLength(const std::string& s, std::size_t i) { return platform::Utf8SequenceLength(s, i); }

}  // namespace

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

std::string DisplayText(const AnsiString& bytes) { return platform::IsUtf8(bytes) ? bytes : platform::AnsiToUtf8(bytes); }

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

char32_t AccessKey(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    std::size_t next = i + 1;
    return platform::DecodeUtf8(caption, next);
  }
  return 0;
}

std::string Trimmed(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  std::size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace vcl::text
