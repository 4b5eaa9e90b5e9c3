// What the files of the Qt widget set share (QtControl.h): conversions,
// fonts and the dialogs' filters, and the base of every control's peer,
// which mirrors what every control hands it (bounds, enabled, visible,
// font, focus, accessible name).
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>
#include <optional>

#include "vcl/Text.h"
#include "vcl/qt/QtControl.h"

namespace vcl::qt {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string PathBytes(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString PathText(const std::string& bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QImage ToQImage(const peers::IndexedImage& picture) {
  constexpr int side = peers::IndexedImage::kSide;
  QImage image(side, side, QImage::Format_Indexed8);
  QList<QRgb> colors(256);
  for (int i = 0; i < 256; ++i) colors[i] = 0xFF000000u | picture.colors[static_cast<std::size_t>(i)];
  image.setColorTable(colors);
  for (int row = 0; row < side; ++row) std::memcpy(image.scanLine(row), picture.pixels.data() + row * side, side);
  return image;
}

QString StripAccessKey(const QString& caption) {
  return QString::fromStdString(text::StripAccessKey(caption.toStdString()));
}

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

QFont FittedFont(QFont font, const QString& text, int width) {
  const QString shown = StripAccessKey(text);
  int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  const int smallest = std::max(6, pixels * 2 / 3);
  while (QFontMetrics(font).horizontalAdvance(shown) > width && pixels > smallest) font.setPixelSize(--pixels);
  return font;
}

QStringList NameFilters(const std::vector<peers::FileFilter>& filters) {
  QStringList result;
  for (const peers::FileFilter& filter : filters) {
    const QString description = FromUtf8(filter.description);
    QStringList globs;
    for (const std::string& glob : filter.patterns) {
      const QString pattern = FromUtf8(glob);
      // "*.*" is every file on Windows, but only names with a dot here.
      globs.append(pattern == u"*.*" ? QStringLiteral("*") : pattern);
    }
    if (globs.isEmpty()) globs.append(QStringLiteral("*"));
    const QString qtPatterns = globs.join(u' ');
    // Qt reads the patterns from the last parentheses of the text. A
    // description that names its patterns there gets them in Qt's form;
    // any other description gets them added.
    const QString named = QStringLiteral("(") + FromUtf8(filter.pattern) + QStringLiteral(")");
    if (description.endsWith(named))
      result.append(description.chopped(named.size()) + QStringLiteral("(") + qtPatterns + QStringLiteral(")"));
    else
      result.append(description + QStringLiteral(" (") + qtPatterns + QStringLiteral(")"));
  }
  return result;
}

QStringList FilterNames(const std::vector<peers::FileFilter>& filters) {
  QStringList result;
  for (const peers::FileFilter& filter : filters)
    result.append(FromUtf8(filter.description.empty() ? filter.pattern : filter.description));
  return result;
}

// ---------------------------------------------------------------------------
// QtControl
QtControl::~QtControl() { delete widget_; }

void QtControl::SetParent(peers::ControlPeer* parent) {
  const QRect geometry = widget_->geometry();
  auto* container = dynamic_cast<QtControl*>(parent);
  widget_->setParent(container ? container->ClientArea() : nullptr);
  widget_->setGeometry(geometry);
}

void QtControl::SetBounds(const peers::Rect& bounds) {
  widget_->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

void QtControl::SetEnabled(bool enabled) {
  const QSignalBlocker blocker(widget_);
  widget_->setEnabled(enabled);
}

void QtControl::SetVisible(bool visible) {
  const QSignalBlocker blocker(widget_);
  widget_->setVisible(visible);
}

namespace {

void ApplyTextColor(QWidget* widget, const peers::TextColor& color) {
  std::optional<QColor> fixed;
  switch (color.kind) {
    case peers::TextColor::Kind::System: break;
    case peers::TextColor::Kind::Rgb: fixed = QColor(QRgb(color.rgb)); break;
    case peers::TextColor::Kind::Window: fixed = widget->palette().color(QPalette::Base); break;
    case peers::TextColor::Kind::ButtonFace: fixed = widget->palette().color(QPalette::Button); break;
    case peers::TextColor::Kind::Highlight: fixed = widget->palette().color(QPalette::Highlight); break;
    case peers::TextColor::Kind::HighlightText: fixed = widget->palette().color(QPalette::HighlightedText); break;
    case peers::TextColor::Kind::GrayText: fixed = widget->palette().color(QPalette::PlaceholderText); break;
  }
  QPalette palette = widget->palette();
  // The system's text colours go back in, so that a colour set earlier does
  // not outlive a later setting of the system's own.
  const QPalette system = QApplication::palette(widget);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    if (fixed) {
      palette.setColor(role, *fixed);
      continue;
    }
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setBrush(group, role, system.brush(group, role));
  }
  widget->setPalette(palette);
}

}  // namespace

void QtControl::SetFont(const peers::FontSpec& wanted) {
  if (!wanted.name && !wanted.height && !wanted.pointSize && !wanted.style) {
    // Nothing of its own: the parent's font.
    widget_->setFont(QFont());
  } else {
    QFont font = widget_->font();
    if (wanted.name) {
      InstallFontSubstitutes();
      font.setFamily(FromUtf8(*wanted.name));
    }
    if (wanted.height) font.setPixelSize(PixelSizeForCharacterHeight(*wanted.height));
    if (wanted.pointSize) font.setPointSize(*wanted.pointSize);
    if (wanted.style) {
      font.setBold(*wanted.style & peers::fsBold);
      font.setItalic(*wanted.style & peers::fsItalic);
      font.setUnderline(*wanted.style & peers::fsUnderline);
      font.setStrikeOut(*wanted.style & peers::fsStrikeOut);
    }
    widget_->setFont(font);
  }
  if (wanted.color && wanted.color != color_) ApplyTextColor(widget_, *wanted.color);
  color_ = wanted.color;
}

void QtControl::SetFocusPolicy(peers::FocusPolicy policy) {
  switch (policy) {
    case peers::FocusPolicy::None: widget_->setFocusPolicy(Qt::NoFocus); break;
    case peers::FocusPolicy::Click: widget_->setFocusPolicy(Qt::ClickFocus); break;
    case peers::FocusPolicy::TabAndClick: widget_->setFocusPolicy(Qt::StrongFocus); break;
  }
}

void QtControl::SetAccessibleName(const std::string& name) { widget_->setAccessibleName(FromUtf8(name)); }

void QtControl::SetSizeLimits(peers::Size smallest, peers::Size largest) {
  widget_->setMinimumSize(smallest.width, smallest.height);
  widget_->setMaximumSize(largest.width > 0 ? largest.width : QWIDGETSIZE_MAX,
                          largest.height > 0 ? largest.height : QWIDGETSIZE_MAX);
}

void QtControl::SetFocus(bool byAccessKey) {
  if (byAccessKey) {
    widget_->setFocus(Qt::ShortcutFocusReason);
    widget_->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  } else {
    widget_->setFocus(Qt::OtherFocusReason);
  }
}
}  // namespace vcl::qt
