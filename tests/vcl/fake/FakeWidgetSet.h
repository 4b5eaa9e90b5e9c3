// A widget set with no toolkit behind it: each peer keeps what its control
// handed it, and the test driver plays the user by calling the control's
// sink as a native control would. It decides nothing: what a disabled
// control takes, or which key presses a button, is the component's affair,
// so every user action is passed on.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vcl/peers/WidgetSet.h"

namespace fake {

using namespace vcl::peers;

class FakeControl : public virtual ControlPeer {
 public:
  void SetParent(ControlPeer* p) override { parent = p; }
  void SetBounds(const Rect& r) override {
    bounds = r;
    ++placements;
  }
  void SetEnabled(bool e) override { enabled = e; }
  void SetVisible(bool v) override { visible = v; }
  void SetFont(const FontSpec& f) override { font = f; }
  void SetFocusPolicy(FocusPolicy p) override { focusPolicy = p; }
  void SetAccessibleName(const std::string& name) override { accessibleName = name; }
  void SetSizeLimits(Size s, Size l) override {
    smallest = s;
    largest = l;
  }
  void SetFocus(bool byAccessKey) override;

  ControlPeer* parent = nullptr;
  Rect bounds;
  int placements = 0;  // calls of SetBounds
  bool enabled = true;
  bool visible = false;
  FontSpec font;
  FocusPolicy focusPolicy = FocusPolicy::None;
  std::string accessibleName;
  Size smallest, largest;
  bool focusedByAccessKey = false;
};

class FakeButton : public FakeControl, public ButtonPeer {
 public:
  explicit FakeButton(ButtonSink& s) : sink(s) {}
  void SetCaption(const std::string& c) override { caption = c; }
  ButtonSink& sink;
  std::string caption;
};

class FakeCheckBox : public FakeControl, public CheckBoxPeer {
 public:
  explicit FakeCheckBox(CheckBoxSink& s) : sink(s) {}
  void SetCaption(const std::string& c) override { caption = c; }
  void SetChecked(bool c) override { checked = c; }
  CheckBoxSink& sink;
  std::string caption;
  bool checked = false;
};

class FakeEdit : public FakeControl, public EditPeer {
 public:
  explicit FakeEdit(EditSink& s) : sink(s) {}
  void SetText(const std::string& t) override { text = t; }
  // The user changes the text to `t`, the caret `at` characters from its
  // start (at its end when not given); the box shows what the control
  // keeps, and its caret where the control puts it.
  void UserSets(const std::string& t, std::optional<std::size_t> at = std::nullopt);
  EditSink& sink;
  std::string text;
  std::size_t caret = 0;
};

class FakeTrackBar : public FakeControl, public TrackBarPeer {
 public:
  explicit FakeTrackBar(TrackBarSink& s) : sink(s) {}
  void SetRange(const TrackBarState& s) override { state = s; }
  void SetTicks(const TickState& t) override { ticks = t; }
  // The slider moves to `position` (within its range) and reports it.
  void UserMoves(ScrollAction action, int position);
  TrackBarSink& sink;
  TrackBarState state;
  TickState ticks;
  int notifications = 0;  // UserMoves calls
};

class FakeLabel : public FakeControl, public LabelPeer {
 public:
  explicit FakeLabel(LabelSink& s) : sink(s) {}
  void SetCaption(const std::string& c, bool key) override {
    caption = c;
    accessKey = key;
  }
  void SetFocusControl(ControlPeer* c) override { focusControl = c; }
  // Every character is 6 pixels wide and the line is the font's character
  // height plus 3 (13 for the default font).
  Size TextExtent(const std::string& text) const override;
  LabelSink& sink;
  std::string caption;
  bool accessKey = false;
  ControlPeer* focusControl = nullptr;
};

class FakeGroupBox : public FakeControl, public GroupBoxPeer {
 public:
  void SetCaption(const std::string& c) override { caption = c; }
  std::string caption;
};

class FakeImage : public FakeControl, public ImagePeer {
 public:
  void ShowImage(const IndexedImage& i) override {
    image = i;
    ++shown;
  }
  IndexedImage image;
  int shown = 0;
};

class FakeMainMenu;

class FakeForm : public FakeControl, public FormPeer {
 public:
  explicit FakeForm(FormSink& s) : sink(s) {}
  void SetVisible(bool v) override;
  void SetCaption(const std::string& c) override { caption = c; }
  void SetClientSize(Size s) override { clientSize = s; }
  void SetFrame(const WindowFrame& f) override { frame = f; }
  void SetColor(WindowColor c) override { color = c; }
  void CentreOnScreen() override { ++centred; }
  void SetMenu(MainMenuPeer* m) override { menu = m; }
  void SetTabChain(const std::vector<ControlPeer*>& c) override { tabChain = c; }
  void Activate(bool) override { active = true; }
  void Close() override;
  FormSink& sink;
  std::string caption;
  Size clientSize;
  WindowFrame frame;
  WindowColor color = WindowColor::ButtonFace;
  int centred = 0;
  MainMenuPeer* menu = nullptr;
  std::vector<ControlPeer*> tabChain;
  bool active = false;
};

class FakeMenuItem : public MenuItemPeer {
 public:
  explicit FakeMenuItem(MenuItemSink& s) : sink(s) {}
  void SetCaption(const std::string& c) override { caption = c; }
  void Add(MenuItemPeer& i) override { items.push_back(&i); }
  void Remove(MenuItemPeer& i) override { std::erase(items, &i); }
  MenuItemSink& sink;
  std::string caption;
  std::vector<MenuItemPeer*> items;
};

class FakeMainMenu : public MainMenuPeer {
 public:
  void Add(MenuItemPeer& i) override { items.push_back(&i); }
  void Remove(MenuItemPeer& i) override { std::erase(items, &i); }
  std::vector<MenuItemPeer*> items;
};

// The widget set, with its event queue, its focus and its scripted dialogs.
class FakeWidgetSet : public WidgetSet {
 public:
  static FakeWidgetSet& Instance();

