#include "vcl/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "vcl/Forms.h"
#include "vcl/QtSupport.h"

namespace vcl {

UiHooks& Hooks() {
  static UiHooks hooks;
  return hooks;
}

namespace detail {

QStringList NameFilters(const AnsiString& filter) {
  const QStringList parts = DisplayText(filter).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts.at(i).trimmed();
    const QString pattern = parts.at(i + 1).trimmed();
    QStringList globs;
    for (const QString& glob : pattern.split(u';', Qt::SkipEmptyParts)) {
      const QString trimmed = glob.trimmed();
      // "*.*" is every file on Windows, but only names with a dot here.
      globs.append(trimmed == u"*.*" ? QStringLiteral("*") : trimmed);
    }
    if (globs.isEmpty()) globs.append(QStringLiteral("*"));
    const QString qtPatterns = globs.join(u' ');
    // Qt reads the patterns from the last parentheses of the text. A
    // description that names its patterns there gets them in Qt's form;
    // any other description gets them added.
    const QString named = QStringLiteral("(") + pattern + QStringLiteral(")");
    if (description.endsWith(named))
      filters.append(description.chopped(named.size()) + QStringLiteral("(") + qtPatterns + QStringLiteral(")"));
    else
      filters.append(description + QStringLiteral(" (") + qtPatterns + QStringLiteral(")"));
  }
  return filters;
}

QString DefaultSuffix(const AnsiString& defaultExt) {
  QString suffix = DisplayText(defaultExt).trimmed();
  if (suffix.startsWith(u'*')) suffix.remove(0, 1);
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  // A suffix with wildcards names no extension at all.
  if (suffix.contains(u'*') || suffix.contains(u'?')) return QString();
  return suffix;
}

}  // namespace detail

namespace {

using namespace detail;

// The folder of the file chosen last in any file dialog; where a dialog
// without a proposed file name opens.
QString& LastFolder() {
  static QString folder;
  return folder;
}

QWidget* DialogParent() {
  if (Application && Application->MainForm() && Application->MainForm()->Widget())
    return Application->MainForm()->Widget();
  return QApplication::activeWindow();
}

class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* parent, unsigned options) : QFileDialog(parent), options_(options) {}

 protected:
  void accept() override {
    // A typed path into a folder that does not exist is refused here, with
    // the dialog left open, instead of coming back as a choice.
    if (options_ & ofPathMustExist) {
      const QStringList files = selectedFiles();
      if (!files.isEmpty()) {
        const QFileInfo chosen(files.first());
        if (!chosen.exists() && !QFileInfo(chosen.absolutePath()).isDir()) {
          QMessageBox::warning(this, windowTitle(),
                               chosen.absoluteFilePath() +
                                   QStringLiteral("\nPath does not exist.\nCheck the path and try again."));
          return;
        }
      }
    }
    QFileDialog::accept();
  }

 private:
  unsigned options_;
};

// A message box that tells a click on its close button apart from Esc.
class MessageBoxWidget : public QMessageBox {
 public:
  bool closedByWindow = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    closedByWindow = true;
    QMessageBox::closeEvent(event);
  }
};

}  // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::Execute() {
  if (Hooks().executeFileDialog) return Hooks().executeFileDialog(*this);

  // The dialog of Qt itself rather than the desktop's: it behaves the same
  // everywhere, and its file-name box can be typed into by end-to-end tests.
  FileDialog dialog(DialogParent(), Options);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  if (IsSaveDialog()) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The commands ask about an existing target themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  dialog.setSizeGripEnabled((Options & ofEnableSizing) != 0);
  if (!Title.empty()) dialog.setWindowTitle(DisplayText(Title));

  const QStringList filters = NameFilters(Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex - 1 : 0;
    dialog.selectNameFilter(filters.at(index));
  }
  dialog.setDefaultSuffix(DefaultSuffix(DefaultExt));

  if (!FileName.empty()) {
    // An absolute name opens its folder; a bare name is proposed in the
    // folder used last.
    const QString name = QFile::decodeName(QByteArray(FileName.data(), static_cast<qsizetype>(FileName.size())));
    if (QFileInfo(name).isRelative() && !LastFolder().isEmpty()) dialog.setDirectory(LastFolder());
    dialog.selectFile(name);
  } else if (!LastFolder().isEmpty()) {
    dialog.setDirectory(LastFolder());
  }

  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = PathBytes(chosen.first());
  LastFolder() = QFileInfo(chosen.first()).absolutePath();
  const qsizetype chosenFilter = filters.indexOf(dialog.selectedNameFilter());
  if (chosenFilter >= 0) FilterIndex = static_cast<int>(chosenFilter) + 1;
  return true;
}

void TOpenDialog::SetProperty(const std::string& name, const PropValue& value) {
  if (name == "DefaultExt") {
    DefaultExt = StringValue(name, value);
  } else if (name == "Filter") {
    Filter = StringValue(name, value);
  } else if (name == "FilterIndex") {
    FilterIndex = IntValue(name, value);
  } else if (name == "FileName") {
    FileName = StringValue(name, value);
  } else if (name == "Title") {
    Title = StringValue(name, value);
  } else if (name == "Options") {
    static const std::pair<const char*, TOpenOption> kOptions[] = {
        {"ofHideReadOnly", ofHideReadOnly},   {"ofPathMustExist", ofPathMustExist},
        {"ofFileMustExist", ofFileMustExist}, {"ofEnableSizing", ofEnableSizing},
        {"ofOverwritePrompt", ofOverwritePrompt},
    };
    unsigned options = 0;
    for (const std::string& item : SetValue(name, value)) {
      const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                       [&](const auto& option) { return item == option.first; });
      if (found == std::end(kOptions)) ThrowBadValue(name, value);
      options |= found->second;
    }
    Options = options;
  } else {
    TComponent::SetProperty(name, value);
  }
}

int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
  if (Hooks().messageBox) return Hooks().messageBox(text, caption, flags);

  MessageBoxWidget box;
  box.setWindowTitle(DisplayText(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(DisplayText(text));
  switch (flags & 0xF0u) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    case 0x20u: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  const bool yesNo = (flags & 0x0Fu) == MB_YESNO;
  QPushButton* yes = nullptr;
  QPushButton* no = nullptr;
  if (yesNo) {
    yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
  } else {
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
  }
  // No parent: the box is centred on the screen and blocks every window.
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  if (!yesNo) return IDOK;
  // Closing the question without a choice goes on as Yes would.
  if (box.closedByWindow) return IDYES;
  return box.clickedButton() == no ? IDNO : IDYES;
}

}  // namespace vcl
