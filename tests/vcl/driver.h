// The rule tests of the class library drive its components through a
// widget-set driver: what the user does to a native control, and what the
// native control shows. The tests here run on a fake widget set; another
// widget set runs the same tables by linking its own driver (TheDriver).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "test_clock.h"
#include "vcl/vcl.h"

namespace vcl_rules {

enum class Key { Space, Return, Enter, Escape, Left, Right, PageUp, PageDown, Home, End, Tab };

struct KeyPress {
  Key key;
  bool shift = false;
  bool keypad = false;      // Enter on the keypad
  bool autoRepeat = false;  // a key held down
};

class Driver {
 public:
  virtual ~Driver() = default;

  // A test begins: the driver forgets what earlier ones left.
  virtual void BeginTest() {}

  // What a widget set may be unable to show. A test that needs one the
  // widget set lacks is skipped with the reason Lacks gives.
  enum class Capability {
    FakeTextMetrics,        // text measured at the fake set's 6 pixels a character
    EmptyDialogFolder,      // a file dialog given no folder reads back as having none
    NullCharacterPaste,     // a null character can be pasted into an edit box
    LabelledAccessibleNames,  // an edit box's accessible name read back through the system's layer
    TypedFilePaths,         // a file dialog takes a path typed into it, and shows its set-up
    LineBreaksInEdit,       // an edit box holds a carriage return and a line feed as characters
    FileDrops,              // a file can be dropped onto a window by a path of the test's
  };
  virtual std::optional<std::string> Lacks(Capability /*capability*/) { return std::nullopt; }
  // Why a widget set of the system's own fonts lacks FakeTextMetrics.
  static constexpr const char* kSystemTextMetrics =
      "the expected sizes are the fake widget set's own text metrics (6 pixels a character)";

  // The window on the screen and active, so that keys reach it.
  virtual void ShowActive(vcl::TForm& form) = 0;

  // What the native controls show.
  virtual bool ShownChecked(const vcl::TCheckBox& box) = 0;
  virtual int ShownPosition(const vcl::TTrackBar& bar) = 0;
  virtual int ShownMin(const vcl::TTrackBar& bar) = 0;
  virtual int ShownMax(const vcl::TTrackBar& bar) = 0;
  virtual std::string ShownText(const vcl::TEdit& edit) = 0;  // UTF-8
  virtual bool ShownEnabled(const vcl::TControl& control) = 0;
  virtual bool ShownVisible(const vcl::TControl& control) = 0;
  virtual std::string ShownCaption(const vcl::TControl& control) = 0;  // UTF-8
  // The name the system shows for the program beside its windows: its
  // button on the taskbar, its name on an X11 desktop, its browser tab.
  virtual std::string ShownProgramName() = 0;  // UTF-8
  // Where the native control sits in its parent's client area, in pixels at
  // 96 DPI as the description gives them.
  virtual vcl::peers::Rect ShownBounds(const vcl::TControl& control) = 0;
  virtual std::string AccessibleName(const vcl::TControl& control) = 0;
  virtual bool HasFocus(const vcl::TWinControl& control) = 0;

  // Which way the page keys move a slider is the platform's own convention:
  // Page Up goes towards Max on X11, towards Min on Windows.
  virtual bool PageUpMovesTowardsMin() { return false; }

