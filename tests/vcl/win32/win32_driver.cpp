// The driver of the rule tests over the Win32 widget set: real system
// controls, played by the messages that a person's actions produce, and read
// back through the controls' own messages.
//
// Keys go through the system's input queue (SendInput), so the program's
// message loop sees them as it sees a keyboard: access keys, Enter on a
// button and the dialog keys take their real path. Clicks are BM_CLICK and
// the mouse messages of the slider's channel; typing is WM_CHAR, pasting the
// clipboard and WM_PASTE. Message boxes are the real MessageBoxW, answered
// by pressing their buttons. File dialogs are the real GetOpenFileNameW and
// GetSaveFileNameW: a path typed into their file-name box and their OK
// button pressed, Cancel when the script runs out. Two things go through a seam: the timers run on
// a clock of the test (real time cannot be waited for exactly), and the
// thumb of the slider is dragged by the notifications the slider sends while
// it is dragged.

// The class library first: its message box constants (MB_OK, IDYES, ...)
// share their names with the macros of windows.h, which must come after.
#include "driver.h"
#include <windows.h>
// After windows.h, which these need.
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <oleacc.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <optional>

#include "platform/utf8.h"
#include "vcl/win32/Win32Control.h"
#include "vcl/Text.h"
#include "win32_driver.h"

namespace vcl_rules {

namespace {

using platform::WideToUtf8;
using vcl::win32::DisplayWide;
using win32_driver::WindowOf;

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
// window: seen as it is sent, before any window procedure of ours. Like
// every script and count the hooks use, never destroyed: the hooks see
// windows go for as long as they are in place, also while the program's
// statics are destroyed (see ~Win32Driver).
std::map<HWND, int>& ScrollNotifications() {
  static auto* const counts = new std::map<HWND, int>;
  return *counts;
}

// --- Message boxes and file dialogs

struct BoxScript {
  std::deque<vcl::peers::BoxAnswer> answers;
  std::vector<Driver::ShownBox> shown;
  bool expired = false;
};

BoxScript& Boxes() {
  static auto* const script = new BoxScript;
  return *script;
}

// The file dialog open now, and what the test has a person type into it.
struct FileDialogScript {
  // What to type into each of the next dialogs, one list a dialog.
  std::deque<std::vector<std::string>> scripts;
  std::deque<std::string> typed;  // still to type into this one; then Cancel
  HWND dialog = nullptr;          // the file dialog while it is open
  // Counts the dialogs: a step posted for one that has gone (it was taken
  // before the step came) does nothing to the next.
  WPARAM generation = 0;
  // What the widget set passed to the system, valid while the dialog is
  // open: the system hands it to the hook dialog inside the file dialog.
  const OPENFILENAMEW* given = nullptr;
  UINT_PTR deadline = 0;
  vcl::peers::FileDialogSetup seen;
  HWND owner = nullptr;               // the window the dialog belonged to
  std::vector<std::string> warnings;  // the boxes shown over the dialog
  Driver::WarningCaptions warningCaptions;
  bool expired = false;
};

FileDialogScript& FileDialogs() {
  static auto* const script = new FileDialogScript;
  return *script;
}

// A modal window that nobody closes would wait for ever: each gets a
// deadline, after which it is closed and the test fails on what it sees.
// The machine may be loaded, so the deadline is long; a window that is
// answered never reaches it.
constexpr UINT kDeadlineMs = 20000;

// The deadline of each open message box, by the box; killed when the box
// goes, so that it never reaches a later window.
std::map<HWND, UINT_PTR>& BoxDeadlines() {
  static auto* const timers = new std::map<HWND, UINT_PTR>;
  return *timers;
}

std::wstring ChildText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(window, text.data(), length + 1), 0)));
  return text;
}

// A caption as it shows: "&&" is "&", and a single "&" marks the access key.
std::wstring ShownLabel(const std::wstring& text) {
  std::wstring shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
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

// What a message box shows, once it is set up.
Driver::ShownBox ReadBox(HWND box) {
  Driver::ShownBox shown{{}, WideToUtf8(ChildText(box)), vcl::peers::BoxIcon::None, GetDlgItem(box, IDYES) != nullptr};
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsClass(child, L"Static")) continue;
    if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      shown.icon = IconOf(reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)));
    else if (shown.text.empty())
      shown.text = WideToUtf8(ChildText(child));
  }
  return shown;
}

