#include "cli/fields.h"

#include <algorithm>
#include <cstdio>

#include "cli/status.h"
#include "platform/ansi.h"

namespace cli {
namespace {

// What the UTF-8 decoder gives for a malformed sequence.
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr std::string_view kReplacementCharacterUtf8 = "\xEF\xBF\xBD";

std::string CodePointName(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

// The three fields follow one another and end where Save stops writing.
static_assert(kIdField.offset + kIdField.width == kTitleField.offset);
static_assert(kTitleField.offset + kTitleField.width == kCompanyField.offset);
static_assert(kCompanyField.offset + kCompanyField.width == gxe::kSavedHeaderLength);

}  // namespace

std::span<const std::uint8_t> FieldBytes(const gxe::GxeHeader& image, const TextField& field) {
  // The header image is its file's bytes laid end to end, so a field is a
  // run of the image's own bytes.
  return {reinterpret_cast<const std::uint8_t*>(&image) + field.offset, field.width};
}

std::string FieldTextUtf8(const gxe::GxeHeader& image, const TextField& field) {
  return platform::AnsiToUtf8(gxe::FieldText(FieldBytes(image, field)));
}

ConvertedText ConvertText(const TextField& field, std::string_view utf8) {
  const std::string name(field.name);
  std::u32string unencodable;
  ConvertedText converted{platform::Utf8ToAnsi(utf8, &unencodable), {}};

  // The decoder reports a malformed sequence as U+FFFD; only a text that
  // really spells U+FFFD holds it as a character.
  const bool malformed = std::find(unencodable.begin(), unencodable.end(), kReplacementCharacter) != unencodable.end() &&
                         utf8.find(kReplacementCharacterUtf8) == std::string_view::npos;
  if (malformed) {
    converted.error = name + " is not valid UTF-8";
    return converted;
  }
  if (!unencodable.empty()) {
    std::u32string distinct;
    for (char32_t c : unencodable) {
      if (distinct.find(c) == std::u32string::npos) distinct += c;
    }
    converted.error = name + (distinct.size() == 1 ? " contains a character the code page cannot hold: "
                                                   : " contains characters the code page cannot hold: ");
    for (std::size_t k = 0; k < distinct.size(); ++k) {
      if (k > 0) converted.error += ", ";
      converted.error += CodePointName(distinct[k]);
    }
    return converted;
  }
  // The converted length in bytes of the code page (one a character, or two
  // for some on a double-byte page) is what the field must hold, whatever the
  // text's length in UTF-8.
  if (converted.ansi.size() > field.width) {
    converted.error = name + " is " + std::to_string(converted.ansi.size()) + " bytes, the field holds " +
                      std::to_string(field.width);
  }
  return converted;
}

std::optional<gxe::HeaderTexts> ConvertTextArguments(const gxe::HeaderTexts& utf8, std::ostream& err) {
  gxe::HeaderTexts texts;
  bool refused = false;
  for (const TextField& field : kTextFields) {
    const std::optional<std::string>& given = utf8.*field.text;
    if (!given) continue;
    ConvertedText converted = ConvertText(field, *given);
    if (!converted.error.empty()) {
      ReportUsage(err, converted.error);
      refused = true;
      continue;
    }
    texts.*field.text = std::move(converted.ansi);
  }
  if (refused) return std::nullopt;
  return texts;
}

}  // namespace cli
