// File dialogs and message boxes.
//
// Every dialog and box goes through one seam (UiHooks) so that window tests
// can answer them from a script; with no hook set, the widget set's real
// dialogs run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/peers/DialogPeer.h"

namespace vcl {

// Options of the file dialogs, as in a window description.
enum TOpenOption : unsigned {
  ofHideReadOnly = 1u << 0,
  ofPathMustExist = 1u << 1,
  ofFileMustExist = 1u << 2,
  ofEnableSizing = 1u << 3,
  ofOverwritePrompt = 1u << 4,
};

class TOpenDialog : public TComponent, public peers::FileDialogSink {
 public:
  explicit TOpenDialog(TComponent* owner);
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  // Shows the dialog modally; true when the user chose a file (FileName).
  bool Execute();
  virtual bool IsSaveDialog() const { return false; }

  // "Description|pattern|Description|pattern"
  AnsiString Filter;
  // 1-based; the entry chosen last is kept.
  int FilterIndex = 1;
  // Added to a typed name without extension (a leading "." or "*." is dropped).
  AnsiString DefaultExt;
  AnsiString FileName;
  unsigned Options = 0;
  // The dialog's caption; empty for the system's own.
  AnsiString Title;

  void SetFilterIndex(int index) { FilterIndex = index; }
  void SetOptions(unsigned options) { Options = options; }

  // From the peer: with ofPathMustExist, a typed path into a folder that
  // does not exist is refused with a warning, the dialog left open.
  std::optional<std::string> CheckChoice(const std::string& path) override;
};

class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  bool IsSaveDialog() const override { return true; }
};

// A dialog filter "Description|pattern;pattern|..." as its entries.
std::vector<peers::FileFilter> ParseFilter(const AnsiString& filter);
// A default extension as a suffix: "*.gxe", ".gxe" and "gxe" give "gxe"; one
// with wildcards gives "".
std::string DefaultSuffix(const AnsiString& defaultExt);

// Message box flags and answers.
enum : unsigned {
  MB_OK = 0x0,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

// A modal message box centred on the screen. MB_YESNO boxes show "&Yes"
// (default, Enter) and "&No" (cancel, Esc); closing one with its close
// button answers IDYES. MB_OK boxes show "OK" for both Enter and Esc.
int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags);

// The seam. Tests set these; each empty member means "use the real dialog".
struct UiHooks {
  // Gets the dialog with its set-up; returns true and sets FileName to accept.
  std::function<bool(TOpenDialog& dialog)> executeFileDialog;
  std::function<int(const AnsiString& text, const AnsiString& caption, unsigned flags)> messageBox;
  // Returns false to make the system refuse the next timer.
  std::function<bool()> timerAvailable;
};
UiHooks& Hooks();

}  // namespace vcl
