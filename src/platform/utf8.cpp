/*
 * Reads the lead byte for length and first bits, adds six bits per continuation byte, then checks
 * the finished value. The strict length test and the decoder share both helpers. The decoder moves
 * its index forward even on bad bytes, so a loop over broken text ends. Callers keep i below
 * s.size(), as s[i] is read unchecked.
 */
#include "platform/utf8.h"

namespace platform {

namespace {

struct Lead {
  std::size_t length;  // 0: no lead byte
  char32_t bits;
};

// Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up get length 0; 0xE2 gives length 3, bits
// 2.
Lead LeadOf(unsigned char lead) {
  if (lead < 0x80) return {1, lead};
  if ((lead & 0xE0) == 0xC0) return {2, static_cast<char32_t>(lead & 0x1F)};
  if ((lead & 0xF0) == 0xE0) return {3, static_cast<char32_t>(lead & 0x0F)};
  if ((lead & 0xF8) == 0xF0) return {4, static_cast<char32_t>(lead & 0x07)};
  return {0, 0};
}

// Overlong forms, surrogates and values past Unicode are no characters.
bool IsCharacter(char32_t code, std::size_t length) {
  // Indexed by length: C0 80 yields 0, below 0x80, so it is refused as overlong.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return code >= kSmallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const Lead lead = LeadOf(static_cast<unsigned char>(s[i]));
  // Checked before the loop, which then reads s[i + k] without a bounds test.
  if (lead.length == 0 || i + lead.length > s.size()) return 0;
  char32_t code = lead.bits;
  for (std::size_t k = 1; k < lead.length; ++k) {
    const auto byte = static_cast<unsigned char>(s[i + k]);
    if ((byte & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte & 0x3F);
  }
  return IsCharacter(code, lead.length) ? lead.length : 0;
}

bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = Utf8SequenceLength(s, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const Lead lead = LeadOf(static_cast<unsigned char>(s[i]));
  if (lead.length == 0) {
    ++i;
    return 0xFFFD;
  }
  char32_t code = lead.bits;
  std::size_t k = i + 1;
  for (std::size_t n = 1; n < lead.length; ++n, ++k) {
    if (k >= s.size() || (static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) {
      // The breaking byte is not consumed: E2 82 41 gives one U+FFFD and leaves i on 41.
      i = k;
      return 0xFFFD;
    }
    code = (code << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  }
  i = k;
  return IsCharacter(code, lead.length) ? code : 0xFFFD;
}

// For example, U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace platform
