// File dialogs and message boxes: what the components hand the widget set,
// and what they make of its answers.
#include <filesystem>
#include <fstream>

#include "driver.h"
#include "platform/paths.h"
#include "test_support.h"

namespace {

using namespace vcl;
using peers::BoxAnswer;
using vcl_rules::MakeForm;

class DialogRules : public vcl_rules::RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    Hooks() = UiHooks{};  // the widget set's own dialogs and boxes
  }
};

struct AnswerCase {
  const char* name;
  unsigned flags;
  BoxAnswer answer;
  int result;
};

class BoxAnswers : public DialogRules, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(BoxAnswers, BecomeTheResultTheCallerSees) {
  const AnswerCase& c = GetParam();
  driver.AnswerBoxes({c.answer});
  EXPECT_EQ(MessageBox("Overwrite Existing File?", "Warning", c.flags), c.result);
  const auto shown = driver.ShownBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Overwrite Existing File?");
  EXPECT_EQ(shown[0].caption, "Warning");
  EXPECT_EQ(shown[0].yesNo, (c.flags & 0x0F) == MB_YESNO);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxAnswers,
    ::testing::Values(AnswerCase{"Yes", MB_YESNO | MB_ICONWARNING, BoxAnswer::Yes, IDYES},
                      AnswerCase{"No", MB_YESNO | MB_ICONWARNING, BoxAnswer::No, IDNO},
                      // Closing the question without a choice goes on as Yes would.
                      AnswerCase{"ClosedIsYes", MB_YESNO | MB_ICONWARNING, BoxAnswer::ClosedByWindow, IDYES},
                      AnswerCase{"Ok", MB_OK | MB_ICONINFORMATION, BoxAnswer::Ok, IDOK},
                      AnswerCase{"OkBoxClosed", MB_OK | MB_ICONERROR, BoxAnswer::ClosedByWindow, IDOK}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

struct IconCase {
  unsigned flags;
  peers::BoxIcon icon;
};

class BoxIcons : public DialogRules, public ::testing::WithParamInterface<IconCase> {};

TEST_P(BoxIcons, FollowTheFlags) {
  driver.AnswerBoxes({});
  MessageBox("text", "caption", GetParam().flags);
  ASSERT_EQ(driver.ShownBoxes().size(), 1u);
  EXPECT_EQ(driver.ShownBoxes()[0].icon, GetParam().icon);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxIcons,
                         ::testing::Values(IconCase{MB_OK, peers::BoxIcon::None},
                                           IconCase{MB_OK | MB_ICONERROR, peers::BoxIcon::Error},
                                           IconCase{MB_YESNO | MB_ICONWARNING, peers::BoxIcon::Warning},
                                           IconCase{MB_OK | MB_ICONINFORMATION, peers::BoxIcon::Information},
                                           IconCase{MB_YESNO | MB_ICONQUESTION, peers::BoxIcon::Question}));

// A form's file dialog belongs to the form's window: it stays above it and
// blocks it, whichever form that is.
TEST_F(DialogRules, AFileDialogBelongsToTheWindowOfTheFormThatOwnsIt) {
  VCL_SKIP_UNLESS(TypedFilePaths);
  auto form = MakeForm();
  driver.ShowActive(*form);
  auto* dialog = new TOpenDialog(form.get());
  driver.AnswerFileDialog({});
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(driver.LastFileDialogOwnedBy(*form));
}

TEST_F(DialogRules, TheHookAnswersInsteadOfTheWidgetSet) {
  std::vector<std::string> asked;
  Hooks().messageBox = [&](const AnsiString& text, const AnsiString&, unsigned) {
    asked.push_back(text);
    return int(IDNO);
  };
  Hooks().executeFileDialog = [](TOpenDialog& dialog) {
    dialog.FileName = "/chosen.gxe";
    return true;
  };
  driver.AnswerBoxes({});
  EXPECT_EQ(MessageBox("Save Header To Existing File?", "Warning", MB_YESNO), IDNO);
  TOpenDialog dialog(nullptr);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "/chosen.gxe");
  EXPECT_EQ(asked, std::vector<std::string>{"Save Header To Existing File?"});
  EXPECT_TRUE(driver.ShownBoxes().empty());
}

TEST_F(DialogRules, FileDialogGetsItsSetUp) {
  VCL_SKIP_UNLESS(TypedFilePaths);
  TSaveDialog dialog(nullptr);
  dialog.SetProperty("Filter", "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*");
  dialog.SetProperty("FilterIndex", 2);
  dialog.SetProperty("DefaultExt", "*.gxe");
  dialog.SetProperty("Title", "Save the header");
  dialog.SetProperty("Options", PropValue::Set({"ofHideReadOnly", "ofPathMustExist", "ofEnableSizing"}));
  driver.AnswerFileDialog({});
  EXPECT_FALSE(dialog.Execute());  // cancelled

  const peers::FileDialogSetup setup = driver.LastFileDialog();
  EXPECT_TRUE(setup.save);
  EXPECT_FALSE(setup.confirmOverwrite);
  EXPECT_TRUE(setup.sizable);
  EXPECT_EQ(setup.title, "Save the header");
  ASSERT_EQ(setup.filters.size(), 2u);
  EXPECT_EQ(setup.filters[0], (peers::FileFilter{"GXE File (*.gxe)", "*.gxe", {"*.gxe"}}));
  EXPECT_EQ(setup.filters[1], (peers::FileFilter{"All Files (*.*)", "*.*", {"*.*"}}));
  EXPECT_EQ(setup.filterIndex, 1);
  EXPECT_EQ(setup.defaultSuffix, "gxe");
  EXPECT_THROW(dialog.SetProperty("Options", PropValue::Set({"ofNoSuchOption"})), Exception);
}

TEST_F(DialogRules, ATypedPathIntoAMissingFolderIsRefusedWithTheDialogLeftOpen) {
  VCL_SKIP_UNLESS(TypedFilePaths);
  testing_support::TempDir dir;
  TOpenDialog dialog(nullptr);
  dialog.Options = ofPathMustExist;
  // Paths in the system's own form (its separator), as a person types them.
  const std::string missing = (dir.path() / "no-such-folder" / "game.gxe").string();
  const std::string fine = dir.file("game.gxe");  // need not exist: its folder does
  driver.AnswerFileDialog({missing, fine});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, fine);
  EXPECT_EQ(driver.FileDialogWarnings(),
            std::vector<std::string>{missing + "\nPath does not exist.\nCheck the path and try again."});
  // The warning box carries the dialog's own title, never an empty caption.
  if (const auto captions = driver.FileDialogWarningCaptions()) {
    EXPECT_FALSE(captions->dialogTitle.empty());
    EXPECT_EQ(captions->captions, std::vector<std::string>{captions->dialogTitle});
  }

