#include "vcl/QtSupport.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPalette>
#include <QStringDecoder>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/ansi.h"
#include "vcl/Exception.h"

namespace vcl::detail {

QString AnsiToQString(const AnsiString& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  // Every character of the code page lies in the Basic Multilingual Plane,
  // so one byte is always one UTF-16 unit.
  for (const char byte : bytes)
    text.append(QChar(static_cast<char16_t>(platform::AnsiToUnicode(static_cast<unsigned char>(byte)))));
  return text;
}

AnsiString QStringToAnsi(const QString& text) {
  AnsiString bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text.at(i);
    char32_t character = unit.unicode();
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      character = QChar::surrogateToUcs4(unit, text.at(i + 1));
      ++i;
    } else if (unit.isSurrogate()) {
      bytes.push_back(platform::kUnencodableReplacement);
      continue;
    }
    const int byte = platform::UnicodeToAnsi(character);
    bytes.push_back(byte < 0 ? platform::kUnencodableReplacement : static_cast<char>(byte));
  }
  return bytes;
}

QString DisplayText(const AnsiString& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!decoder.hasError()) return text;
  return AnsiToQString(bytes);
}

AnsiString PathBytes(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return AnsiString(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString StripAccessKey(const QString& caption) {
  QString text;
  text.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption.at(i) == u'&') {
      if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
        text.append(u'&');
        ++i;
      }
      continue;
    }
    text.append(caption.at(i));
  }
  return text;
}

namespace {

const char* KindName(PropValue::Kind kind) {
  switch (kind) {
    case PropValue::Kind::Integer: return "an integer";
    case PropValue::Kind::Boolean: return "a boolean";
    case PropValue::Kind::String: return "a string";
    case PropValue::Kind::Identifier: return "an identifier";
    case PropValue::Kind::Set: return "a set";
    case PropValue::Kind::Bytes: return "binary data";
  }
  return "a value";
}

void Expect(const std::string& name, const PropValue& value, PropValue::Kind kind) {
  if (value.kind != kind)
    throw Exception("Invalid property value for " + name + ": " + KindName(value.kind) + " where " + KindName(kind) +
                    " belongs");
}

}  // namespace

int IntValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::Integer);
  return static_cast<int>(value.integer);
}

bool BoolValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::Boolean);
  return value.boolean;
}

const std::string& StringValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::String);
  return value.text;
}

const std::string& IdentValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::Identifier);
  return value.text;
}

const std::vector<std::string>& SetValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::Set);
  return value.items;
}

void ThrowBadValue(const std::string& name, const PropValue& value) {
  std::string shown;
  switch (value.kind) {
    case PropValue::Kind::Integer: shown = std::to_string(value.integer); break;
    case PropValue::Kind::Boolean: shown = value.boolean ? "True" : "False"; break;
    case PropValue::Kind::String: shown = "'" + value.text + "'"; break;
    case PropValue::Kind::Identifier: shown = value.text; break;
    case PropValue::Kind::Set: {
      shown = "[";
      for (std::size_t i = 0; i < value.items.size(); ++i) shown += (i ? ", " : "") + value.items[i];
      shown += "]";
      break;
    }
    case PropValue::Kind::Bytes: shown = std::to_string(value.bytes.size()) + " bytes"; break;
  }
  throw Exception("Invalid property value " + shown + " for " + name);
}

void ThrowUnknownProperty(const std::string& name) { throw Exception("Property " + name + " does not exist"); }

void ThrowUnknownEvent(const std::string& name) { throw Exception("Event " + name + " does not exist"); }

void InstallFontSubstitutes() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // DejaVu Sans comes first because our install scripts guarantee it, so the
  // fixed layout is measured against the same glyphs on every machine.
  const QStringList substitutes{"DejaVu Sans", "Liberation Sans", "Arial", "Sans Serif"};
  for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2"})
    QFont::insertSubstitutions(QString::fromLatin1(family), substitutes);
}

int PixelSizeForCharacterHeight(int height) {
  // DejaVu Sans is wider than the bitmap font the layout was drawn for; one
  // pixel less keeps every caption inside its fixed box.
  return std::max(1, height - 1);
}

