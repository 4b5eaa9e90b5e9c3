// The driver of the rule tests over the Win32 widget set: real system
// controls, played by the messages that a person's actions produce, and read
// back through the controls' own messages.
//
// Keys go through the system's input queue (SendInput), so the program's
// message loop sees them as it sees a keyboard: access keys, Enter on a
// button and the dialog keys take their real path. Clicks are BM_CLICK and
// the mouse messages of the slider's channel; typing is WM_CHAR, pasting the
// clipboard and WM_PASTE. Message boxes are the real MessageBoxW, answered
// by pressing their buttons. Two things go through a seam: the timers run on
// a clock of the test (real time cannot be waited for exactly), and the
// thumb of the slider is dragged by the notifications the slider sends while
// it is dragged.

// The class library first: its message box constants (MB_OK, IDYES, ...)
// share their names with the macros of windows.h, which must come after.
#include "driver.h"
#include <windows.h>
// After windows.h, which these need.
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <optional>

#include "vcl/win32/Win32Control.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_rules {

namespace {

using vcl::win32::Narrow;
using vcl::win32::Wide;
using vcl::win32::WindowOf;

// Runs what the action put into the thread's queue; it never waits.
void RunWaitingMessages() { vcl::win32::PumpWaitingMessages(); }

HWND Window(const vcl::TControl& control) {
  const HWND window = WindowOf(control);
  if (!window) throw std::logic_error("control of another widget set: " + control.Name());
  return window;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 63);
  return name;
}

bool IsClass(HWND window, const wchar_t* name) { return lstrcmpiW(ClassOf(window).c_str(), name) == 0; }

// The form a control is placed on, if any.
vcl::TForm* FormOf(vcl::TControl& control) {
  vcl::TControl* top = &control;
  while (top->Parent()) top = top->Parent();
  return dynamic_cast<vcl::TForm*>(top);
}

// --- The keyboard

struct KeyInput {
  WORD vk;
  bool extended = false;
};

void SendKeys(const std::vector<INPUT>& inputs) {
  std::vector<INPUT> copy = inputs;
  SendInput(static_cast<UINT>(copy.size()), copy.data(), sizeof(INPUT));
  RunWaitingMessages();
}

INPUT KeyEvent(WORD vk, bool up, bool extended = false) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

KeyInput VirtualKey(const KeyPress& key) {
  switch (key.key) {
    case Key::Space: return {VK_SPACE};
    case Key::Return: return {VK_RETURN};
    // Enter on the keypad is Return with the extended-key flag.
    case Key::Enter: return {VK_RETURN, key.keypad};
    case Key::Escape: return {VK_ESCAPE};
    case Key::Left: return {VK_LEFT, true};
    case Key::Right: return {VK_RIGHT, true};
    case Key::PageUp: return {VK_PRIOR, true};
    case Key::PageDown: return {VK_NEXT, true};
    case Key::Home: return {VK_HOME, true};
    case Key::End: return {VK_END, true};
    case Key::Tab: return {VK_TAB};
  }
  return {0};
}

// --- What the slider tells its parent

// Every WM_HSCROLL/WM_VSCROLL that a slider sends, counted by the slider's
// window: seen as it is sent, before any window procedure of ours.
std::map<HWND, int>& ScrollNotifications() {
  static std::map<HWND, int> counts;
  return counts;
}

LRESULT CALLBACK WatchSentMessages(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if ((sent->message == WM_HSCROLL || sent->message == WM_VSCROLL) && sent->lParam &&
        IsClass(reinterpret_cast<HWND>(sent->lParam), TRACKBAR_CLASSW))
      ++ScrollNotifications()[reinterpret_cast<HWND>(sent->lParam)];
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// --- Message boxes

struct BoxScript {
  std::deque<vcl::peers::BoxAnswer> answers;
  std::vector<Driver::ShownBox> shown;
  bool expired = false;
};

BoxScript& Boxes() {
  static BoxScript script;
  return script;
}

std::wstring ChildText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(window, text.data(), length + 1), 0)));
  return text;
}

vcl::peers::BoxIcon IconOf(HICON icon) {
  struct Known {
    LPCWSTR id;
    vcl::peers::BoxIcon icon;
  };
  const Known known[] = {{IDI_ERROR, vcl::peers::BoxIcon::Error},
                         {IDI_WARNING, vcl::peers::BoxIcon::Warning},
                         {IDI_INFORMATION, vcl::peers::BoxIcon::Information},
                         {IDI_QUESTION, vcl::peers::BoxIcon::Question}};
  for (const Known& k : known)
    if (icon && icon == LoadIconW(nullptr, k.id)) return k.icon;
  return vcl::peers::BoxIcon::None;
}

