// The modal dialogs: file dialogs and message boxes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vcl::peers {

class FormPeer;

struct FileFilter {
  std::string description;
  std::string pattern;                // as written: "*.gxe;*.GXE"
  std::vector<std::string> patterns;  // each as given: "*.gxe", "*.*"
  bool operator==(const FileFilter&) const = default;
};

struct FileDialogSetup {
  bool save = false;
  bool fileMustExist = false;     // an open dialog takes existing files only
  bool confirmOverwrite = false;  // a save dialog asks about an existing one
  bool sizable = false;
  std::string title;  // empty: the system's own
  std::vector<FileFilter> filters;
  int filterIndex = 0;          // 0-based, within filters
  std::string defaultSuffix;    // added to a typed name without one; "" none
  // Paths are the file system's own bytes.
  std::string folder;    // where the dialog opens; "" the current one
  std::string fileName;  // proposed; absolute, or a name in folder
  // The window the dialog belongs to, stays above and blocks; null: the
  // active window, if any.
  FormPeer* owner = nullptr;
  // What the command that runs a save dialog does with the choice, for a
  // chooser that lists files instead of taking a typed name (the
  // browser's); a desktop dialog, where the user types any name, shows
  // none of it.
  std::string command;      // the command's name, the chooser's title; "" none
  std::string subject;      // the file the command is about; "" none
  bool intoExisting = false;  // it writes into an existing file, the subject first
  std::string refusal;      // with intoExisting false: it never writes the
                            // subject, and says this (the path follows)
};

struct FileDialogChoice {
  std::string path;  // absolute
  int filterIndex = 0;
};

class FileDialogSink {
 public:
  // The user asks to accept `path`. Returns the warning to show with the
  // dialog left open, or nothing to accept.
  virtual std::optional<std::string> CheckChoice(const std::string& path) = 0;

 protected:
  ~FileDialogSink() = default;
};

enum class BoxIcon { None, Error, Warning, Question, Information };

enum class BoxAnswer { Ok, Yes, No, ClosedByWindow };

}  // namespace vcl::peers
