// The Win32 file dialogs and message boxes.
#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "vcl/win32/Win32Forms.h"
#include "vcl/win32/Win32Control.h"

namespace vcl::win32 {

namespace {


// A hidden window would hide the dialog it owns with it.
HWND DialogOwner(peers::FormPeer* owner) {
  if (auto* form = dynamic_cast<Win32Form*>(owner))
    if (form->OnScreen()) return form->Frame();
  return GetActiveWindow();
}

struct FileDialogContext {
  peers::FileDialogSink* sink;
  std::wstring title;
};

// Asks the control about the path the user accepts; a refusal is shown over
// the dialog, which stays open.
UINT_PTR CALLBACK FileDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    return 0;
  }
  if (message != WM_NOTIFY) return 0;
  const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
  if (notify->hdr.code != CDN_FILEOK) return 0;
  const auto* context = reinterpret_cast<const FileDialogContext*>(notify->lpOFN->lCustData);
  std::optional<std::string> warning;
  Guarded([&] { warning = context->sink->CheckChoice(platform::WideToUtf8(notify->lpOFN->lpstrFile)); });
  if (!warning) return 0;
  // The box carries the dialog's title: the one given, else the system's
  // own that the dialog shows ("Open", "Save As").
  std::wstring caption = context->title;
  if (caption.empty()) {
    std::wstring shown(256, L'\0');
    shown.resize(static_cast<std::size_t>(GetWindowTextW(GetParent(dialog), shown.data(), static_cast<int>(shown.size()))));
    caption = shown;
  }
  MessageBoxW(GetParent(dialog), DisplayWide(*warning).c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
  return 1;
}


}  // namespace

namespace {

// The common dialogs' library is loaded when a file dialog is first shown,
// not at start-up: with it come the shell's libraries, which a window that
// is only looked at never needs.
using FileDialogFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);
FileDialogFunction CommonFileDialog(bool save) {
  static const HMODULE library = LoadLibraryW(L"comdlg32.dll");
  if (!library) return nullptr;
  const FARPROC found = GetProcAddress(library, save ? "GetSaveFileNameW" : "GetOpenFileNameW");
  // Through the type that matches every function, as GetProcAddress's
  // answers must be.
  return reinterpret_cast<FileDialogFunction>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                     peers::FileDialogSink& sink) {
  // The filters as "description\0pattern\0...\0\0"; several patterns of one
  // filter are separated by ';' as the system expects.
  std::wstring filters;
  for (const peers::FileFilter& filter : setup.filters) {
    filters += DisplayWide(filter.description);
    filters += L'\0';
    std::string patterns;
    for (const std::string& pattern : filter.patterns) patterns += (patterns.empty() ? "" : ";") + pattern;
    filters += DisplayWide(patterns.empty() ? filter.pattern : patterns);
    filters += L'\0';
  }
  filters += L'\0';

  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring proposed = DisplayWide(setup.fileName);
  std::copy_n(proposed.begin(), std::min(proposed.size(), file.size() - 1), file.begin());
  const std::wstring folder = DisplayWide(setup.folder);
  std::wstring suffix = DisplayWide(setup.defaultSuffix);
  if (!suffix.empty() && suffix.front() == L'.') suffix.erase(0, 1);

  FileDialogContext context{&sink, DisplayWide(setup.title)};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = DialogOwner(setup.owner);
  dialog.lpstrFilter = setup.filters.empty() ? nullptr : filters.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(setup.filterIndex + 1);
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = context.title.empty() ? nullptr : context.title.c_str();
  dialog.lpstrDefExt = suffix.empty() ? nullptr : suffix.c_str();
  dialog.lCustData = reinterpret_cast<LPARAM>(&context);
  dialog.lpfnHook = FileDialogHook;
  // The working folder stays where it was: a later relative path must not
  // change meaning because a dialog was used.
  // Whether a typed path's folder must exist is the dialog component's
  // rule, asked through the hook (CDN_FILEOK): the system's own check would
  // refuse such a path even where the component takes it as typed. A file
  // that must exist needs its folder too, which Windows implies and Wine
  // wants said.
  dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (setup.fileMustExist) dialog.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (setup.confirmOverwrite) dialog.Flags |= OFN_OVERWRITEPROMPT;
  if (setup.sizable) dialog.Flags |= OFN_ENABLESIZING;

  const auto run = CommonFileDialog(setup.save);
  if (!run || !run(&dialog)) return std::nullopt;
  return peers::FileDialogChoice{platform::WideToUtf8(file.data()), static_cast<int>(dialog.nFilterIndex) - 1};
}

namespace {

// While a question box is open: Esc answers No. The system's Yes/No box has
// no Cancel button, so it ignores Esc (Windows) or reports it like the close
// button (Wine), where the question wants its No.
LRESULT CALLBACK EscapeAnswersNo(int code, WPARAM wParam, LPARAM lParam) {
  auto* message = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && message && message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
    const HWND box = GetAncestor(message->hwnd, GA_ROOT);
    if (const HWND no = box ? GetDlgItem(box, IDNO) : nullptr) {
      SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon, bool yesNo) {
  UINT style = MB_TASKMODAL | MB_SETFOREGROUND | (yesNo ? MB_YESNO | MB_DEFBUTTON1 : MB_OK);
  switch (icon) {
    case peers::BoxIcon::Error: style |= MB_ICONERROR; break;
    case peers::BoxIcon::Warning: style |= MB_ICONWARNING; break;
    case peers::BoxIcon::Question: style |= MB_ICONQUESTION; break;
    case peers::BoxIcon::Information: style |= MB_ICONINFORMATION; break;
    case peers::BoxIcon::None: break;
  }
  // No owner: the box is centred on the screen and blocks the program's
  // windows (task-modal).
  const HHOOK escape =
      yesNo ? SetWindowsHookExW(WH_MSGFILTER, EscapeAnswersNo, nullptr, GetCurrentThreadId()) : nullptr;
  const int answer = MessageBoxW(nullptr, DisplayWide(text).c_str(), DisplayWide(caption).c_str(), style);
  if (escape) UnhookWindowsHookEx(escape);
  if (!yesNo) return peers::BoxAnswer::Ok;
  return answer == IDNO ? peers::BoxAnswer::No : peers::BoxAnswer::Yes;
}

}  // namespace vcl::win32
