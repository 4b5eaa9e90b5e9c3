// File dialogs and message boxes: through the seam, and the real Qt ones
// driven while their own loop runs.
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "vcl/qt/QtControl.h"
#include "vcl_test_support.h"

namespace {

using namespace vcl;
using testing_support::TempDir;

// --- Filters

struct FilterCase {
  // Descriptions and pattern lists alternate, separated by "|"; the patterns within one list are
  // separated by ";".
  const char* filter;
  QStringList qt;     // what Qt matches by
  QStringList shown;  // what the type list shows
};

// Each case runs through both tests below, so one filter string is checked for what Qt matches by
// and for what the user reads.
class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, BecomeQtNameFilters) { EXPECT_EQ(vcl::qt::NameFilters(ParseFilter(GetParam().filter)), GetParam().qt); }

// The shown text is the description alone, so "Pictures" stays "Pictures". With an empty
// description, as in "|*.gxe", the pattern is shown instead, so that the entry is not blank.
TEST_P(Filters, AreShownAsGiven) { EXPECT_EQ(vcl::qt::FilterNames(ParseFilter(GetParam().filter)), GetParam().shown); }

// The later cases are the edges. The pattern *.* becomes *, because to Qt *.* would demand a dot
// in the name. An empty pattern list, as in "Odd|", matches everything. A text without any "|"
// gives no entry at all, just as the empty string does.
INSTANTIATE_TEST_SUITE_P(
    Cases, Filters,
    ::testing::Values(
        FilterCase{"GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*",
                   {"GXE File (*.gxe)", "All Files (*)"},
                   {"GXE File (*.gxe)", "All Files (*.*)"}},
        FilterCase{"Bitmap File (*.bmp)|*.bmp", {"Bitmap File (*.bmp)"}, {"Bitmap File (*.bmp)"}},
        FilterCase{"Pictures|*.bmp;*.png", {"Pictures (*.bmp *.png)"}, {"Pictures"}},
        FilterCase{"Everything|*.*", {"Everything (*)"}, {"Everything"}},
        FilterCase{"|*.gxe", {" (*.gxe)"}, {"*.gxe"}},
        FilterCase{"Odd|", {"Odd (*)"}, {"Odd"}}, FilterCase{"", {}, {}},
        FilterCase{"Lonely description", {}, {}}));

// --- The real dialogs. Their loops run inside Execute and MessageBox; the
// tests act from a zero timer that fires inside that loop.

class RealDialogs : public vcl_rules::RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    // Comes after the base class's SetUp, so that no hook set there stays in place of the real
    // dialogs.
    Hooks() = UiHooks{};  // the real boxes and dialogs
    vcl_rules::LeaveDialogsToTheTest(true);
    // A fresh context object for each test: the timers below are tied to it and end with it.
    scope_ = std::make_unique<QObject>();
  }

  void TearDown() override {
    // Ends this test's waits and closers, so that none acts in a later test.
    scope_.reset();
    vcl_rules::LeaveDialogsToTheTest(false);
    RuleTest::TearDown();
  }

  // Runs `act` on the modal dialog as soon as one is open. If none opens in
  // time, the test fails, and any dialog that opens afterwards is closed at
  // once: the test ends instead of waiting for a user who is not there.
  void WhenModal(std::function<void(QWidget*)> act) {
    // The time runs from this call, not from the opening of a dialog. Call this before Execute or
    // MessageBox, since those return only once the dialog is closed.
    WaitForModal(std::move(act), QDeadlineTimer(kModalWaitMs));
  }

 private:
  static constexpr int kModalWaitMs = 5000;

  // Makes one attempt per timer shot and queues itself again while nothing is open. The deadline
  // is a fixed point in time that is handed on, so the attempts share one limit and do not each
  // get a new one. The lambda keeps its own copy of `act`, because WhenModal has returned long
  // before it runs.
  void WaitForModal(std::function<void(QWidget*)> act, QDeadlineTimer deadline) {
    // With scope_ as its context, the shot is dropped if TearDown destroys scope_ first; the
    // captured `this` is then not used after the test.
    QTimer::singleShot(0, scope_.get(), [this, act, deadline] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) {
        // Queues a new shot instead of looping here, which gives control back to the event loop
        // between two attempts.
        if (!deadline.hasExpired()) return WaitForModal(act, deadline);
        ADD_FAILURE() << "no modal dialog opened within " << kModalWaitMs << " ms";
        CloseEveryLaterDialog();
        return;
      }
      // A QPointer turns null if `act` leads to the dialog's destruction, so the check below does
      // not touch a dead object. It is also null when the modal widget is not a QDialog.
      QPointer<QDialog> dialog = qobject_cast<QDialog*>(modal);
      // A failing ASSERT inside `act` returns from that lambda only, so control comes back here
      // and the dialog can still be closed.
      act(modal);
      // A check that failed half-way must not leave the test waiting.
      if (dialog && dialog->isVisible()) dialog->reject();
    });
  }

  // Used once the wait has failed. The test body may still reach an Execute that nobody would
  // answer; the repeating timer rejects such a dialog from within its own loop.
  void CloseEveryLaterDialog() {
    // Owned by scope_, so TearDown stops it.
    auto* closer = new QTimer(scope_.get());
    QObject::connect(closer, &QTimer::timeout, closer, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    closer->start(10);
  }

  std::unique_ptr<QObject> scope_;
};

