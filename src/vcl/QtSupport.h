// What the class library's sources share on the Qt side: text conversion
// between ANSI bytes and QString, property value checks, fonts, and the
// container widget of a control. Not part of the public interface; the
// library's tests may include it to look at the widgets.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <string>

#include "vcl/Classes.h"

class QWidget;

namespace vcl::detail {

// ANSI bytes to text, one byte one character (the edit boxes' rule).
QString AnsiToQString(const AnsiString& bytes);
// Text to ANSI bytes, one byte per character: a UTF-16 surrogate pair is one
// character, and a character the code page lacks (or a lone surrogate) is '?'.
AnsiString QStringToAnsi(const QString& text);

// Captions, messages and paths: bytes that form valid UTF-8 are taken as
// UTF-8 (paths are the file system's own strings), anything else as ANSI.
QString DisplayText(const AnsiString& bytes);
// A path chosen in a dialog back to the file system's bytes.
AnsiString PathBytes(const QString& path);

// A caption without its access-key marks: "&&" becomes "&", a single '&'
// goes. For screen readers and for places that show no access key.
QString StripAccessKey(const QString& caption);

// Property values of a window description, checked for their kind; a value
// of the wrong kind throws vcl::Exception naming the property.
int IntValue(const std::string& name, const PropValue& value);
bool BoolValue(const std::string& name, const PropValue& value);
const std::string& StringValue(const std::string& name, const PropValue& value);
const std::string& IdentValue(const std::string& name, const PropValue& value);
const std::vector<std::string>& SetValue(const std::string& name, const PropValue& value);
[[noreturn]] void ThrowBadValue(const std::string& name, const PropValue& value);
[[noreturn]] void ThrowUnknownProperty(const std::string& name);
[[noreturn]] void ThrowUnknownEvent(const std::string& name);

// "MS Sans Serif" and friends are Windows bitmap fonts that Linux lacks; they
// are drawn in an installed sans-serif font instead. Safe to call repeatedly.
void InstallFontSubstitutes();
// The pixel size that stands in for a character height of `height` pixels.
int PixelSizeForCharacterHeight(int height);
// The font in which `text` (access-key marks aside) fits into `width`
// pixels: `font` itself, or one smaller by whole pixels, down to two thirds
// of its size. The layout's fixed boxes were measured with a narrower font
// than Linux has; a caption is better a little smaller than cut off.
QFont FittedFont(QFont font, const QString& text, int width);
// Applies one "Font.*" property to the widget's font. Returns false when
// `name` is not a font property.
bool ApplyFontProperty(QWidget* widget, const std::string& name, const PropValue& value);

// A dialog filter "Description|pattern;pattern|..." as Qt name filters
// "Description (pattern pattern)"; "*.*" means every file and becomes "*".
QStringList NameFilters(const AnsiString& filter);
// A default extension as a suffix: "*.gxe", ".gxe" and "gxe" give "gxe".
QString DefaultSuffix(const AnsiString& defaultExt);

}  // namespace vcl::detail
