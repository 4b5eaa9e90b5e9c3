// The web widget set's factory: each kind of peer is made in the file of
// its component family (WebForms, WebStdCtrls, WebComCtrls, WebExtCtrls,
// WebMenus, WebDialogs, WebApplication); what they share is in WebControl.
#include "vcl/web/WebControl.h"

namespace vcl::web {
namespace {

using namespace vcl::peers;

class WebWidgetSet : public WidgetSet {
 public:
  std::unique_ptr<ApplicationPeer> CreateApplication(ApplicationSink& sink) override { return MakeApplication(sink); }
  std::unique_ptr<FormPeer> CreateForm(FormSink& sink) override { return MakeForm(sink); }
  std::unique_ptr<ButtonPeer> CreateButton(ButtonSink& sink) override { return MakeButton(sink); }
  std::unique_ptr<CheckBoxPeer> CreateCheckBox(CheckBoxSink& sink) override { return MakeCheckBox(sink); }
  std::unique_ptr<EditPeer> CreateEdit(EditSink& sink) override { return MakeEdit(sink); }
  std::unique_ptr<TrackBarPeer> CreateTrackBar(TrackBarSink& sink) override { return MakeTrackBar(sink); }
  std::unique_ptr<LabelPeer> CreateLabel(LabelSink& sink) override { return MakeLabel(sink); }
  std::unique_ptr<GroupBoxPeer> CreateGroupBox() override { return MakeGroupBox(); }
  std::unique_ptr<ImagePeer> CreateImage() override { return MakeImage(); }
  std::unique_ptr<MainMenuPeer> CreateMainMenu() override { return MakeMainMenu(); }
  std::unique_ptr<MenuItemPeer> CreateMenuItem(MenuItemSink& sink) override { return MakeMenuItem(sink); }
  std::unique_ptr<TimerPeer> CreateTimer(TimerSink& sink) override { return MakeTimer(sink); }
  std::optional<FileDialogChoice> RunFileDialog(const FileDialogSetup& setup, FileDialogSink& sink) override {
    return web::RunFileDialog(setup, sink);
  }
  BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, BoxIcon icon, bool yesNo) override {
    return web::RunMessageBox(text, caption, icon, yesNo);
  }
};

}  // namespace
}  // namespace vcl::web

namespace vcl::peers {

// This definition is what makes a program linked with it use the web widgets. The one object is
// made on first use and holds no data of its own.
WidgetSet& WidgetSet::Current() {
  static vcl::web::WebWidgetSet set;
  return set;
}

}  // namespace vcl::peers
