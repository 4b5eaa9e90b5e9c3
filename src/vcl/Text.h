// Texts on their way to the screen: captions, messages and paths as the
// widget set shows them (UTF-8), and access-key marks.
#pragma once

#include <string>

#include "vcl/Classes.h"

namespace vcl::text {

// Captions, messages and paths: bytes that form valid UTF-8 are taken as
// UTF-8 (paths are the file system's own strings), anything else as ANSI.
std::string DisplayText(const AnsiString& bytes);

// A caption without its access-key marks: "&&" becomes "&", a single '&'
// goes. For screen readers and for places that show no access key.
std::string StripAccessKey(const std::string& caption);

// The character a caption's '&' marks as its access key ("&&" marks none),
// or 0 when it marks none.
char32_t AccessKey(const std::string& caption);

// The text without the blanks (spaces, tabs, line ends) at its ends.
std::string Trimmed(const std::string& text);

// The number of characters of well-formed UTF-8 text.
std::size_t CharacterCount(const std::string& utf8);

// The first `characters` characters of well-formed UTF-8 text.
std::string FirstCharacters(const std::string& utf8, std::size_t characters);

// UTF-8 text as its characters, a byte that starts no character as U+FFFD;
// and back.
std::u32string Characters(const std::string& utf8);
std::string Utf8(const std::u32string& characters);

}  // namespace vcl::text
