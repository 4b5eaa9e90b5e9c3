// Modal boxes and file dialogs on the page: a message box is a modal
// <dialog> of the page's own; a file dialog is the browser's picker, or
// the page's list of its files to save into.
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/web_files.h"
#include "vcl/web/WebControl.h"

namespace vcl::web {
namespace {

using namespace vcl::peers;

// Shows a modal box and waits until a button closes it; the button's value,
// or "" for Esc.
std::string RunBox(const std::string& caption, const std::string& text, BoxIcon icon,
                   const std::vector<std::pair<std::string, std::string>>& buttons, bool alert,
                   std::size_t focus = 0) {
  val dialog = Make("dialog", "varnick-box");
  SetAttribute(dialog, "role", std::string(alert ? "alertdialog" : "dialog"));
  val title = Make("div", "varnick-titlebar");
  val captionText = Make("span");
  captionText.set("textContent", caption);
  captionText.set("id", std::string("varnick-box-caption"));
  captionText.set("style", std::string("flex: 1"));
  title.call<void>("append", captionText);
  // The box's close button: closed so, the box answers as its window was closed.
  val closeForm = Make("form");
  closeForm.set("method", std::string("dialog"));
  val close = Make("button", "varnick-close");
  close.set("value", std::string("closed"));
  close.set("textContent", std::string("\u00d7"));
  close.set("tabIndex", -1);
  SetAttribute(close, "aria-label", "Close");
  closeForm.call<void>("append", close);
  title.call<void>("append", closeForm);
  SetAttribute(dialog, "aria-labelledby", "varnick-box-caption");
  SetAttribute(dialog, "aria-describedby", "varnick-box-text");
  dialog.call<void>("append", title);
  val body = Make("div", "varnick-body");
  if (icon != BoxIcon::None) {
    val glyph = Make("span", "varnick-icon");
    const char* symbol = icon == BoxIcon::Error ? "\u26d4" : icon == BoxIcon::Warning ? "\u26a0" : icon == BoxIcon::Question ? "\u2753" : "\u2139";
    const char* name = icon == BoxIcon::Error ? "Error" : icon == BoxIcon::Warning ? "Warning" : icon == BoxIcon::Question ? "Question" : "Information";
    glyph.set("textContent", std::string(symbol));
    SetAttribute(glyph, "role", "img");
    SetAttribute(glyph, "aria-label", std::string(name));
    body.call<void>("append", glyph);
  }
  val words = Make("div", "varnick-text");
  words.set("id", std::string("varnick-box-text"));
  words.set("textContent", text);
  body.call<void>("append", words);
  dialog.call<void>("append", body);
  val form = Make("form");
  form.set("method", std::string("dialog"));
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    val button = Make("button");
    button.set("value", buttons[k].first);
    button.set("textContent", buttons[k].second);
    if (k == focus) button.set("autofocus", true);
    form.call<void>("append", button);
  }
  dialog.call<void>("append", form);
  Document()["body"].call<void>("append", dialog);
  const val before = Document()["activeElement"];
  val closed = val::global("Promise").new_(val::module_property("varnickOnClose").call<val>("bind", val::null(), dialog));
  val::module_property("varnickKeepFocus")(dialog);
  dialog.call<void>("showModal");
  const auto answer = platform::web::Await(closed);
  dialog.call<void>("remove");
  // The focus goes back where it was: to the window's control that had it
  // last, when it was in a box that is gone by now (one box after another).
  val back = before;
  if (back.isNull() || back.isUndefined() || !back["isConnected"].as<bool>() ||
      back.strictlyEquals(Document()["body"])) {
    back = val::module_property("varnickLastFocus");
  }
  if (!back.isNull() && !back.isUndefined() && back["isConnected"].as<bool>()) back.call<void>("focus");
  return answer ? answer->as<std::string>() : std::string();
}

EM_JS(void, varnick_install_boxes, (), {
  // Tab and Shift+Tab go round the box's buttons: the focus stays in the
  // box while it is open, as in a desktop's modal box.
  Module.varnickKeepFocus = function(dialog) {
    dialog.addEventListener('keydown', function(event) {
      if (event.key !== 'Tab') return;
      const buttons = Array.from(dialog.querySelectorAll('button')).filter(function(b) { return b.tabIndex >= 0; });
      if (!buttons.length) return;
      const at = buttons.indexOf(document.activeElement);
      const next = event.shiftKey ? (at <= 0 ? buttons.length - 1 : at - 1) : (at + 1) % buttons.length;
      event.preventDefault();
      buttons[next].focus();
    });
  };
  Module.varnickOnClose = function(dialog, resolve) {
    dialog.addEventListener("close", function() { resolve(dialog.returnValue || ""); }, {once: true});
  };
});

// The accept list of a file input, from the filters' patterns ("*.gxe").
std::string AcceptList(const FileDialogSetup& setup) {
  std::string accept;
  for (const FileFilter& filter : setup.filters) {
    for (const std::string& pattern : filter.patterns) {
      if (pattern == "*.*" || pattern == "*") return {};
      if (pattern.starts_with("*.")) accept += (accept.empty() ? "" : ",") + pattern.substr(1);
    }
  }
  return accept;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

EM_JS(emscripten::EM_VAL, varnick_pick_with_input, (const char* accept), {
  const input = document.createElement('input');
  input.type = 'file';
  const list = UTF8ToString(accept);
  if (list) input.accept = list;
  // In the page while it is open, as the control a file chooser belongs to.
  input.hidden = true;
  document.body.append(input);
  return Emval.toHandle(new Promise(function(resolve) {
    input.addEventListener('change', function() { input.remove(); resolve(input.files.length ? input.files[0] : null); });
    input.addEventListener('cancel', function() { input.remove(); resolve(null); });
    input.click();
  }));
});

// An existing file chosen in the browser's open picker, with the handle to
// write it through; nothing when cancelled.
std::optional<std::string> PickExisting() {
  const auto handles = platform::web::Await(val::global("window").call<val>("showOpenFilePicker"));
  if (!handles || (*handles)["length"].as<int>() == 0) return std::nullopt;
  const val handle = (*handles)[0];
  const auto file = platform::web::Await(handle.call<val>("getFile"));
  if (!file) return std::nullopt;
  return platform::web::AddPickedFile(*file, handle);
}

bool EndsWithNoCase(const std::string& name, const std::string& end) {
  if (name.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), name.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

// Whether a file of this name is one the dialog is for: its chosen filter
// takes the name, and it has the default extension, if any.
bool Offered(const FileDialogSetup& setup, const std::string& name) {
  if (!setup.defaultSuffix.empty() && !EndsWithNoCase(name, "." + setup.defaultSuffix)) return false;
  if (setup.filters.empty()) return true;
  const FileFilter& filter = setup.filters.at(static_cast<std::size_t>(setup.filterIndex));
  return std::any_of(filter.patterns.begin(), filter.patterns.end(), [&](const std::string& pattern) {
    return pattern == "*" || pattern == "*.*" || (pattern.starts_with("*.") && EndsWithNoCase(name, pattern.substr(1)));
  });
}

// A file to read: from the browser's open picker, or its file input.
std::optional<std::string> ChooseToOpen(const FileDialogSetup& setup) {
  if (!val::global("window")["showOpenFilePicker"].isUndefined()) return PickExisting();
  const auto file = platform::web::Await(val::take_ownership(varnick_pick_with_input(AcceptList(setup).c_str())));
  if (!file || file->isNull()) return std::nullopt;
  return platform::web::AddPickedFile(*file, val::undefined());
}

// The name of a new file to download, asked until one is given; nothing
// when the user cancels.
std::optional<std::string> AskNewName(const FileDialogSetup& setup, const std::string& title) {
  std::string suffix = setup.defaultSuffix;
  if (!suffix.empty()) suffix.insert(0, ".");
  const std::string proposed = BaseName(setup.fileName);
  for (;;) {
    const val given = val::global("window").call<val>("prompt", std::string("Name of the new file:"),
                                                      proposed.empty() ? "varnick" + suffix : proposed);
    if (given.isNull() || given.isUndefined()) return std::nullopt;
    std::string typed = given.as<std::string>();
    if (typed.find_first_not_of(" ") == std::string::npos) {
      RunBox(title, "Type a name for the new file.", BoxIcon::Warning, {{"ok", "OK"}}, true);
      continue;
    }
    if (!suffix.empty() && typed.find('.') == std::string::npos) typed += suffix;
    return typed;
  }
}

// Where to save. A browser's save picker empties an existing file the moment
// it is chosen, before anything is written, so a file that is to be
// written into (a header saved in place) is never chosen there: the file
// the command is about and the files this page has saved are offered first,
// each once and only as the dialog's filter takes them; any other existing
// file through the open picker; a new file (for a command that makes one)
// through the save picker, or as a download of a name the user gives.
std::optional<std::string> ChooseTarget(const FileDialogSetup& setup, const std::string& title) {
  const val window = val::global("window");
  const bool pickers = !window["showSaveFilePicker"].isUndefined();
  const bool refusesSubject = !setup.refusal.empty();
  std::vector<std::string> files;
  if (!setup.subject.empty() && !refusesSubject && platform::FileExists(setup.subject)) files.push_back(setup.subject);
  for (const std::string& saved : platform::web::SavedPaths()) {
    if (std::find(files.begin(), files.end(), saved) != files.end()) continue;
    if (refusesSubject && saved == setup.subject) continue;
    files.push_back(saved);
  }
  std::erase_if(files, [&](const std::string& file) { return !Offered(setup, platform::ShownPath(file)); });
  std::vector<std::pair<std::string, std::string>> choices;
  for (std::size_t k = 0; k < files.size(); ++k) choices.push_back({std::to_string(k), platform::ShownPath(files[k])});
  if (pickers) choices.push_back({"existing", "Other File..."});
  if (!setup.intoExisting) choices.push_back({"new", "New File..."});
  if (choices.empty()) {
    RunBox(title, "This browser cannot write into a file in place, and this page has no file to save into yet.",
           BoxIcon::Warning, {{"ok", "OK"}}, true);
    return std::nullopt;
  }
  // The default: the file the command writes into, or else a new file.
  const std::size_t focus = setup.intoExisting || choices.back().first != "new" ? 0 : choices.size() - 1;
  std::string text;
  if (setup.intoExisting) {
    text = pickers ? "Save into the file of this page, or into another existing file."
                   : "Save into a file of this page.";
  } else {
    text = pickers ? "Save into a file of this page, another existing file, or a new file.\n"
                     "A new file replaces the file of that name."
                   : "Save into a file of this page, or download a new file.";
  }
  const std::string where = RunBox(title, text, BoxIcon::None, choices, false, focus);
  if (where.empty() || where == "closed") return std::nullopt;
  if (where == "existing") return PickExisting();
  if (where != "new") return files.at(static_cast<std::size_t>(std::stoi(where)));
  if (!pickers) {
    const auto name = AskNewName(setup, title);
    if (!name) return std::nullopt;
    return platform::web::AddSaveTarget(*name, val::undefined());
  }
  val options = val::object();
  if (const std::string name = BaseName(setup.fileName); !name.empty()) options.set("suggestedName", name);
  const auto handle = platform::web::Await(window.call<val>("showSaveFilePicker", options));
  if (!handle) return std::nullopt;
  return platform::web::AddSaveTarget((*handle)["name"].as<std::string>(), *handle);
}

}  // namespace

void InstallBoxes() { varnick_install_boxes(); }

std::optional<FileDialogChoice> RunFileDialog(const FileDialogSetup& setup, FileDialogSink& sink) {
  const std::string title = !setup.title.empty()   ? setup.title
                            : !setup.command.empty() ? setup.command
                            : setup.save             ? std::string("Save As")
                                                     : std::string("Open");
  for (;;) {
    const std::optional<std::string> path = setup.save ? ChooseTarget(setup, title) : ChooseToOpen(setup);
    if (!path) return std::nullopt;
    if (!setup.subject.empty() && !setup.refusal.empty() && platform::SameFile(*path, setup.subject)) {
      // The one file the command never writes is refused before anything
      // is asked about it.
      RunBox(title, setup.refusal + platform::ShownPath(*path), BoxIcon::Warning, {{"ok", "OK"}}, true);
      continue;
    }
    if (setup.intoExisting && platform::web::Downloads(*path)) {
      const std::string name = platform::ShownPath(*path);
      const std::string question = "This browser cannot write into \"" + name + "\" in place.\n\nDownload the saved file \"" +
                                   name + "\" instead?";
      if (RunMessageBox(question, title, BoxIcon::Warning, true) != BoxAnswer::Yes) return std::nullopt;
    }
    const std::optional<std::string> warning = sink.CheckChoice(*path);
    if (!warning) return FileDialogChoice{*path, setup.filterIndex};
    RunBox(title, *warning, BoxIcon::Warning, {{"ok", "OK"}}, true);
  }
}

BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, BoxIcon icon, bool yesNo) {
  const std::string answer = yesNo ? RunBox(caption, text, icon, {{"yes", "Yes"}, {"no", "No"}}, true)
                                   : RunBox(caption, text, icon, {{"ok", "OK"}}, true);
  if (answer == "closed") return BoxAnswer::ClosedByWindow;
  if (!yesNo) return BoxAnswer::Ok;
  // Esc answers No.
  return answer == "yes" ? BoxAnswer::Yes : BoxAnswer::No;
}

}  // namespace vcl::web