  // What the user does.
  virtual void Click(vcl::TControl& control) = 0;
  // A key while `control` has the focus.
  virtual void PressKey(vcl::TWinControl& control, KeyPress key) = 0;
  // Alt+letter in the window of `form`.
  virtual void PressAccessKey(vcl::TForm& form, char letter) = 0;
  // A click on the slider's groove after (or before) the thumb.
  virtual void ClickBesideThumb(vcl::TTrackBar& bar, bool after) = 0;
  // The thumb pressed, dragged to `position`, and let go.
  virtual void DragThumb(vcl::TTrackBar& bar, int position, bool release) = 0;
  // How many scroll notifications the native slider sent since the last
  // call. Which actions send how many is the slider's own affair (one per
  // key on one, a step and an end of tracking on another); each of them is
  // one OnChange.
  virtual int TakeScrollNotifications(const vcl::TTrackBar& bar) = 0;
  // Typed at the end of the text, one character after the other.
  virtual void Type(vcl::TEdit& edit, const std::string& utf8) = 0;
  // Pasted before character `at` of the text, or at its end.
  virtual void Paste(vcl::TEdit& edit, const std::string& utf8, std::optional<int> at) = 0;
  void Paste(vcl::TEdit& edit, const std::string& utf8) { Paste(edit, utf8, std::nullopt); }
  // Where the box shows its caret, in characters from the start of the
  // text; nullopt where the widget set has no caret.
  virtual std::optional<int> ShownCaret(const vcl::TEdit& /*edit*/) { return std::nullopt; }
  virtual void ChooseMenuItem(vcl::TMenuItem& item) = 0;
  // The file at `path` dragged onto the window of `form` and dropped there.
  virtual void DropFile(vcl::TForm& /*form*/, const std::string& /*path*/) {
    throw std::logic_error("this widget set's driver drops no files");
  }
  // Delivers an event of the widget set whose own handling fails.
  virtual void DeliverFailingEvent(const std::function<void()>& fail) = 0;

  // The real dialogs, answered as a user would.
  // The next message boxes are answered so, in order.
  virtual void AnswerBoxes(const std::vector<vcl::peers::BoxAnswer>& answers) = 0;
  // The next file dialog gets these paths typed and accepted one after the
  // other until one is taken (cancelled when none is).
  virtual void AnswerFileDialog(const std::vector<std::string>& typedPaths) = 0;
  // What the last file dialog was set up with, and the warnings it showed.
  virtual vcl::peers::FileDialogSetup LastFileDialog() = 0;
  virtual std::vector<std::string> FileDialogWarnings() = 0;
  // Whether the last file dialog's window belonged to the window of `form`.
  virtual bool LastFileDialogOwnedBy(const vcl::TForm& form) = 0;
  // The captions of those warnings, and the title of the dialog they were
  // shown over; nullopt where the widget set has no dialog of its own.
  struct WarningCaptions {
    std::vector<std::string> captions;
    std::string dialogTitle;
  };
  virtual std::optional<WarningCaptions> FileDialogWarningCaptions() { return std::nullopt; }
  struct ShownBox {
    std::string text;
    std::string caption;
    vcl::peers::BoxIcon icon;
    bool yesNo;
  };
  virtual std::vector<ShownBox> ShownBoxes() = 0;
};

// The driver of the widget set linked into the test program.
Driver& TheDriver();

struct BoxCall {
  std::string text;
  std::string caption;
  unsigned flags;
};

// Skips a test of a RuleTest (from the test's own body) where the widget set
// lacks what it checks.
#define VCL_SKIP_UNLESS(capability)                                              \
  if (const auto why = driver.Lacks(vcl_rules::Driver::Capability::capability)) \
  GTEST_SKIP() << *why

// Every test starts with empty hooks, timers on the test clock, and message
// boxes recorded instead of shown (a test that wants the widget set's boxes
// clears the hook).
class RuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheDriver().BeginTest();
    vcl::Hooks() = vcl::UiHooks{};
    vcl::Hooks().messageBox = [this](const vcl::AnsiString& text, const vcl::AnsiString& caption, unsigned flags) {
      boxes.push_back({text, caption, flags});
      return answer;
    };
    vcl_testing::TestClock::Use();
  }
  void TearDown() override { vcl::Hooks() = vcl::UiHooks{}; }

  Driver& driver = TheDriver();
  std::vector<BoxCall> boxes;
  int answer = vcl::IDOK;
};

inline std::unique_ptr<vcl::TForm> MakeForm(int clientWidth = 400, int clientHeight = 200) {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(clientHeight);
  return form;
}

template <class T>
T* Place(vcl::TForm& form, vcl::TWinControl* parent = nullptr) {
  auto* control = new T(&form);
  control->SetParent(parent ? parent : &form);
  // Something to click: a native button without area takes no click, nor
  // has a slider without area a thumb to drag.
  if constexpr (std::is_same_v<T, vcl::TButton> || std::is_same_v<T, vcl::TCheckBox>)
    control->SetBounds(0, 0, 75, 25);
  if constexpr (std::is_same_v<T, vcl::TTrackBar>) control->SetBounds(0, 0, 161, 33);
  return control;
}

}  // namespace vcl_rules