namespace {

struct NamedColor {
  const char* name;
  QPalette::ColorRole role;  // the system colour it stands for, or NoRole
  QRgb rgb;
};

// The colour names a description may use. System colours follow the palette;
// the fixed ones are the usual sixteen.
constexpr NamedColor kColors[] = {
    {"clWindowText", QPalette::WindowText, 0}, {"clBtnText", QPalette::ButtonText, 0},
    {"clWindow", QPalette::Base, 0},           {"clBtnFace", QPalette::Button, 0},
    {"clHighlightText", QPalette::HighlightedText, 0}, {"clHighlight", QPalette::Highlight, 0},
    {"clGrayText", QPalette::PlaceholderText, 0},
    {"clBlack", QPalette::NoRole, 0x000000},   {"clMaroon", QPalette::NoRole, 0x800000},
    {"clGreen", QPalette::NoRole, 0x008000},   {"clOlive", QPalette::NoRole, 0x808000},
    {"clNavy", QPalette::NoRole, 0x000080},    {"clPurple", QPalette::NoRole, 0x800080},
    {"clTeal", QPalette::NoRole, 0x008080},    {"clGray", QPalette::NoRole, 0x808080},
    {"clSilver", QPalette::NoRole, 0xC0C0C0},  {"clRed", QPalette::NoRole, 0xFF0000},
    {"clLime", QPalette::NoRole, 0x00FF00},    {"clYellow", QPalette::NoRole, 0xFFFF00},
    {"clBlue", QPalette::NoRole, 0x0000FF},    {"clFuchsia", QPalette::NoRole, 0xFF00FF},
    {"clAqua", QPalette::NoRole, 0x00FFFF},    {"clWhite", QPalette::NoRole, 0xFFFFFF},
};

// The colour that a Font.Color value names, or none for the system's own
// text colours, which differ between kinds of text (a label's, an edit's).
std::optional<QColor> NamedTextColor(const QWidget* widget, const std::string& name, const PropValue& value) {
  if (value.kind == PropValue::Kind::Integer) {
    // A TColor number: 0x00BBGGRR.
    const auto bgr = static_cast<std::uint32_t>(value.integer);
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  }
  const std::string& ident = IdentValue(name, value);
  for (const NamedColor& entry : kColors) {
    if (ident != entry.name) continue;
    if (entry.role == QPalette::WindowText || entry.role == QPalette::ButtonText) return std::nullopt;
    if (entry.role == QPalette::NoRole) return QColor(entry.rgb);
    return widget->palette().color(entry.role);
  }
  ThrowBadValue(name, value);
}

void ApplyTextColor(QWidget* widget, const std::string& name, const PropValue& value) {
  const std::optional<QColor> color = NamedTextColor(widget, name, value);
  QPalette palette = widget->palette();
  // The system's text colours go back in, so that a colour set earlier does
  // not outlive a later setting of the system's own.
  const QPalette system = QApplication::palette(widget);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    if (color) {
      palette.setColor(role, *color);
      continue;
    }
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setBrush(group, role, system.brush(group, role));
  }
  widget->setPalette(palette);
}

}  // namespace

bool ApplyFontProperty(QWidget* widget, const std::string& name, const PropValue& value) {
  if (name.rfind("Font.", 0) != 0) return false;
  QFont font = widget->font();
  if (name == "Font.Charset") {
    // Text is converted to Unicode before Qt sees it; the character set of
    // the font has nothing left to select.
    static const char* const kCharsets[] = {"DEFAULT_CHARSET", "ANSI_CHARSET", "SYMBOL_CHARSET", "OEM_CHARSET"};
    const std::string& ident = IdentValue(name, value);
    if (std::none_of(std::begin(kCharsets), std::end(kCharsets), [&](const char* c) { return ident == c; }))
      ThrowBadValue(name, value);
    return true;
  }
  if (name == "Font.Color") {
    ApplyTextColor(widget, name, value);
    return true;
  }
  if (name == "Font.Height") {
    const int height = IntValue(name, value);
    if (height < 0) {
      font.setPixelSize(PixelSizeForCharacterHeight(-height));
    } else if (height > 0) {
      // A positive height is the whole cell; the character is about 11/13 of it.
      font.setPixelSize(PixelSizeForCharacterHeight(std::max(1, height * 11 / 13)));
    } else {
      ThrowBadValue(name, value);
    }
  } else if (name == "Font.Size") {
    const int points = IntValue(name, value);
    if (points <= 0) ThrowBadValue(name, value);
    font.setPointSize(points);
  } else if (name == "Font.Name") {
    InstallFontSubstitutes();
    font.setFamily(QString::fromStdString(StringValue(name, value)));
  } else if (name == "Font.Style") {
    bool bold = false, italic = false, underline = false, strikeOut = false;
    for (const std::string& style : SetValue(name, value)) {
      if (style == "fsBold") bold = true;
      else if (style == "fsItalic") italic = true;
      else if (style == "fsUnderline") underline = true;
      else if (style == "fsStrikeOut") strikeOut = true;
      else ThrowBadValue(name, value);
    }
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
  } else if (name == "Font.Pitch") {
    IdentValue(name, value);
    return true;
  } else {
    ThrowUnknownProperty(name);
  }
  widget->setFont(font);
  return true;
}

QFont FittedFont(QFont font, const QString& text, int width) {
  const QString shown = StripAccessKey(text);
  int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  const int smallest = std::max(6, pixels * 2 / 3);
  while (QFontMetrics(font).horizontalAdvance(shown) > width && pixels > smallest) font.setPixelSize(--pixels);
  return font;
}

}  // namespace vcl::detail
