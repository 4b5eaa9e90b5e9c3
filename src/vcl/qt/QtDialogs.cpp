// The Qt dialogs: the file dialog and the message box, each modal, in its own
// loop.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <optional>

#include "vcl/qt/QtControl.h"

namespace vcl::qt {

namespace {

QWidget* DialogParent(peers::FormPeer* owner) {
  if (auto* window = dynamic_cast<QtControl*>(owner)) return window->Widget();
  return QApplication::activeWindow();
}

class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* parent, peers::FileDialogSink& sink) : QFileDialog(parent), sink_(sink) {}

 protected:
  void accept() override {
    // The control decides whether the typed path can be taken; a refusal
    // is shown here, with the dialog left open.
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      if (const std::optional<std::string> warning = sink_.CheckChoice(PathBytes(files.first()))) {
        QMessageBox::warning(this, windowTitle(), PathText(*warning));
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  peers::FileDialogSink& sink_;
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

std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                     peers::FileDialogSink& sink) {
  // The dialog of Qt itself rather than the desktop's: it behaves the same
  // everywhere, and its file-name box can be typed into by end-to-end tests.
  FileDialog dialog(DialogParent(setup.owner), sink);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  if (setup.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(setup.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  dialog.setSizeGripEnabled(setup.sizable);
  if (!setup.title.empty()) dialog.setWindowTitle(FromUtf8(setup.title));

  const QStringList filters = NameFilters(setup.filters);
  // The type list. Qt takes a filter's patterns from its entry in
  // nameFilters() by the list's index, never from the text the list shows,
  // so the list can show each description as given ("All Files (*.*)")
  // while Qt matches by the form it understands ("*": every file, names
  // without a dot too). That form also spares a typed name in a save
  // dialog: switching to "*" leaves its extension alone, where "*.*" would
  // turn "x.gxe" into "x.*".
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.at(std::clamp<qsizetype>(setup.filterIndex, 0, filters.size() - 1)));
    const QStringList names = FilterNames(setup.filters);
    if (types && types->count() == names.size()) {
      for (int i = 0; i < names.size(); ++i) types->setItemText(i, names.at(i));
    } else {
      types = nullptr;  // not Qt's own list after all: left as Qt made it
    }
  }
  dialog.setDefaultSuffix(FromUtf8(setup.defaultSuffix));
  if (!setup.folder.empty()) dialog.setDirectory(PathText(setup.folder));
  if (!setup.fileName.empty()) dialog.selectFile(PathText(setup.fileName));

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  const int filterIndex =
      types ? types->currentIndex() : static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  return peers::FileDialogChoice{PathBytes(chosen.first()), filterIndex};
}

peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon,
                               bool yesNo) {
  MessageBoxWidget box;
  box.setWindowTitle(FromUtf8(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(FromUtf8(text));
  switch (icon) {
    case peers::BoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case peers::BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case peers::BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case peers::BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    case peers::BoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
  }
  QPushButton* no = nullptr;
  if (yesNo) {
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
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

  if (!yesNo) return peers::BoxAnswer::Ok;
  if (box.closedByWindow) return peers::BoxAnswer::ClosedByWindow;
  return box.clickedButton() == no ? peers::BoxAnswer::No : peers::BoxAnswer::Yes;
}

}  // namespace vcl::qt
