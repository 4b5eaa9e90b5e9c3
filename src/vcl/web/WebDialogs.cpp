// Modal boxes and file dialogs on the page: a message box is a modal
// <dialog> of the page's own; a file dialog is the browser's picker, or
// the page's list of its files to save into.
#include <emscripten.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/web_files.h"
#include "vcl/web/WebControl.h"

namespace vcl::web {
namespace {

using namespace vcl::peers;

// Shows a modal box and waits until a button closes it; the button's value,
// or "" for Esc.
std::string RunBox(const std::string& caption, const std::string& text, BoxIcon icon,
                   const std::vector<std::pair<std::string, std::string>>& buttons, bool alert) {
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
    if (k == 0) button.set("autofocus", true);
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
  // The focus goes back where it was.
  if (!before.isNull() && !before.isUndefined()) before.call<void>("focus");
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

}  // namespace

void InstallBoxes() { varnick_install_boxes(); }

std::optional<FileDialogChoice> RunFileDialog(const FileDialogSetup& setup, FileDialogSink& sink) {
  const val window = val::global("window");
  for (;;) {
    std::string path;
    if (!setup.save) {
      if (!window["showOpenFilePicker"].isUndefined()) {
        const auto picked = PickExisting();
        if (!picked) return std::nullopt;
        path = *picked;
      } else {
        const auto file = platform::web::Await(val::take_ownership(varnick_pick_with_input(AcceptList(setup).c_str())));
        if (!file || file->isNull()) return std::nullopt;
        path = platform::web::AddPickedFile(*file, val::undefined());
      }
    } else {
      const std::string name = BaseName(setup.fileName);
      // A browser's save picker empties an existing file the moment it is
      // chosen, before anything is written, so a file that is to be
      // written into (a header saved in place) is never chosen there: the
      // files of this page are offered first, and any other existing one
      // through the open picker.
      const std::vector<std::string> picked = platform::web::PickedPaths();
      std::vector<std::pair<std::string, std::string>> choices;
      for (std::size_t k = 0; k < picked.size(); ++k) choices.push_back({std::to_string(k), BaseName(picked[k])});
      const bool pickers = !window["showSaveFilePicker"].isUndefined();
      if (pickers) choices.push_back({"existing", "Other File..."});
      choices.push_back({"new", "New File..."});
      const std::string where =
          RunBox(setup.title.empty() ? std::string("Save As") : setup.title,
                 pickers ? "Save into a file of this page, another existing file, or a new file.\n"
                           "A new file replaces the file of that name."
                         : "Save into a file of this page, or download a new file.",
                 BoxIcon::None, choices, false);
      if (where.empty() || where == "closed") return std::nullopt;
      if (where == "existing") {
        const auto existing = PickExisting();
        if (!existing) return std::nullopt;
        path = *existing;
      } else if (where != "new") {
        path = picked.at(static_cast<std::size_t>(std::stoi(where)));
      } else if (pickers) {
        val options = val::object();
        if (!name.empty()) options.set("suggestedName", name);
        const auto handle = platform::web::Await(window.call<val>("showSaveFilePicker", options));
        if (!handle) return std::nullopt;
        path = platform::web::AddSaveTarget((*handle)["name"].as<std::string>(), *handle);
      } else {
        // Without the File System Access API the new file is a download
        // of the name the user gives.
        std::string suffix = setup.defaultSuffix;
        if (!suffix.empty() && suffix.front() != '.') suffix.insert(0, ".");
        const val given = window.call<val>("prompt", std::string("Name of the new file:"),
                                           name.empty() ? "varnick" + suffix : name);
        if (given.isNull() || given.as<std::string>().empty()) return std::nullopt;
        std::string typed = given.as<std::string>();
        if (!suffix.empty() && typed.find('.') == std::string::npos) typed += suffix;
        path = platform::web::AddSaveTarget(typed, val::undefined());
      }
    }
    const std::optional<std::string> warning = sink.CheckChoice(path);
    if (!warning) return FileDialogChoice{path, setup.filterIndex};
    RunBox(setup.title.empty() ? std::string(setup.save ? "Save As" : "Open") : setup.title, *warning,
           BoxIcon::Warning, {{"ok", "OK"}}, true);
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