// A box that nobody answers would wait for ever: after a while it is
// answered with No (or OK), and the test fails on what it then sees.
void CALLBACK BoxDeadline(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND box = GetActiveWindow();
  if (!box || !IsClass(box, L"#32770")) return;
  Boxes().expired = true;
  const int button = GetDlgItem(box, IDNO) ? IDNO : IDOK;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// Reads a message box once it is set up and presses the button of the next
// answer, through the box's own modal loop.
void Answer(HWND box) {
  Driver::ShownBox shown{{}, Narrow(ChildText(box)), vcl::peers::BoxIcon::None, GetDlgItem(box, IDYES) != nullptr};
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsClass(child, L"Static")) continue;
    if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      shown.icon = IconOf(reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)));
    else if (shown.text.empty())
      shown.text = Narrow(ChildText(child));
  }
  BoxScript& script = Boxes();
  script.shown.push_back(shown);
  vcl::peers::BoxAnswer answer = shown.yesNo ? vcl::peers::BoxAnswer::Yes : vcl::peers::BoxAnswer::Ok;
  if (!script.answers.empty()) {
    answer = script.answers.front();
    script.answers.pop_front();
  }
  int button = IDOK;
  switch (answer) {
    case vcl::peers::BoxAnswer::Yes: button = IDYES; break;
    case vcl::peers::BoxAnswer::No: button = IDNO; break;
    case vcl::peers::BoxAnswer::Ok: button = IDOK; break;
    case vcl::peers::BoxAnswer::ClosedByWindow: button = 0; break;
  }
  if (button)
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
  else
    // Closed by its window's close command. Wine ends a Yes/No box so too;
    // Windows greys the close button of one and would leave it to the
    // deadline below.
    PostMessageW(box, WM_CLOSE, 0, 0);
  SetTimer(nullptr, 0, 10000, BoxDeadline);
}

