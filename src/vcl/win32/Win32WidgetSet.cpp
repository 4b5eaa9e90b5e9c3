// The Win32 widget set's factory: each kind of peer is made in the file of
// its component family (Win32Forms, Win32StdCtrls, Win32ComCtrls,
// Win32ExtCtrls, Win32Menus, Win32Dialogs, Win32Application); what they
// share is in Win32Control.
#include "vcl/win32/Win32Control.h"

namespace vcl::win32 {

namespace {

class Win32WidgetSet : public peers::WidgetSet {
 public:
  std::unique_ptr<peers::ApplicationPeer> CreateApplication(peers::ApplicationSink& sink) override {
    return MakeApplication(sink);
  }
  std::unique_ptr<peers::FormPeer> CreateForm(peers::FormSink& sink) override {
    return MakeForm(sink);
  }
  std::unique_ptr<peers::ButtonPeer> CreateButton(peers::ButtonSink& sink) override { return MakeButton(sink); }
  std::unique_ptr<peers::CheckBoxPeer> CreateCheckBox(peers::CheckBoxSink& sink) override {
    return MakeCheckBox(sink);
  }
  std::unique_ptr<peers::EditPeer> CreateEdit(peers::EditSink& sink) override { return MakeEdit(sink); }
  std::unique_ptr<peers::TrackBarPeer> CreateTrackBar(peers::TrackBarSink& sink) override {
    return MakeTrackBar(sink);
  }
  std::unique_ptr<peers::LabelPeer> CreateLabel(peers::LabelSink& sink) override { return MakeLabel(sink); }
  std::unique_ptr<peers::GroupBoxPeer> CreateGroupBox() override { return MakeGroupBox(); }
  std::unique_ptr<peers::ImagePeer> CreateImage() override { return MakeImage(); }
  std::unique_ptr<peers::MainMenuPeer> CreateMainMenu() override { return MakeMainMenu(); }
  std::unique_ptr<peers::MenuItemPeer> CreateMenuItem(peers::MenuItemSink& sink) override {
    return MakeMenuItem(sink);
  }
  std::unique_ptr<peers::TimerPeer> CreateTimer(peers::TimerSink& sink) override {
    return MakeTimer(sink);
  }
  std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                       peers::FileDialogSink& sink) override {
    return win32::RunFileDialog(setup, sink);
  }
  peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon,
                                 bool yesNo) override {
    return win32::RunMessageBox(text, caption, icon, yesNo);
  }
};

}  // namespace

}  // namespace vcl::win32

// The Win32 widget set is the one of every program that links this library.
// Never destroyed, as its registries: a component made at the program's end
// (by a static object as it goes) still gets its peer from it.
vcl::peers::WidgetSet& vcl::peers::WidgetSet::Current() {
  static auto* const widgetSet = new vcl::win32::Win32WidgetSet;
  return *widgetSet;
}
