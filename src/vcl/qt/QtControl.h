// The Qt widget set: the class library's peers as Qt widgets. Only
// src/vcl/qt includes Qt headers; everything here is glue, no rule of the
// class library.
//
// What the files of the set share: conversions, fonts and the dialogs'
// filters, the base of every control's peer (one widget, owned by the peer,
// placed into its parent's client area), and the functions that make each
// kind of peer for the factory (QtWidgetSet.cpp).
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/peers/WidgetSet.h"

class QObject;

namespace vcl::qt {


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

// The base of every control's peer.

class QtControl : public virtual peers::ControlPeer {
 public:
  explicit QtControl(QWidget* widget) : widget_(widget) {}
  ~QtControl() override;
  QtControl(const QtControl&) = delete;
  QtControl& operator=(const QtControl&) = delete;

  QWidget* Widget() const { return widget_; }
  // Where the widgets of child controls go.
  virtual QWidget* ClientArea() const { return widget_; }

  void SetParent(peers::ControlPeer* parent) override;
  void SetBounds(const peers::Rect& bounds) override;
  void SetEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  void SetFont(const peers::FontSpec& font) override;
  void SetFocusPolicy(peers::FocusPolicy policy) override;
  void SetAccessibleName(const std::string& name) override;
  void SetSizeLimits(peers::Size smallest, peers::Size largest) override;
  void SetFocus(bool byAccessKey) override;

 private:
  QWidget* widget_;
  std::optional<peers::TextColor> color_;
};

// What each family file makes.
// QtForms.cpp
std::unique_ptr<peers::FormPeer> MakeForm(peers::FormSink& sink);
// Whether `object` is the top-level widget of a form's window.
bool IsFormWindow(const QObject* object);
// QtStdCtrls.cpp
std::unique_ptr<peers::GroupBoxPeer> MakeGroupBox();
std::unique_ptr<peers::ButtonPeer> MakeButton(peers::ButtonSink& sink);
std::unique_ptr<peers::CheckBoxPeer> MakeCheckBox(peers::CheckBoxSink& sink);
std::unique_ptr<peers::EditPeer> MakeEdit(peers::EditSink& sink);
std::unique_ptr<peers::LabelPeer> MakeLabel(peers::LabelSink& sink);
// QtComCtrls.cpp
std::unique_ptr<peers::TrackBarPeer> MakeTrackBar(peers::TrackBarSink& sink);
// QtExtCtrls.cpp
std::unique_ptr<peers::ImagePeer> MakeImage();
std::unique_ptr<peers::TimerPeer> MakeTimer(peers::TimerSink& sink);
// QtMenus.cpp
std::unique_ptr<peers::MainMenuPeer> MakeMainMenu();
std::unique_ptr<peers::MenuItemPeer> MakeMenuItem(peers::MenuItemSink& sink);
// QtApplication.cpp
std::unique_ptr<peers::ApplicationPeer> MakeApplication(peers::ApplicationSink& sink);
// QtDialogs.cpp
std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                     peers::FileDialogSink& sink);
peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon, bool yesNo);

}  // namespace vcl::qt