// Message boxes are dialogs: each is read when its WM_INITDIALOG is done.
LRESULT CALLBACK WatchReturns(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (sent->message == WM_INITDIALOG && IsClass(sent->hwnd, L"#32770")) Answer(sent->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Cases whose rule is not the one of the table on Windows, and why.
const std::map<std::string, std::string>& Differences() {
  static const std::string fakeMetrics =
      "the expected sizes are the fake widget set's own text metrics (6 pixels a character)";
  static const std::string fileDialogs =
      "the real Open and Save dialogs are not driven here: the end-to-end test drives them with the keyboard, and "
      "the window tests answer them through the dialog seam";
  static const std::map<std::string, std::string> differences{
      {"Cases/EditForeign.CharactersTheCodePageLacksReadAsQuestionMarks/NullCharacter",
       "text on the Windows clipboard ends at its first null character, so a null character cannot be pasted"},
      {"ControlRules.LabelSizeFollowsItsCaptionAndFontWhileAutoSizeIsOn", fakeMetrics},
      {"ControlRules.LabelFollowsTheFontOfItsParent", fakeMetrics},
      {"ControlRules.LabelNamesItsFocusControlAndItsAccessKeyFocusesIt",
       "an edit box's accessible name comes from the label before it through the system's accessibility layer, "
       "which Wine's oleacc does not provide"},
      {"DialogRules.FileDialogGetsItsSetUp", fileDialogs},
      {"DialogRules.ATypedPathIntoAMissingFolderIsRefusedWithTheDialogLeftOpen", fileDialogs},
      {"DialogRules.ADialogOpensInTheFolderChosenLastUnlessGivenAnAbsoluteName", fileDialogs},
  };
  return differences;
}

class Win32Driver : public Driver {
 public:
  Win32Driver() {
    vcl::win32::UseTestClock(true);
    const DWORD thread = GetCurrentThreadId();
    SetWindowsHookExW(WH_CALLWNDPROC, WatchSentMessages, nullptr, thread);
    SetWindowsHookExW(WH_CALLWNDPROCRET, WatchReturns, nullptr, thread);
  }

  std::optional<std::string> BeginTest(const std::string& name) override {
    ScrollNotifications().clear();
    Boxes() = BoxScript{};
    RunWaitingMessages();
    const auto found = Differences().find(name);
    if (found != Differences().end()) return found->second;
    return std::nullopt;
  }

  void ShowActive(vcl::TForm& form) override {
    form.Show();
    const HWND frame = Window(form);
    SetForegroundWindow(frame);
    SetActiveWindow(frame);
    RunWaitingMessages();
  }

  bool ShownChecked(const vcl::TCheckBox& box) override {
    return SendMessageW(Window(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  int ShownPosition(const vcl::TTrackBar& bar) override {
    return static_cast<int>(SendMessageW(Window(bar), TBM_GETPOS, 0, 0));
  }
  int ShownMin(const vcl::TTrackBar& bar) override {
    return static_cast<int>(SendMessageW(Window(bar), TBM_GETRANGEMIN, 0, 0));
  }
  int ShownMax(const vcl::TTrackBar& bar) override {
    return static_cast<int>(SendMessageW(Window(bar), TBM_GETRANGEMAX, 0, 0));
  }
  std::string ShownText(const vcl::TEdit& edit) override { return vcl::win32::WindowText(Window(edit)); }
  bool ShownEnabled(const vcl::TControl& control) override { return IsWindowEnabled(Window(control)) != FALSE; }
  bool ShownVisible(const vcl::TControl& control) override {
    // Shown itself; the form around it may be hidden still.
    return (GetWindowLongPtrW(Window(control), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  std::string ShownCaption(const vcl::TControl& control) override {
    const HWND window = Window(control);
    if (!dynamic_cast<const vcl::TGroupBox*>(&control)) return vcl::win32::WindowText(window);
    // A frame's caption is drawn by the group box inside its panel, where
    // "&&" shows as "&".
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsClass(child, WC_BUTTONW) || (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX) continue;
      std::wstring text = ChildText(child), shown;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        shown += text[i];
      }
      return Narrow(shown);
    }
    return {};
  }
  std::string AccessibleName(const vcl::TControl& control) override {
    // The name that accessibility tools read from the control.
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(Window(control), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible))) ||
        !accessible)
      return {};
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string result;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name) {
      result = Narrow(name);
      SysFreeString(name);
    }
    accessible->Release();
    return result;
  }
  bool HasFocus(const vcl::TWinControl& control) override { return GetFocus() == Window(control); }
  bool PageUpMovesTowardsMin() override { return true; }

  void Click(vcl::TControl& control) override {
    const HWND window = Window(control);
    if (!IsClass(window, WC_BUTTONW)) throw std::logic_error("nothing to click on " + control.Name());
    SendMessageW(window, BM_CLICK, 0, 0);
    RunWaitingMessages();
  }

  void PressKey(vcl::TWinControl& control, KeyPress key) override {
    control.SetFocus();
    const HWND window = Window(control);
    if (GetFocus() != window && control.TakesInput()) {
      // Keys reach only the active window: the person looks at it first.
      if (vcl::TForm* form = FormOf(control)) ShowActive(*form);
      control.SetFocus();
    }
    const KeyInput vk = VirtualKey(key);
    if (key.autoRepeat) {
      // A key held down: the repeats after the first press, each a key-down
      // that says the key was down already.
      const LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk.vk, MAPVK_VK_TO_VSC)) << 16) |
                            (vk.extended ? (1 << 24) : 0) | (1 << 30);
      PostMessageW(GetFocus(), WM_KEYDOWN, vk.vk, lParam);
      RunWaitingMessages();
      return;
    }
    std::vector<INPUT> inputs;
    if (key.shift) inputs.push_back(KeyEvent(VK_SHIFT, false));
    inputs.push_back(KeyEvent(vk.vk, false, vk.extended));
    inputs.push_back(KeyEvent(vk.vk, true, vk.extended));
    if (key.shift) inputs.push_back(KeyEvent(VK_SHIFT, true));
    SendKeys(inputs);
  }

  void PressAccessKey(vcl::TForm& form, char letter) override {
    if (GetForegroundWindow() != Window(form)) ShowActive(form);
    const auto vk = static_cast<WORD>(std::toupper(static_cast<unsigned char>(letter)));
    SendKeys({KeyEvent(VK_MENU, false), KeyEvent(vk, false), KeyEvent(vk, true), KeyEvent(VK_MENU, true)});
  }

  void ClickBesideThumb(vcl::TTrackBar& bar, bool after) override {
    // The left button pressed on the channel beside the thumb and let go at
    // once, before the slider's repeat timer could step again.
    const HWND window = Window(bar);
    RECT thumb{};
    SendMessageW(window, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int x = after ? thumb.right + 3 : thumb.left - 3;
    const int y = (thumb.top + thumb.bottom) / 2;
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    RunWaitingMessages();
  }

  void DragThumb(vcl::TTrackBar& bar, int position, bool release) override {
    // What the slider does while its thumb is dragged: the thumb moves, and
    // the parent hears TB_THUMBTRACK; the release is TB_THUMBPOSITION and
    // TB_ENDTRACK.
    const HWND window = Window(bar);
    const HWND parent = GetParent(window);
    const auto send = [&](WORD code, int at) {
      SendMessageW(parent, WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(at)), reinterpret_cast<LPARAM>(window));
    };
    const int min = ShownMin(bar), max = ShownMax(bar);
    const int at = std::clamp(position, min, max);
    if (at != ShownPosition(bar)) {
      SendMessageW(window, TBM_SETPOS, TRUE, at);
      send(TB_THUMBTRACK, at);
    }
    if (release) {
      send(TB_THUMBPOSITION, ShownPosition(bar));
      send(TB_ENDTRACK, 0);
    }
    RunWaitingMessages();
  }

  int TakeScrollNotifications(const vcl::TTrackBar& bar) override {
    const HWND window = Window(bar);
    const int count = ScrollNotifications()[window];
    ScrollNotifications().erase(window);
    return count;
  }

  void Type(vcl::TEdit& edit, const std::string& utf8) override {
    // One character after the other at the end of the text, as the keyboard
    // hands them to the box: UTF-16 units, a pair for one beyond 16 bits.
    const HWND window = Window(edit);
    for (const wchar_t unit : Wide(utf8)) {
      const int end = GetWindowTextLengthW(window);
      SendMessageW(window, EM_SETSEL, end, end);
      PostMessageW(window, WM_CHAR, unit, 1);
      RunWaitingMessages();
    }
  }

  void Paste(vcl::TEdit& edit, const std::string& utf8) override {
    const HWND window = Window(edit);
    const std::wstring text = Wide(utf8);
    if (!OpenClipboard(window)) throw std::runtime_error("the clipboard cannot be opened");
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* data = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), data);
    data[text.size()] = L'\0';
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    const int end = GetWindowTextLengthW(window);
    SendMessageW(window, EM_SETSEL, end, end);
    SendMessageW(window, WM_PASTE, 0, 0);
    RunWaitingMessages();
  }

  void ChooseMenuItem(vcl::TMenuItem& item) override {
    // The window whose menu it is hears of it: an item that opens a menu by
    // WM_INITMENUPOPUP, any other by WM_COMMAND.
    const HWND owner = MenuOwner();
    if (const HMENU menu = vcl::win32::SubMenuOf(item)) {
      SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    } else {
      PostMessageW(owner, WM_COMMAND, MAKEWPARAM(vcl::win32::CommandOf(item), 0), 0);
    }
    RunWaitingMessages();
  }

  void AdvanceClock(unsigned milliseconds) override { vcl::win32::AdvanceTestClock(milliseconds); }
  void RefuseTimers(bool refuse) override { vcl::win32::SetTimersRefused(refuse); }

  void DeliverFailingEvent(const std::function<void()>& fail) override {
    // As every window procedure of the widget set does with what it handles.
    vcl::win32::Guarded(fail);
  }

  void AnswerBoxes(const std::vector<vcl::peers::BoxAnswer>& answers) override {
    Boxes() = BoxScript{};
    Boxes().answers.assign(answers.begin(), answers.end());
  }
  void AnswerFileDialog(const std::vector<std::string>&) override {
    ADD_FAILURE() << "the file dialogs are not driven on Windows";
  }
  vcl::peers::FileDialogSetup LastFileDialog() override { return {}; }
  std::vector<std::string> FileDialogWarnings() override { return {}; }
  std::vector<ShownBox> ShownBoxes() override {
    EXPECT_FALSE(Boxes().expired) << "a message box was left unanswered";
    return Boxes().shown;
  }

 private:
  // A window of the widget set, for menus that are in none.
  HWND MenuOwner() {
    if (!menuOwner_) menuOwner_ = std::make_unique<vcl::TForm>(nullptr);
    return Window(*menuOwner_);
  }
  std::unique_ptr<vcl::TForm> menuOwner_;
};

}  // namespace

Driver& TheDriver() {
  static Win32Driver driver;
  return driver;
}

}  // namespace vcl_rules
