#include "vcl/Dialogs.h"

#include <algorithm>
#include <utility>

#include "platform/files.h"
#include "vcl/Controls.h"
#include "vcl/Properties.h"
#include "vcl/Text.h"
#include "vcl/peers/WidgetSet.h"

namespace vcl {

namespace {

// The folder of the file chosen last in any file dialog; where a dialog
// without a proposed file name opens.
std::string& LastFolder() {
  static std::string folder;
  return folder;
}

// The window of the form among a dialog's owners: the dialog belongs to it,
// as a form's dialogs are its components.
peers::FormPeer* OwningWindow(const TComponent& dialog) {
  for (const TComponent* owner = dialog.Owner(); owner; owner = owner->Owner()) {
    if (const auto* control = dynamic_cast<const TControl*>(owner)) {
      if (auto* window = dynamic_cast<peers::FormPeer*>(control->Peer())) return window;
    }
  }
  return nullptr;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

constexpr std::pair<const char*, unsigned> kOptions[] = {
    {"ofHideReadOnly", ofHideReadOnly},   {"ofPathMustExist", ofPathMustExist},
    {"ofFileMustExist", ofFileMustExist}, {"ofEnableSizing", ofEnableSizing},
    {"ofOverwritePrompt", ofOverwritePrompt},
};

}  // namespace

std::vector<peers::FileFilter> ParseFilter(const AnsiString& filter) {
  const std::vector<std::string> parts = Split(text::DisplayText(filter), '|');
  std::vector<peers::FileFilter> filters;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    peers::FileFilter entry{text::Trimmed(parts[i]), text::Trimmed(parts[i + 1]), {}};
    for (const std::string& glob : Split(entry.pattern, ';')) {
      const std::string trimmed = text::Trimmed(glob);
      if (!trimmed.empty()) entry.patterns.push_back(trimmed);
    }
    filters.push_back(std::move(entry));
  }
  return filters;
}

std::string DefaultSuffix(const AnsiString& defaultExt) {
  std::string suffix = text::Trimmed(text::DisplayText(defaultExt));
  if (!suffix.empty() && suffix.front() == '*') suffix.erase(0, 1);
  if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
  // A suffix with wildcards names no extension at all.
  if (suffix.find_first_of("*?") != std::string::npos) return {};
  return suffix;
}

const ClassInfo& TOpenDialog::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TOpenDialog",
                              &TComponent::StaticClass(),
                              &CreateComponent<TOpenDialog>,
                              {Field("DefaultExt", &TOpenDialog::DefaultExt), Field("Filter", &TOpenDialog::Filter),
                               Property("FilterIndex", &TOpenDialog::SetFilterIndex),
                               Field("FileName", &TOpenDialog::FileName), Field("Title", &TOpenDialog::Title),
                               SetOf("Options", &TOpenDialog::SetOptions, kOptions)},
                              {}};
  return info;
}

const ClassInfo& TSaveDialog::StaticClass() {
  static const ClassInfo info{"TSaveDialog", &TOpenDialog::StaticClass(), &CreateComponent<TSaveDialog>, {}, {}};
  return info;
}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

namespace {

std::optional<std::string>& Dropped() {
  static std::optional<std::string> dropped;
  return dropped;
}

}  // namespace

TOpenDialog::DropChoice::DropChoice(const std::string& path) : outer_(Dropped()) { Dropped() = path; }

TOpenDialog::DropChoice::~DropChoice() { Dropped() = outer_; }

bool TOpenDialog::Execute() {
  // A purpose holds for the one run it was given for.
  const Purpose purpose = std::exchange(ForCommand, {});
  if (!IsSaveDialog() && Dropped()) {
    FileName = *Dropped();
    LastFolder() = platform::ParentPath(FileName);
    return true;
  }
  if (Hooks().executeFileDialog) return Hooks().executeFileDialog(*this);

  peers::FileDialogSetup setup;
  setup.save = IsSaveDialog();
  setup.fileMustExist = !setup.save && (Options & ofFileMustExist);
  // Without the option, the commands ask about an existing target themselves.
  setup.confirmOverwrite = setup.save && (Options & ofOverwritePrompt);
  setup.sizable = (Options & ofEnableSizing) != 0;
  setup.title = text::DisplayText(Title);
  setup.filters = ParseFilter(Filter);
  const int count = static_cast<int>(setup.filters.size());
  setup.filterIndex = FilterIndex >= 1 && FilterIndex <= count ? FilterIndex - 1 : 0;
  setup.defaultSuffix = DefaultSuffix(DefaultExt);
  // An absolute name opens its folder; a bare name is proposed in the
  // folder used last, as is a dialog with no name at all.
  if (FileName.empty() || !platform::IsAbsolutePath(FileName)) setup.folder = LastFolder();
  setup.fileName = FileName;
  setup.owner = OwningWindow(*this);
  setup.command = purpose.command;
  setup.subject = purpose.subject;
  setup.intoExisting = purpose.intoExisting;
  setup.refusal = purpose.refusal;

  const std::optional<peers::FileDialogChoice> choice = peers::WidgetSet::Current().RunFileDialog(setup, *this);
  if (!choice) return false;
  FileName = choice->path;
  LastFolder() = platform::ParentPath(choice->path);
  if (choice->filterIndex >= 0 && choice->filterIndex < count) FilterIndex = choice->filterIndex + 1;
  return true;
}

// The paths are asked of the platform layer, which reads them as UTF-8 on
// every system. std::filesystem would read them in the C library's code page
// on Windows, and bring its locale code into the program with it.
std::optional<std::string> TOpenDialog::CheckChoice(const std::string& path) {
  if (!(Options & ofPathMustExist)) return std::nullopt;
  const std::string chosen = platform::AbsolutePath(path);
  if (chosen.empty()) return std::nullopt;
  if (platform::KindOf(chosen) != platform::PathKind::Missing ||
      platform::KindOf(platform::ParentPath(chosen)) == platform::PathKind::Folder)
    return std::nullopt;
  return chosen + "\nPath does not exist.\nCheck the path and try again.";
}

namespace {

// The classes of this unit that a window description can name.
[[maybe_unused]] const bool kRegistered = (RegisterClasses({&TOpenDialog::StaticClass(), &TSaveDialog::StaticClass()}), true);

}  // namespace

}  // namespace vcl