// A button of a dialog pressed, through the dialog's own modal loop.
void PressButton(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A box past its deadline is answered with No (or OK).
void CALLBACK BoxDeadline(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  for (auto it = BoxDeadlines().begin(); it != BoxDeadlines().end(); ++it) {
    if (it->second != timer) continue;
    const HWND box = it->first;
    BoxDeadlines().erase(it);
    if (!IsWindow(box)) return;
    if (GetWindow(box, GW_OWNER) && GetWindow(box, GW_OWNER) == FileDialogs().dialog)
      FileDialogs().expired = true;
    else
      Boxes().expired = true;
    PressButton(box, GetDlgItem(box, IDNO) ? IDNO : IDOK);
    return;
  }
}

void WatchBox(HWND box) { BoxDeadlines()[box] = SetTimer(nullptr, 0, kDeadlineMs, BoxDeadline); }

void ForgetBox(HWND box) {
  const auto found = BoxDeadlines().find(box);
  if (found == BoxDeadlines().end()) return;
  KillTimer(nullptr, found->second);
  BoxDeadlines().erase(found);
}

// Reads a message box once it is set up and presses the button of the next
// answer, through the box's own modal loop.
void Answer(HWND box) {
  const Driver::ShownBox shown = ReadBox(box);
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
    PressButton(box, button);
  else
    // Closed by its window's close command. Wine ends a Yes/No box so too;
    // Windows greys the close button of one and would leave it to the
    // deadline.
    PostMessageW(box, WM_CLOSE, 0, 0);
  WatchBox(box);
}

// The file dialog's own controls, by their identifiers in dlgs.h.
HWND FileNameBox(HWND dialog) {
  // The file name is an edit box (edt1) in the older template and a combo
  // box with an edit box inside (cmb13) in the newer one.
  if (const HWND edit = GetDlgItem(dialog, edt1)) return edit;
  if (const HWND combo = GetDlgItem(dialog, cmb13)) {
    if (IsClass(combo, WC_EDITW)) return combo;
    if (const HWND edit = FindWindowExW(combo, nullptr, WC_EDITW, nullptr)) return edit;
    // A ComboBoxEx holds a combo box, which holds the edit box.
    if (const HWND inner = FindWindowExW(combo, nullptr, WC_COMBOBOXW, nullptr))
      return FindWindowExW(inner, nullptr, WC_EDITW, nullptr);
  }
  return nullptr;
}

bool IsFileDialog(HWND window) {
  return IsClass(window, L"#32770") && !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) &&
         GetDlgItem(window, cmb1) && FileNameBox(window) && GetDlgItem(window, IDOK);
}

// The window on which the next step of a file dialog's script is posted:
// a step runs from whichever modal loop runs then, after what was posted
// before it.
constexpr UINT kFileDialogStep = WM_APP + 1;
HWND StepWindow();
void PostStep() { PostMessageW(StepWindow(), kFileDialogStep, FileDialogs().generation, 0); }

// A file dialog past its deadline: its box, if one is up, is closed, then
// the dialog is cancelled.
void CALLBACK FileDialogDeadline(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  FileDialogScript& script = FileDialogs();
  if (timer != script.deadline || !script.dialog) return;
  script.deadline = 0;
  script.expired = true;
  script.typed.clear();
  const HWND popup = GetLastActivePopup(script.dialog);
  if (popup && popup != script.dialog) PostMessageW(popup, WM_CLOSE, 0, 0);
  PressButton(script.dialog, IDCANCEL);
}

// The next path is typed into the file-name box and OK pressed; with no
// path left, Cancel. A step finds the dialog waiting for the person: it
// comes when the dialog is set up, after OK (when the dialog stayed open),
// and after a box over the dialog was answered.
void FileDialogStep(WPARAM generation) {
  FileDialogScript& script = FileDialogs();
  const HWND dialog = script.dialog;
  // Gone (taken or cancelled), or a box over it: its answer steps again.
  if (generation != script.generation || !dialog || !IsWindow(dialog) || !IsWindowEnabled(dialog)) return;
  if (script.typed.empty()) {
    PressButton(dialog, IDCANCEL);
    return;
  }
  const std::wstring path = DisplayWide(script.typed.front());
  script.typed.pop_front();
  // Typed over whatever the box held, as a person selects it all and types.
  const HWND box = FileNameBox(dialog);
  SendMessageW(box, EM_SETSEL, 0, -1);
  SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
  PressButton(dialog, IDOK);
  PostStep();
}

LRESULT CALLBACK StepProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFileDialogStep) {
    FileDialogStep(wParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND StepWindow() {
  static const HWND window = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = StepProcedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"VarnickRuleTestSteps";
    RegisterClassW(&type);
    // A message-only window: nothing shows, nothing activates.
    return CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance,
                           nullptr);
  }();
  return window;
}

