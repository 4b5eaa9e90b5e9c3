#include <QImage>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPalette>

#include <algorithm>
#include <cstring>

#include "vcl/Text.h"
#include "vcl/qt/QtWidgetSet.h"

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

}  // namespace vcl::qt