// Writes a file of one byte and returns its full path. The stream is a temporary that closes at
// the end of its statement, so the file is complete on disk before the path is used.
std::string MakeFile(const TempDir& dir, const std::string& name) {
  const std::string path = dir.file(name);
  std::ofstream(path) << "x";
  return path;
}

// Runs the same dialog object twice: the first run is accepted with another filter, the second is
// cancelled. This shows what Execute carries over in FilterIndex and FileName.
TEST_F(RealDialogs, OpenDialogIsQtsOwnForAnExistingFileWithTheFilters) {
  TempDir dir;
  const std::string game = MakeFile(dir, "game.gxe");
  TOpenDialog dialog(nullptr);
  dialog.Filter = "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*";
  // Given as a pattern; Qt wants the bare suffix, so the dialog is expected to hold "gxe".
  dialog.DefaultExt = "*.gxe";
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
  dialog.FileName = game;

  // Only queued here; it runs inside Execute below, while the locals it captures by reference are
  // still alive.
  WhenModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(files->nameFilters(), (QStringList{"GXE File (*.gxe)", "All Files (*)"}));  // as Qt matches
    EXPECT_EQ(files->selectedNameFilter(), "GXE File (*.gxe)");
    EXPECT_EQ(files->defaultSuffix(), "gxe");
    EXPECT_TRUE(files->isSizeGripEnabled());
    EXPECT_EQ(files->selectedFiles(), QStringList{QString::fromStdString(game)});  // the proposed file
    files->selectNameFilter("All Files (*.*)");  // by the text the list shows
    // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog*>(files)->accept();  // as the dialog's Open or Save button does
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, game);
  // FilterIndex counts from one, so the second entry, "All Files", is 2.
  EXPECT_EQ(dialog.FilterIndex, 2);  // the entry chosen is kept

  // Next time it opens on that entry and proposes the path chosen last.
  WhenModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->selectedNameFilter(), "All Files (*.*)");
    EXPECT_EQ(files->selectedFiles(), QStringList{QString::fromStdString(game)});
    files->reject();
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, game);  // a cancel changes nothing
}

// The typed name "newgame" has no extension, so "*.gxe" in DefaultExt makes it "newgame.gxe".
TEST_F(RealDialogs, SaveDialogAddsTheDefaultExtensionToATypedName) {
  TempDir dir;
  TSaveDialog dialog(nullptr);
  dialog.Filter = "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*";
  dialog.DefaultExt = "*.gxe";
  // Without ofFileMustExist, since the target of a save is usually a new file.
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofEnableSizing;

  WhenModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(files->fileMode(), QFileDialog::AnyFile);
    // The commands ask about an existing target themselves.
    EXPECT_TRUE(files->testOption(QFileDialog::DontConfirmOverwrite));
    // No FileName was set, so nothing may be proposed; Qt may report the current folder as the
    // selection, which is accepted too.
    EXPECT_TRUE(files->selectedFiles().isEmpty() || QFileInfo(files->selectedFiles().first()).isDir());
    // The typed name has no path and is resolved against this folder, so the file lands in the
    // temporary one.
    files->setDirectory(QString::fromStdString(dir.path().string()));
    // Found by the object name that Qt gives the box in its own dialog; a native dialog has no
    // such child.
    auto* name = files->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->setText("newgame");
    QTest::keyClick(name, Qt::Key_Return);
    if (files->isVisible()) files->reject();
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, dir.file("newgame.gxe"));
}

// The dialog's own type list, file list and file-name box, as a user sees
// and uses them.
QComboBox* TypeList(QFileDialog* files) { return files->findChild<QComboBox*>("fileTypeCombo"); }