// The filters as the widget set passed them: "description\0patterns\0...\0".
std::vector<std::pair<std::wstring, std::wstring>> GivenFilters(const OPENFILENAMEW& given) {
  std::vector<std::pair<std::wstring, std::wstring>> filters;
  for (const wchar_t* at = given.lpstrFilter; at && *at;) {
    std::wstring description = at;
    at += description.size() + 1;
    std::wstring patterns = at;
    at += patterns.size() + 1;
    filters.emplace_back(std::move(description), std::move(patterns));
  }
  return filters;
}

std::vector<std::string> SplitPatterns(const std::string& patterns) {
  std::vector<std::string> each;
  std::size_t start = 0;
  for (std::size_t end; (end = patterns.find(';', start)) != std::string::npos; start = end + 1)
    each.push_back(patterns.substr(start, end - start));
  each.push_back(patterns.substr(start));
  return each;
}

// What the file dialog shows once it is set up, as the widget set's setup.
// What the system shows is read from the dialog; what it keeps to itself
// until the person acts (the overwrite question, the default extension,
// the patterns behind each filter's description) comes from the
// OPENFILENAMEW the widget set passed.
vcl::peers::FileDialogSetup ReadFileDialog(HWND dialog, const OPENFILENAMEW* given) {
  vcl::peers::FileDialogSetup seen;
  // The system tells a save dialog from an open one only by its words: the
  // OK button of a save dialog says Save (the test prefix runs in English).
  seen.save = ShownLabel(ChildText(GetDlgItem(dialog, IDOK))) == L"Save";
  // Without a title of its own the dialog shows the system's, which the
  // setup calls "".
  if (given && given->lpstrTitle) seen.title = WideToUtf8(ChildText(dialog));
  // A dialog that may be resized has a sizing border.
  seen.sizable = (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_THICKFRAME) != 0;
  // The list of filters shows their descriptions; the patterns behind them
  // are the system's affair.
  const HWND types = GetDlgItem(dialog, cmb1);
  const auto count = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
  std::vector<std::pair<std::wstring, std::wstring>> filters;
  if (given) filters = GivenFilters(*given);
  for (int i = 0; i < count; ++i) {
    const auto length = static_cast<std::size_t>(SendMessageW(types, CB_GETLBTEXTLEN, i, 0));
    std::wstring description(length + 1, L'\0');
    SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(description.data()));
    description.resize(length);
    const std::string pattern = i < static_cast<int>(filters.size()) ? WideToUtf8(filters[i].second) : "";
    seen.filters.push_back({WideToUtf8(description), pattern, SplitPatterns(pattern)});
  }
  seen.filterIndex = static_cast<int>(SendMessageW(types, CB_GETCURSEL, 0, 0));
  if (given) {
    seen.confirmOverwrite = (given->Flags & OFN_OVERWRITEPROMPT) != 0;
    seen.fileMustExist = (given->Flags & OFN_FILEMUSTEXIST) != 0;
    if (given->lpstrDefExt) seen.defaultSuffix = WideToUtf8(given->lpstrDefExt);
  }
  // The folder the dialog shows, when it was given one; given none, it
  // opens where the system chooses, which the setup calls "".
  if (given && given->lpstrInitialDir) {
    std::wstring folder(MAX_PATH + 1, L'\0');
    const auto length = SendMessageW(dialog, CDM_GETFOLDERPATH, folder.size(), reinterpret_cast<LPARAM>(folder.data()));
    folder.resize(length > 0 ? static_cast<std::size_t>(length) - 1 : 0);
    seen.folder = WideToUtf8(folder);
  }
  // The file-name box shows the proposed name. A proposed name with a
  // folder opens that folder and shows only the name, so the folder comes
  // back from the name the widget set passed.
  std::wstring name = ChildText(FileNameBox(dialog));
  if (given && given->lpstrFile) {
    const std::wstring proposed = given->lpstrFile;
    const std::size_t slash = proposed.find_last_of(L"\\/");
    if (slash != std::wstring::npos && !name.empty() && proposed.compare(slash + 1, std::wstring::npos, name) == 0)
      name = proposed.substr(0, slash + 1) + name;
  }
  seen.fileName = WideToUtf8(name);
  return seen;
}

// A file dialog is set up: read, watched by its deadline, and its script
// begins once its modal loop runs.
void FileDialogOpened(HWND dialog) {
  FileDialogScript& script = FileDialogs();
  script.dialog = dialog;
  script.typed.clear();
  if (!script.scripts.empty()) {
    script.typed.assign(script.scripts.front().begin(), script.scripts.front().end());
    script.scripts.pop_front();
  }
  script.seen = ReadFileDialog(dialog, script.given);
  script.owner = GetWindow(dialog, GW_OWNER);
  script.warnings.clear();
  script.expired = false;
  script.deadline = SetTimer(nullptr, 0, kDeadlineMs, FileDialogDeadline);
  ++script.generation;
  PostStep();
}

