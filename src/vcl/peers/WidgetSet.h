// The widget set: makes the peers of one platform. Exactly one widget set is
// linked into a program (src/vcl/qt on Linux, src/vcl/win32 on Windows,
// src/vcl/web in the browser; the rule tests may link a fake one); the class
// library asks for it through WidgetSet::Current().
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "vcl/peers/ApplicationPeer.h"
#include "vcl/peers/ButtonPeer.h"
#include "vcl/peers/CheckBoxPeer.h"
#include "vcl/peers/DialogPeer.h"
#include "vcl/peers/EditPeer.h"
#include "vcl/peers/FormPeer.h"
#include "vcl/peers/GroupBoxPeer.h"
#include "vcl/peers/ImagePeer.h"
#include "vcl/peers/LabelPeer.h"
#include "vcl/peers/MenuPeer.h"
#include "vcl/peers/TimerPeer.h"
#include "vcl/peers/TrackBarPeer.h"

namespace vcl::peers {

class WidgetSet {
 public:
  virtual ~WidgetSet() = default;

  // The one linked into the program; defined by the widget set itself.
  static WidgetSet& Current();

  // Sets up the platform's application object unless one exists already.
  virtual std::unique_ptr<ApplicationPeer> CreateApplication(ApplicationSink& sink) = 0;

  virtual std::unique_ptr<FormPeer> CreateForm(FormSink& sink) = 0;
  virtual std::unique_ptr<ButtonPeer> CreateButton(ButtonSink& sink) = 0;
  virtual std::unique_ptr<CheckBoxPeer> CreateCheckBox(CheckBoxSink& sink) = 0;
  virtual std::unique_ptr<EditPeer> CreateEdit(EditSink& sink) = 0;
  virtual std::unique_ptr<TrackBarPeer> CreateTrackBar(TrackBarSink& sink) = 0;
  virtual std::unique_ptr<LabelPeer> CreateLabel(LabelSink& sink) = 0;
  virtual std::unique_ptr<GroupBoxPeer> CreateGroupBox() = 0;
  virtual std::unique_ptr<ImagePeer> CreateImage() = 0;
  virtual std::unique_ptr<MainMenuPeer> CreateMainMenu() = 0;
  virtual std::unique_ptr<MenuItemPeer> CreateMenuItem(MenuItemSink& sink) = 0;
  virtual std::unique_ptr<TimerPeer> CreateTimer(TimerSink& sink) = 0;

  // Runs a modal file dialog; the choice, or nothing when cancelled.
  virtual std::optional<FileDialogChoice> RunFileDialog(const FileDialogSetup& setup, FileDialogSink& sink) = 0;
  // Runs a modal message box centred on the screen: with Yes (default,
  // Enter) and No (Esc) when `yesNo`, otherwise with OK for both.
  virtual BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                  bool yesNo) = 0;
};

}  // namespace vcl::peers