  std::unique_ptr<ApplicationPeer> CreateApplication(ApplicationSink& sink) override;
  std::unique_ptr<FormPeer> CreateForm(FormSink& sink) override { return std::make_unique<FakeForm>(sink); }
  std::unique_ptr<ButtonPeer> CreateButton(ButtonSink& sink) override { return std::make_unique<FakeButton>(sink); }
  std::unique_ptr<CheckBoxPeer> CreateCheckBox(CheckBoxSink& sink) override {
    return std::make_unique<FakeCheckBox>(sink);
  }
  std::unique_ptr<EditPeer> CreateEdit(EditSink& sink) override { return std::make_unique<FakeEdit>(sink); }
  std::unique_ptr<TrackBarPeer> CreateTrackBar(TrackBarSink& sink) override {
    return std::make_unique<FakeTrackBar>(sink);
  }
  std::unique_ptr<LabelPeer> CreateLabel(LabelSink& sink) override { return std::make_unique<FakeLabel>(sink); }
  std::unique_ptr<GroupBoxPeer> CreateGroupBox() override { return std::make_unique<FakeGroupBox>(); }
  std::unique_ptr<ImagePeer> CreateImage() override { return std::make_unique<FakeImage>(); }
  std::unique_ptr<MainMenuPeer> CreateMainMenu() override { return std::make_unique<FakeMainMenu>(); }
  std::unique_ptr<MenuItemPeer> CreateMenuItem(MenuItemSink& sink) override {
    return std::make_unique<FakeMenuItem>(sink);
  }
  std::unique_ptr<TimerPeer> CreateTimer(TimerSink& sink) override;
  std::optional<FileDialogChoice> RunFileDialog(const FileDialogSetup& setup, FileDialogSink& sink) override;
  BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, BoxIcon icon, bool yesNo) override;

  // The calls posted to the event loop, and the delivery of each as the
  // loop delivers an event: a failure goes to the application's sink.
  std::deque<std::function<void()>> posted;
  void Deliver(const std::function<void()>& event);

  // The control with the keyboard focus.
  FakeControl* focus = nullptr;

  // The application's sink, for failures that escape event handling.
  ApplicationSink* application = nullptr;
  // The application's title, as the application peer was last given it.
  std::string applicationTitle;

  // Scripted dialogs.
  std::deque<BoxAnswer> boxAnswers;
  struct Box {
    std::string text, caption;
    BoxIcon icon;
    bool yesNo;
  };
  std::vector<Box> boxes;
  std::deque<std::vector<std::string>> fileDialogAnswers;
  FileDialogSetup lastFileDialog;
  std::vector<std::string> fileDialogWarnings;
};

}  // namespace fake
