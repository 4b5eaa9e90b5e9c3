// The Qt widget set: what its peers are built from, and what the tests of the
// Qt backend (and the window tests) may look at. Only src/vcl/qt includes Qt
// headers; everything here is glue, no rule of the class library.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "vcl/peers/DialogPeer.h"
#include "vcl/peers/ImagePeer.h"

class QAction;
class QMenuBar;
class QWidget;

namespace vcl {
class TControl;
class TForm;
class TMainMenu;
class TMenuItem;
}  // namespace vcl

namespace vcl::qt {

// The widget that shows a control (null for a control of another widget set).
QWidget* WidgetOf(const TControl& control);
// The widget that a form's controls go into.
QWidget* ClientAreaOf(const TForm& form);
// The bar that shows a menu, and the action that stands for a menu item.
QMenuBar* MenuBarOf(const TMainMenu& menu);
QAction* ActionOf(const TMenuItem& item);

// UTF-8 to text and back.
QString FromUtf8(const std::string& text);
std::string ToUtf8(const QString& text);
// A path chosen in a dialog back to the file system's bytes, and back.
std::string PathBytes(const QString& path);
QString PathText(const std::string& bytes);

// A caption without its access-key marks: "&&" becomes "&", a single '&' goes.
QString StripAccessKey(const QString& caption);
// The picture as an image of Qt's, in its own colour table.
QImage ToQImage(const peers::IndexedImage& picture);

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

// The filters of a file dialog as Qt name filters "Description (pattern
// pattern)", the form Qt matches names by; "*.*" means every file and
// becomes "*".
QStringList NameFilters(const std::vector<peers::FileFilter>& filters);
// The same filters as the dialog's type list shows them: each description
// exactly as given ("All Files (*.*)"), or its patterns as written when it
// has none.
QStringList FilterNames(const std::vector<peers::FileFilter>& filters);

}  // namespace vcl::qt