void FileDialogClosed(HWND dialog) {
  FileDialogScript& script = FileDialogs();
  if (dialog != script.dialog) return;
  if (script.deadline) KillTimer(nullptr, script.deadline);
  script.deadline = 0;
  script.dialog = nullptr;
  script.given = nullptr;
  script.typed.clear();
}

// A box the file dialog shows over itself (a refused path): recorded,
// answered with OK (Yes to a question), and the script goes on.
void AnswerFileDialogBox(HWND box) {
  const Driver::ShownBox shown = ReadBox(box);
  FileDialogs().warnings.push_back(shown.text);
  FileDialogs().warningCaptions.captions.push_back(shown.caption);
  if (const HWND dialog = GetWindow(box, GW_OWNER)) FileDialogs().warningCaptions.dialogTitle = WideToUtf8(ChildText(dialog));
  PressButton(box, shown.yesNo ? IDYES : IDOK);
  WatchBox(box);
  PostStep();
}

LRESULT CALLBACK WatchSentMessages(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if ((sent->message == WM_HSCROLL || sent->message == WM_VSCROLL) && sent->lParam &&
        IsClass(reinterpret_cast<HWND>(sent->lParam), TRACKBAR_CLASSW))
      ++ScrollNotifications()[reinterpret_cast<HWND>(sent->lParam)];
    // The hook dialog of an Explorer-style file dialog is a child dialog
    // of it, handed the OPENFILENAMEW in its WM_INITDIALOG; it is made
    // while the file dialog sets itself up, before the file dialog is read.
    if (sent->message == WM_INITDIALOG && IsClass(sent->hwnd, L"#32770") &&
        (GetWindowLongPtrW(sent->hwnd, GWL_STYLE) & WS_CHILD) && IsFileDialog(GetParent(sent->hwnd)))
      FileDialogs().given = reinterpret_cast<const OPENFILENAMEW*>(sent->lParam);
    if (sent->message == WM_DESTROY) {
      ForgetBox(sent->hwnd);
      FileDialogClosed(sent->hwnd);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Message boxes and file dialogs are dialogs: each is read when its
// WM_INITDIALOG is done.
LRESULT CALLBACK WatchReturns(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (sent->message == WM_INITDIALOG && IsClass(sent->hwnd, L"#32770") &&
        !(GetWindowLongPtrW(sent->hwnd, GWL_STYLE) & WS_CHILD)) {
      const HWND owner = GetWindow(sent->hwnd, GW_OWNER);
      if (IsFileDialog(sent->hwnd))
        FileDialogOpened(sent->hwnd);
      else if (owner && owner == FileDialogs().dialog)
        AnswerFileDialogBox(sent->hwnd);
      else
        Answer(sent->hwnd);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class Win32Driver : public Driver {
 public:
  Win32Driver() {
    const DWORD thread = GetCurrentThreadId();
    sentHook_ = SetWindowsHookExW(WH_CALLWNDPROC, WatchSentMessages, nullptr, thread);
    returnHook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, WatchReturns, nullptr, thread);
    StepWindow();
  }
  // The driver is a static object: it goes at the program's end, and the
  // system destroys the windows left after that. Its hooks are taken out
  // first, before its window for menus goes: no test watches any more. (The
  // scripts and counts they read are never destroyed.)
  ~Win32Driver() override {
    if (sentHook_) UnhookWindowsHookEx(sentHook_);
    if (returnHook_) UnhookWindowsHookEx(returnHook_);
    menuOwner_.reset();
  }

  void BeginTest() override {
    ScrollNotifications().clear();
    Boxes() = BoxScript{};
    FileDialogs().scripts.clear();
    FileDialogs().typed.clear();
    FileDialogs().seen = {};
    FileDialogs().warnings.clear();
    FileDialogs().warningCaptions = {};
    FileDialogs().expired = false;
    RunWaitingMessages();
  }

  std::optional<std::string> Lacks(Capability capability) override {
    switch (capability) {
      case Capability::FileDrops: return "the Win32 widget set takes no dropped files";
      case Capability::FakeTextMetrics: return kSystemTextMetrics;
      case Capability::NullCharacterPaste:
        return "text on the Windows clipboard ends at its first null character, so a null character cannot be "
               "pasted";
      case Capability::LabelledAccessibleNames:
        return "an edit box's accessible name comes from the label before it through the system's accessibility "
               "layer, which Wine's oleacc does not provide";
      default: return std::nullopt;
    }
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
      return WideToUtf8(ShownLabel(ChildText(child)));
    }
    return {};
  }
  std::string ShownProgramName() override {
    // The taskbar gives a button to each top-level window on the screen that
    // no other window owns, unless it is a tool window, and to any that asks
    // for one (WS_EX_APPWINDOW); the button reads the window's text.
    std::vector<HWND> buttons;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) CALLBACK {
          const auto exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
          const bool owned = GetWindow(window, GW_OWNER) != nullptr;
          if (IsWindowVisible(window) &&
              ((exStyle & WS_EX_APPWINDOW) || (!owned && !(exStyle & WS_EX_TOOLWINDOW)))) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&buttons));
    if (buttons.size() != 1) return std::to_string(buttons.size()) + " taskbar buttons";
    return vcl::win32::WindowText(buttons.front());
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
      result = WideToUtf8(name);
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
    for (const wchar_t unit : DisplayWide(utf8)) {
      const int end = GetWindowTextLengthW(window);
      SendMessageW(window, EM_SETSEL, end, end);
      PostMessageW(window, WM_CHAR, unit, 1);
      RunWaitingMessages();
    }
  }

  void Paste(vcl::TEdit& edit, const std::string& utf8, std::optional<int> at) override {
    const HWND window = Window(edit);
    const std::wstring text = DisplayWide(utf8);
    if (!OpenClipboard(window)) throw std::runtime_error("the clipboard cannot be opened");
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* data = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), data);
    data[text.size()] = L'\0';
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    const int place = at ? static_cast<int>(DisplayWide(vcl::text::FirstCharacters(vcl::win32::WindowText(window), *at)).size())
                         : GetWindowTextLengthW(window);
    SendMessageW(window, EM_SETSEL, place, place);
    SendMessageW(window, WM_PASTE, 0, 0);
    RunWaitingMessages();
  }

  vcl::peers::Rect ShownBounds(const vcl::TControl& control) override {
    const HWND window = Window(control);
    RECT shown{};
    GetWindowRect(window, &shown);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&shown), 2);
    using vcl::win32::Unscale;
    return {Unscale(shown.left), Unscale(shown.top), Unscale(shown.right - shown.left),
            Unscale(shown.bottom - shown.top)};
  }

  std::optional<int> ShownCaret(const vcl::TEdit& edit) override {
    const HWND window = Window(edit);
    DWORD caret = 0;
    SendMessageW(window, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const std::wstring before = DisplayWide(vcl::win32::WindowText(window)).substr(0, caret);
    return static_cast<int>(vcl::text::CharacterCount(WideToUtf8(before)));
  }

  void ChooseMenuItem(vcl::TMenuItem& item) override {
    // The window whose menu it is hears of it: an item that opens a menu by
    // WM_INITMENUPOPUP, any other by WM_COMMAND.
    const HWND owner = MenuOwner();
    if (const HMENU menu = win32_driver::SubMenuOf(item)) {
      SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    } else {
      PostMessageW(owner, WM_COMMAND, MAKEWPARAM(win32_driver::CommandOf(item), 0), 0);
    }
    RunWaitingMessages();
  }


  void DeliverFailingEvent(const std::function<void()>& fail) override {
    // As every window procedure of the widget set does with what it handles.
    vcl::win32::Guarded(fail);
  }

  void AnswerBoxes(const std::vector<vcl::peers::BoxAnswer>& answers) override {
    Boxes() = BoxScript{};
    Boxes().answers.assign(answers.begin(), answers.end());
  }
  void AnswerFileDialog(const std::vector<std::string>& typedPaths) override {
    FileDialogs().scripts.push_back(typedPaths);
  }
  vcl::peers::FileDialogSetup LastFileDialog() override {
    EXPECT_FALSE(FileDialogs().expired) << "a file dialog was left open until its deadline";
    return FileDialogs().seen;
  }
  bool LastFileDialogOwnedBy(const vcl::TForm& form) override {
    return FileDialogs().owner && FileDialogs().owner == Window(form);
  }
  std::vector<std::string> FileDialogWarnings() override {
    EXPECT_FALSE(FileDialogs().expired) << "a file dialog was left open until its deadline";
    return FileDialogs().warnings;
  }
  std::optional<WarningCaptions> FileDialogWarningCaptions() override { return FileDialogs().warningCaptions; }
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
  HHOOK sentHook_ = nullptr;
  HHOOK returnHook_ = nullptr;
};

}  // namespace

Driver& TheDriver() {
  static Win32Driver driver;
  return driver;
}

}  // namespace vcl_rules