  // Without the option the path is taken as typed.
  dialog.Options = 0;
  driver.AnswerFileDialog({missing});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, missing);
  EXPECT_TRUE(driver.FileDialogWarnings().empty());
}

// Folders named in the user's own language: paths are UTF-8 through the
// whole class library, and the checks behind a dialog must read them so on
// every system, not in some narrow code page of the C library's.
class FolderNames : public DialogRules, public ::testing::WithParamInterface<const char*> {};

TEST_P(FolderNames, AreCheckedAndRememberedAsTyped) {
  VCL_SKIP_UNLESS(TypedFilePaths);
  testing_support::TempDir dir;
  const std::filesystem::path folder = dir.path() / platform::FsPath(GetParam());
  std::filesystem::create_directory(folder);
  const std::string fine = platform::Utf8Path(folder / "game.gxe");  // need not exist: its folder does
  const std::string missing = platform::Utf8Path(folder / platform::FsPath("fehlt-ü") / "game.gxe");
  TOpenDialog dialog(nullptr), next(nullptr);
  dialog.Options = ofPathMustExist;
  driver.AnswerFileDialog({missing, fine});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, fine);
  EXPECT_EQ(driver.FileDialogWarnings(),
            std::vector<std::string>{missing + "\nPath does not exist.\nCheck the path and try again."});

  // The next dialog given a bare name opens in the folder of that choice.
  next.FileName = "b.gxe";
  driver.AnswerFileDialog({});
  next.Execute();
  EXPECT_EQ(driver.LastFileDialog().folder, platform::Utf8Path(folder));
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderNames,
                         ::testing::Values("games", "Spielstände", "ゲーム"));

TEST_F(DialogRules, ADialogOpensInTheFolderChosenLastUnlessGivenAnAbsoluteName) {
  VCL_SKIP_UNLESS(TypedFilePaths);
  VCL_SKIP_UNLESS(EmptyDialogFolder);
  testing_support::TempDir dir;
  TOpenDialog first(nullptr), second(nullptr);
  driver.AnswerFileDialog({dir.file("a.gxe")});
  ASSERT_TRUE(first.Execute());

  second.FileName = "b.gxe";
  driver.AnswerFileDialog({});
  second.Execute();
  EXPECT_EQ(driver.LastFileDialog().folder, dir.path().string());
  EXPECT_EQ(driver.LastFileDialog().fileName, "b.gxe");

  // Absolute on the system at hand: "/somewhere/else.gxe" on POSIX, with a
  // drive on Windows, where a path without one is relative.
  const std::string elsewhere = (dir.path().root_path() / "somewhere" / "else.gxe").string();
  second.FileName = elsewhere;
  driver.AnswerFileDialog({});
  second.Execute();
  EXPECT_EQ(driver.LastFileDialog().folder, "");
  EXPECT_EQ(driver.LastFileDialog().fileName, elsewhere);
}

struct SuffixCase {
  const char* defaultExt;
  const char* suffix;
};

class Suffixes : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(Suffixes, DropTheLeadingWildcardAndDot) {
  EXPECT_EQ(DefaultSuffix(GetParam().defaultExt), GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(Cases, Suffixes,
                         ::testing::Values(SuffixCase{"*.gxe", "gxe"}, SuffixCase{".gxe", "gxe"},
                                           SuffixCase{"gxe", "gxe"}, SuffixCase{"*.bmp", "bmp"},
                                           SuffixCase{"", ""}, SuffixCase{"*.*", ""}));

}  // namespace
