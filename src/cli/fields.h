// The three text fields as the command line names them, and the conversion
// of a command-line text into the bytes a field holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "gxe/fileops.h"
#include "gxe/header.h"

namespace cli {

// Everything the tool knows of a text field, in one place: its name (the
// option without its dashes, and the word in reports), where it lies in the
// header, and the HeaderTexts member that carries its text.
struct TextField {
  std::string_view name;
  std::size_t offset;
  std::size_t width;
  std::optional<std::string> gxe::HeaderTexts::*text;
};

inline constexpr TextField kIdField{"id", offsetof(gxe::GxeHeader, Game_ID), gxe::kGameIdWidth,
                                    &gxe::HeaderTexts::id};
inline constexpr TextField kTitleField{"title", offsetof(gxe::GxeHeader, Game_Name), gxe::kGameNameWidth,
                                       &gxe::HeaderTexts::name};
inline constexpr TextField kCompanyField{"company", offsetof(gxe::GxeHeader, Game_Company_Name),
                                         gxe::kGameCompanyNameWidth, &gxe::HeaderTexts::companyName};

// In header order, which is also the order of every listing.
inline constexpr std::array<TextField, 3> kTextFields = {kIdField, kTitleField, kCompanyField};

// The field's bytes inside a header image.
std::span<const std::uint8_t> FieldBytes(const gxe::GxeHeader& image, const TextField& field);

// The field's text for people: the field's text decoded from the code page.
std::string FieldTextUtf8(const gxe::GxeHeader& image, const TextField& field);

// A command-line text converted for one field: the code-page bytes, or why it
// cannot be stored. Nothing is ever cut or replaced silently: a text that is
// too long, holds a character the code page lacks or is not UTF-8 at all is
// refused as a whole.
struct ConvertedText {
  std::string ansi;
  std::string error;  // empty when the text can be stored
};
ConvertedText ConvertText(const TextField& field, std::string_view utf8);

// Converts the texts given on the command line (UTF-8, only the fields named
// there set) into the code-page texts to store. On any refusal writes one
// line per problem to err and gives std::nullopt.
std::optional<gxe::HeaderTexts> ConvertTextArguments(const gxe::HeaderTexts& utf8, std::ostream& err);

}  // namespace cli
