// The Qt widget set's factory: each kind of peer is made in the file of its
// component family (QtForms, QtStdCtrls, QtComCtrls, QtExtCtrls, QtMenus,
// QtDialogs, QtApplication); what they share is in QtControl.
#include <memory>
#include <optional>

#include "vcl/qt/QtControl.h"

namespace vcl::qt {

namespace {

class QtWidgetSet : public peers::WidgetSet {
 public:
  std::unique_ptr<peers::ApplicationPeer> CreateApplication(peers::ApplicationSink& sink) override {
    return MakeApplication(sink);
  }
  std::unique_ptr<peers::FormPeer> CreateForm(peers::FormSink& sink) override { return MakeForm(sink); }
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
  std::unique_ptr<peers::TimerPeer> CreateTimer(peers::TimerSink& sink) override { return MakeTimer(sink); }
  std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                       peers::FileDialogSink& sink) override {
    return qt::RunFileDialog(setup, sink);
  }
  peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon,
                                 bool yesNo) override {
    return qt::RunMessageBox(text, caption, icon, yesNo);
  }
};

}  // namespace

}  // namespace vcl::qt

// The Qt widget set is the one of every program that links this library.
vcl::peers::WidgetSet& vcl::peers::WidgetSet::Current() {
  static vcl::qt::QtWidgetSet widgetSet;
  return widgetSet;
}
