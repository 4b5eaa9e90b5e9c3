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

}  // namespace

std::string_view FieldName(TextField field) {
  switch (field) {
    case TextField::Id:
      return "id";
    case TextField::Title:
      return "title";
    case TextField::Company:
      return "company";
  }
  return {};
}

std::span<const std::uint8_t> FieldBytes(const gxe::GxeHeader& image, TextField field) {
  switch (field) {
    case TextField::Id:
      return image.Game_ID;
    case TextField::Title:
      return image.Game_Name;
    case TextField::Company:
      return image.Game_Company_Name;
  }
  return {};
}

std::size_t FieldWidth(TextField field) { return FieldBytes(gxe::GxeHeader{}, field).size(); }

std::optional<std::string>& TextSlot(gxe::HeaderTexts& texts, TextField field) {
  switch (field) {
    case TextField::Id:
      return texts.id;
    case TextField::Title:
      return texts.name;
    case TextField::Company:
      break;
  }
  return texts.companyName;
}

std::string FieldTextUtf8(const gxe::GxeHeader& image, TextField field) {
  return platform::AnsiToUtf8(gxe::FieldText(FieldBytes(image, field)));
}

ConvertedText ConvertText(TextField field, std::string_view utf8) {
  const std::string name(FieldName(field));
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
  // One character is one byte in the code page, so the converted length is
  // what the field must hold, whatever the text's length in UTF-8.
  if (converted.ansi.size() > FieldWidth(field)) {
    converted.error = name + " is " + std::to_string(converted.ansi.size()) + " bytes, the field holds " +
                      std::to_string(FieldWidth(field));
  }
  return converted;
}

std::optional<gxe::HeaderTexts> ConvertTextArguments(const TextArguments& arguments, std::ostream& err) {
  gxe::HeaderTexts texts;
  bool refused = false;
  for (TextField field : kTextFields) {
    const std::optional<std::string>& given = field == TextField::Id      ? arguments.id
                                              : field == TextField::Title ? arguments.title
                                                                          : arguments.company;
    if (!given) continue;
    ConvertedText converted = ConvertText(field, *given);
    if (!converted.error.empty()) {
      ReportUsage(err, converted.error);
      refused = true;
      continue;
    }
    TextSlot(texts, field) = std::move(converted.ansi);
  }
  if (refused) return std::nullopt;
  return texts;
}

}  // namespace cli
