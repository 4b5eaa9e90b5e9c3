// The three text fields as the command line names them, and the conversion
// of a command-line text into the bytes a field holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "gxe/fileops.h"
#include "gxe/header.h"

namespace cli {

enum class TextField { Id, Title, Company };

inline constexpr std::array<TextField, 3> kTextFields = {TextField::Id, TextField::Title, TextField::Company};

// The field's name on the command line and in reports: "id", "title", "company".
std::string_view FieldName(TextField field);

// The field's bytes inside a header image; their count is the field's width.
std::span<const std::uint8_t> FieldBytes(const gxe::GxeHeader& image, TextField field);

// The field's width in bytes, taken from the header layout itself.
std::size_t FieldWidth(TextField field);

// The slot of HeaderTexts that fills this field.
std::optional<std::string>& TextSlot(gxe::HeaderTexts& texts, TextField field);

// The field's text for people: the field's text decoded from the code page.
std::string FieldTextUtf8(const gxe::GxeHeader& image, TextField field);

// A command-line text converted for one field: the code-page bytes, or why it
// cannot be stored. Nothing is ever cut or replaced silently: a text that is
// too long, holds a character the code page lacks or is not UTF-8 at all is
// refused as a whole.
struct ConvertedText {
  std::string ansi;
  std::string error;  // empty when the text can be stored
};
ConvertedText ConvertText(TextField field, std::string_view utf8);

// The texts given on the command line, UTF-8, for the fields named there.
struct TextArguments {
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<std::string> company;
};

// Converts every given text; on any refusal writes one line per problem to
// err and gives std::nullopt.
std::optional<gxe::HeaderTexts> ConvertTextArguments(const TextArguments& arguments, std::ostream& err);

}  // namespace cli