QStringList Entries(const QComboBox* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries.append(list->itemText(i));
  return entries;
}

// The names the file list shows, sorted; the folder is read in the
// background, so callers wait for the names they expect.
QStringList ListedNames(QFileDialog* files) {
  // Without a list view the result is empty, so a caller waiting for names fails its check instead
  // of crashing.
  const auto* view = files->findChild<QListView*>("listView");
  QStringList names;
  if (!view) return names;
  const QAbstractItemModel* model = view->model();
  // Rows are counted below the view's root index, which is the folder on show; the model's top
  // level would be something else.
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
    names.append(model->index(row, 0, view->rootIndex()).data().toString());
  // The order is case-sensitive, with capitals first: "README" comes before "game.gxe". Expected
  // lists must be written that way.
  names.sort();
  return names;
}

// Chooses the next (or previous) type with the keyboard, as a user does.
void StepType(QComboBox* list, Qt::Key key) { QTest::keyClick(list, key); }

// "README" is the telling file: it has no dot, so it appears under "All Files (*.*)" only if Qt
// really matches by *.
TEST_F(RealDialogs, TypeListShowsTheFiltersAsGivenAndAllFilesListsNamesWithoutADot) {
  TempDir dir;
  const std::string game = MakeFile(dir, "game.gxe");
  MakeFile(dir, "README");
  MakeFile(dir, "notes.txt");
  TOpenDialog dialog(nullptr);
  dialog.Filter = "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*";
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist;
  // The proposed file also decides which folder the dialog opens in, so the names listed are the
  // three made above.
  dialog.FileName = game;

  WhenModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    QComboBox* types = TypeList(files);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(Entries(types), (QStringList{"GXE File (*.gxe)", "All Files (*.*)"}));
    EXPECT_EQ(types->currentText(), "GXE File (*.gxe)");
    const QStringList onlyGames{"game.gxe"};
    EXPECT_TRUE(vcl_testing::WaitFor([&] { return ListedNames(files) == onlyGames; }))
        << ListedNames(files).join(", ").toStdString();

    StepType(types, Qt::Key_Down);
    EXPECT_EQ(types->currentText(), "All Files (*.*)");
    EXPECT_EQ(files->selectedNameFilter(), "All Files (*.*)");
    const QStringList everything{"README", "game.gxe", "notes.txt"};
    EXPECT_TRUE(vcl_testing::WaitFor([&] { return ListedNames(files) == everything; }))
        << ListedNames(files).join(", ").toStdString();
    files->reject();
  });
  EXPECT_FALSE(dialog.Execute());
}

// One path through the type list of a save dialog, with the state expected at its end.
struct TypeSwitchCase {
  const char* name;
  std::vector<Qt::Key> steps;  // keys on the type list after the name is typed
  QString typeShown;           // the type chosen when the name is taken
  // Counts from one, as FilterIndex does.
  int filterIndex;
};

class TypeSwitches : public RealDialogs, public ::testing::WithParamInterface<TypeSwitchCase> {};

// Switching types must leave the name box alone. In "ToAllFilesAndBack" the index goes 1, 2, 1 and
// the box reads "x.gxe" after both steps.
TEST_P(TypeSwitches, KeepTheTypedNameInASaveDialog) {
  const TypeSwitchCase& c = GetParam();
  TempDir dir;
  TSaveDialog dialog(nullptr);
  dialog.Filter = "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*";
  dialog.DefaultExt = "*.gxe";
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofEnableSizing;
  std::vector<std::string> namesSeen;  // after each step

  WhenModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    files->setDirectory(QString::fromStdString(dir.path().string()));
    QComboBox* types = TypeList(files);
    auto* name = files->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(types, nullptr);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // Sent as key presses rather than set as text, so the box treats the name as typed by a user.
    QTest::keyClicks(name, "x.gxe");
    for (Qt::Key key : c.steps) {
      StepType(types, key);
      namesSeen.push_back(name->text().toStdString());
    }
    EXPECT_EQ(types->currentText(), c.typeShown);
    QTest::keyClick(name, Qt::Key_Return);
  });
  EXPECT_TRUE(dialog.Execute());
  // Expects one "x.gxe" per step, so the list is empty for "Unchanged".
  EXPECT_EQ(namesSeen, std::vector<std::string>(c.steps.size(), "x.gxe"));
  // The name already has an extension, so the default one is not added a second time.
  EXPECT_EQ(dialog.FileName, dir.file("x.gxe"));
  EXPECT_EQ(dialog.FilterIndex, c.filterIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeSwitches,
    ::testing::Values(TypeSwitchCase{"Unchanged", {}, "GXE File (*.gxe)", 1},
                      TypeSwitchCase{"ToAllFiles", {Qt::Key_Down}, "All Files (*.*)", 2},
                      TypeSwitchCase{"ToAllFilesAndBack", {Qt::Key_Down, Qt::Key_Up}, "GXE File (*.gxe)", 1}),
    [](const ::testing::TestParamInfo<TypeSwitchCase>& info) { return std::string(info.param.name); });

