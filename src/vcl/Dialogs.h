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

#include "vcl/Boxes.h"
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
  // While a file dropped onto a window is being handled, an open dialog
  // takes that file as the user's choice at once, and shows nothing.
  bool Execute();

  // A file dropped onto a window, the choice of open dialogs while this lives.
  class DropChoice {
   public:
    explicit DropChoice(const std::string& path);
    ~DropChoice();
    DropChoice(const DropChoice&) = delete;
    DropChoice& operator=(const DropChoice&) = delete;

   private:
    std::optional<std::string> outer_;
  };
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

  // What the command that runs a save dialog does with the choice, for a
  // system whose chooser lists files instead of taking a typed name (the
  // browser's): its name, the file it is about, and either that it writes
  // into an existing file (the one it is about first) or that it never
  // writes the one it is about, with what to say when that is chosen. A
  // desktop dialog shows none of it; Execute forgets it.
  struct Purpose {
    std::string command;
    std::string subject;
    bool intoExisting = false;
    std::string refusal;
  };
  Purpose ForCommand;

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

}  // namespace vcl
