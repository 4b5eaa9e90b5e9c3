// The part that every Qt peer of a control shares: one widget, owned by the
// peer, placed into its parent's client area.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

#include "vcl/peers/WidgetSet.h"

namespace vcl::qt {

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

std::unique_ptr<peers::ButtonPeer> MakeButton(peers::ButtonSink& sink);
std::unique_ptr<peers::CheckBoxPeer> MakeCheckBox(peers::CheckBoxSink& sink);
std::unique_ptr<peers::EditPeer> MakeEdit(peers::EditSink& sink);
std::unique_ptr<peers::TrackBarPeer> MakeTrackBar(peers::TrackBarSink& sink);
std::unique_ptr<peers::LabelPeer> MakeLabel(peers::LabelSink& sink);
std::unique_ptr<peers::GroupBoxPeer> MakeGroupBox();
std::unique_ptr<peers::ImagePeer> MakeImage();
std::unique_ptr<peers::FormPeer> MakeForm(peers::FormSink& sink);
std::unique_ptr<peers::MainMenuPeer> MakeMainMenu();
std::unique_ptr<peers::MenuItemPeer> MakeMenuItem(peers::MenuItemSink& sink);
std::unique_ptr<peers::TimerPeer> MakeTimer(peers::TimerSink& sink);
std::unique_ptr<peers::ApplicationPeer> MakeApplication(peers::ApplicationSink& sink);
std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                     peers::FileDialogSink& sink);
peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon, bool yesNo);

}  // namespace vcl::qt