struct BoxCase {
  const char* name;
  unsigned flags;
  std::function<void(QMessageBox*)> act;
  int answer;
};

class RealMessageBoxes : public RealDialogs, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(RealMessageBoxes, AnswerAsTheirButtonsSay) {
  const BoxCase& c = GetParam();
  // The low four bits hold the kind of buttons; the mask drops the icon bits, which would
  // otherwise make the comparison fail.
  const bool yesNo = (c.flags & 0xF) == MB_YESNO;
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Varnick");
    EXPECT_EQ(box->text(), "Overwrite Existing File?");
    EXPECT_EQ(box->icon(), yesNo ? QMessageBox::Warning : QMessageBox::Information);
    QStringList texts;
    for (QAbstractButton* button : box->buttons()) texts.append(button->text());
    // Sorted because the order of the buttons in a box depends on the platform's style.
    texts.sort();
    EXPECT_EQ(texts, yesNo ? (QStringList{"&No", "&Yes"}) : QStringList{"OK"});
    EXPECT_EQ(box->defaultButton()->text(), yesNo ? "&Yes" : "OK");
    EXPECT_EQ(box->escapeButton()->text(), yesNo ? "&No" : "OK");
    // Focus can be asked for only when the window system has made the box active, which it need
    // not do.
    EXPECT_TRUE(box->defaultButton()->hasFocus() || !box->isActiveWindow());
    const QPoint centre = box->screen()->geometry().center();
    // Allows for rounding: the horizontal and vertical distances together may be 4 pixels, so 2
    // and 2 pass but 3 and 2 fail.
    EXPECT_LE((box->frameGeometry().center() - centre).manhattanLength(), 4);
    // Comes last, because it closes the box and so lets MessageBox return.
    c.act(box);
  });
  EXPECT_EQ(MessageBox("Overwrite Existing File?", "Varnick", c.flags), c.answer);
}

const auto kEnter = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); };
const auto kEscape = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); };
const auto kCloseButton = [](QMessageBox* box) { box->close(); };
const auto kClickNo = [](QMessageBox* box) { box->escapeButton()->click(); };

INSTANTIATE_TEST_SUITE_P(
    Cases, RealMessageBoxes,
    ::testing::Values(BoxCase{"QuestionEnter", MB_YESNO | MB_ICONWARNING, kEnter, IDYES},
                      BoxCase{"QuestionEscape", MB_YESNO | MB_ICONWARNING, kEscape, IDNO},
                      BoxCase{"QuestionNoButton", MB_YESNO | MB_ICONWARNING, kClickNo, IDNO},
                      BoxCase{"QuestionClosed", MB_YESNO | MB_ICONWARNING, kCloseButton, IDYES},
                      BoxCase{"InformationEnter", MB_OK | MB_ICONINFORMATION, kEnter, IDOK},
                      BoxCase{"InformationEscape", MB_OK | MB_ICONINFORMATION, kEscape, IDOK},
                      BoxCase{"InformationClosed", MB_OK | MB_ICONINFORMATION, kCloseButton, IDOK}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// An exception that leaves a handler run by InvokeGuarded ends in a message box, not in the
// caller.
TEST_F(RealDialogs, ExceptionBoxIsAnErrorBoxWithOneOk) {
  std::string text;
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    // Kept for the check after the call. If no box opens, it stays empty and that check fails as
    // well.
    text = box->text().toStdString();
    EXPECT_EQ(box->windowTitle(), "Varnick");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    // Must hold before the first button is read below.
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons()[0]->text(), "OK");
    QTest::keyClick(box, Qt::Key_Return);
  });
  InvokeGuarded([](TObject*) { throw EWriteError("Stream write error"); }, nullptr);
  // The message was thrown without a full stop; the box adds one.
  EXPECT_EQ(text, "Stream write error.");
}

}  // namespace
