// Windows built from descriptions (components, settings, fields, events,
// and the mistakes a description can hold), the application's main form, and
// the hooks through which tests answer dialogs and boxes: the same on every
// widget set.
#include <gmock/gmock.h>

#include "driver.h"
#include "small_form.h"

namespace {

using namespace vcl;
using ::testing::HasSubstr;
using vcl_rules::SmallDescription;
using vcl_rules::TSmallForm;
using P = PropValue;

// Adds nothing to the base; it is a class of its own so that Mistakes below can derive from it and
// add a parameter.
class Forms : public vcl_rules::RuleTest {};

TEST_F(Forms, DescriptionBuildsNamedComponentsOwnedByTheForm) {
  TSmallForm form(nullptr);
  // An ASSERT, not an EXPECT: the loop below indexes Components() by the list of names and must
  // not run past a shorter one.
  ASSERT_EQ(form.Components().size(), 13u);
  // The order counts too: Components() has to list them in exactly this sequence.
  const char* names[] = {"SaveDialog1", "Edit1",    "Button1", "GroupBox1",  "Label1", "Edit2", "Button2",
                         "TrackBar1",   "Timer1",   "CheckBox1", "MainMenu1", "Help1",  "About1"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(form.Components()[i]->Name(), names[i]);
    EXPECT_EQ(form.Components()[i]->Owner(), &form);
  }
  // Published fields point at the components of their names.
  EXPECT_EQ(form.Edit1, form.FindComponent("Edit1"));
  EXPECT_EQ(form.GroupBox1, form.FindComponent("GroupBox1"));
  EXPECT_EQ(form.About1, form.FindComponent("About1"));
  EXPECT_EQ(form.SaveDialog1, form.FindComponent("SaveDialog1"));
}

TEST_F(Forms, SettingsAndParentsAreApplied) {
  TSmallForm form(nullptr);
  // Parent and owner differ: Edit1 sits in GroupBox1, yet the test above finds it owned by the
  // form.
  EXPECT_EQ(form.Edit1->Parent(), form.GroupBox1);
  EXPECT_EQ(form.GroupBox1->Parent(), &form);
  EXPECT_EQ(form.Edit1->MaxLength(), 8);
  EXPECT_EQ(form.Edit2->MaxLength(), 64);
  EXPECT_EQ(form.GroupBox1->Caption(), "No GXE File Loaded.");
  EXPECT_EQ(form.TrackBar1->Max(), 1);
  EXPECT_EQ(form.TrackBar1->Position(), 1);
  EXPECT_FALSE(form.TrackBar1->Visible());
  EXPECT_TRUE(form.CheckBox1->Checked());
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_EQ(form.Timer1->Interval(), 900u);
  EXPECT_EQ(form.SaveDialog1->DefaultExt, "*.gxe");
  // Compared as a whole set, so an option too many fails as surely as a missing one.
  EXPECT_EQ(form.SaveDialog1->Options, ofHideReadOnly | ofPathMustExist | ofEnableSizing);
  EXPECT_EQ(form.Help1->Items(), std::vector<TMenuItem*>{form.About1});
  EXPECT_EQ(form.MainMenu1->Items(), std::vector<TMenuItem*>{form.Help1});
  EXPECT_EQ(form.Menu(), form.MainMenu1);
  // Read through the driver, so this checks that the caption reached the native window and not
  // just the component.
  EXPECT_EQ(driver.ShownCaption(form), "Small V1.0");
  EXPECT_EQ(form.ClientWidth(), 523);
  EXPECT_EQ(form.ClientHeight(), 200);
}

// The native controls are placed once the description stands, not step by
// step: each then stands where its settings put it, inside a container too.
TEST_F(Forms, EachControlStandsWhereTheDescriptionPutsIt) {
  TSmallForm form(nullptr);
  for (const TControl* control : std::initializer_list<const TControl*>{
           form.Edit1, form.Button1, form.GroupBox1, form.Edit2, form.Button2, form.CheckBox1}) {
    // The expected rectangle comes from the component's own properties, so the test holds whatever
    // numbers the description gives and fails only if component and native control disagree.
    EXPECT_EQ(driver.ShownBounds(*control),
              (peers::Rect{control->Left(), control->Top(), control->Width(), control->Height()}))
        << control->Name();
  }
}

TEST_F(Forms, NoHandlerRunsWhileTheWindowIsBuiltButAllAreBoundAfterwards) {
  TSmallForm form(nullptr);
  // The description checks CheckBox1 and moves TrackBar1 to 1, changes that would call handlers if
  // these were already active during loading.
  EXPECT_TRUE(form.calls.empty());
  EXPECT_TRUE(boxes.empty());

  form.Button1->Click();
  form.Button2->Click();
  // CheckBox1 starts checked and TrackBar1 starts at 1, so this line and the next are real changes
  // and not repeats of the present value.
  form.CheckBox1->SetChecked(false);
  form.TrackBar1->SetPosition(0);
  form.About1->Click();
  form.Timer1->SetEnabled(true);
  // Ticked by hand, so the test does not wait for the timer's interval of 900.
  form.Timer1->Tick();
  form.FileDropped("/dropped.gxe");  // the form's own event
  // Comparing the whole list shows that each handler ran once, in the order of the actions above,
  // and that no action set off a second handler.
  EXPECT_EQ(form.calls, (std::vector<std::string>{"Button1Click", "Button2Click", "CheckBox1Click",
                                                  "TrackBar1Change", "About1Click", "Timer1Timer",
                                                  "FormDropFiles"}));
}

// A file dropped onto a window is the choice of the open dialogs that the
// form's OnDropFiles runs, as if the user had chosen it there; a save dialog
// still asks, and once the handler is done every dialog asks again.
TEST_F(Forms, ADroppedFileIsTheChoiceOfTheOpenDialogsItsHandlerRuns) {
  VCL_SKIP_UNLESS(FileDrops);
  // Declared before the dialogs that it owns: locals are destroyed in reverse order, so both
  // dialogs are gone before their owner is.
  auto form = vcl_rules::MakeForm();
  TOpenDialog open(form.get());
  TSaveDialog save(form.get());
  int shown = 0;
  // Counts each dialog that is really shown and cancels it. An Execute() that returns true below
  // can therefore only have taken the dropped file.
  Hooks().executeFileDialog = [&](TOpenDialog&) {
    ++shown;
    return false;  // cancelled
  };
  std::vector<std::string> chosen;
  form->OnDropFiles = [&](TObject* sender) {
    EXPECT_EQ(sender, form.get());
    EXPECT_TRUE(open.Execute());
    chosen.push_back(open.FileName);
    // The save dialog does ask, the hook cancels it, and shown goes from 0 to 1; the open dialog
    // before it added nothing.
    EXPECT_FALSE(save.Execute());
  };
  driver.DropFile(*form, "/somewhere/game.gxe");
  EXPECT_EQ(chosen, std::vector<std::string>{"/somewhere/game.gxe"});
  EXPECT_EQ(shown, 1) << "only the save dialog was shown";
  // The handler is done, so the same open dialog asks again: the hook cancels it and shown becomes
  // 2.
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(shown, 2);

  // A disabled window takes no drop.
  form->SetEnabled(false);
  driver.DropFile(*form, "/somewhere/else.gxe");
  // Still the one entry from the first drop, so the handler did not run again.
  EXPECT_EQ(chosen.size(), 1u);
}

// The system names the program by the application's title (its taskbar
// button, its name on the desktop, its browser tab), and each window by its
// own caption.
TEST_F(Forms, TheProgramIsNamedByTheApplicationsTitleAndEachWindowByItsCaption) {
  // Application outlives this test, so its title is put back by a destructor, which also runs when
  // the test ends early.
  struct KeepTitle {
    AnsiString before = Application->Title();
    ~KeepTitle() { Application->SetTitle(before); }
  } keep;
  Application->SetTitle("Varnick");
  TSmallForm form(nullptr);
  driver.ShowActive(form);
  EXPECT_EQ(driver.ShownProgramName(), "Varnick");
  EXPECT_EQ(driver.ShownCaption(form), "Small V1.0");
  Application->SetTitle("Another name");
  EXPECT_EQ(driver.ShownProgramName(), "Another name");
  // The new title must leave the caption of an open window alone.
  EXPECT_EQ(driver.ShownCaption(form), "Small V1.0");
}

TEST_F(Forms, FirstFormCreatedIsTheMainFormAndOwnedByTheApplication) {
  // The test needs a start without a main form; one left by an earlier test would make the checks
  // below meaningless, so it stops here.
  ASSERT_EQ(Application->MainForm(), nullptr);
  TForm* first = nullptr;
  TForm* second = nullptr;
  Application->CreateForm(first);
  Application->CreateForm(second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Application->MainForm(), first);
  EXPECT_EQ(first->Owner(), Application);
  EXPECT_EQ(second->Owner(), Application);
  // Deleted by hand, because the Application that owns them lives on after the test. Once the main
  // form is gone MainForm() must be null again, which is also the state that the first line of
  // this test asks for.
  delete second;
  delete first;
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(Forms, FileDialogHookSeesTheSetUpAndAnswers) {
  TSaveDialog dialog(nullptr);
  dialog.SetProperty("DefaultExt", "*.gxe");
  dialog.SetProperty("Filter", "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*");
  dialog.SetProperty("Options", PropValue::Set({"ofHideReadOnly", "ofPathMustExist", "ofEnableSizing"}));
  int calls = 0;
  Hooks().executeFileDialog = [&](TOpenDialog& seen) {
    ++calls;
    EXPECT_EQ(&seen, &dialog);
    EXPECT_TRUE(seen.IsSaveDialog());
    EXPECT_EQ(seen.DefaultExt, "*.gxe");
    EXPECT_EQ(seen.Options, ofHideReadOnly | ofPathMustExist | ofEnableSizing);
    // The first call cancels and leaves FileName untouched; the second picks a file. One hook thus
    // covers both results of Execute().
    if (calls == 1) return false;
    seen.FileName = "/tmp/copy.gxe";
    return true;
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(dialog.FileName.empty());
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "/tmp/copy.gxe");
  EXPECT_EQ(calls, 2);
  // An option name that does not exist and a property that the dialog does not take both throw;
  // neither is silently ignored.
  EXPECT_THROW(dialog.SetProperty("Options", PropValue::Set({"ofNoSuchThing"})), Exception);
  EXPECT_THROW(dialog.SetProperty("InitialDir", "/tmp"), Exception);
}

TEST_F(Forms, MessageBoxHookGetsTheQuestionAndGivesTheAnswer) {
  // Set before the call, because the hook answers at once. IDNO shows that the answer is really
  // passed back, as it differs from a plain yes.
  answer = IDNO;
  EXPECT_EQ(MessageBox("Overwrite Existing File?", "Varnick", MB_YESNO | MB_ICONWARNING), IDNO);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Overwrite Existing File?");
  EXPECT_EQ(boxes[0].caption, "Varnick");
  EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONWARNING);
}

// --- Descriptions with mistakes fail loudly.

struct Mistake {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits.
  const char* name;
  // Puts one mistake into a description that is otherwise good, so the failure can have no other
  // cause.
  std::function<void(FormDescription&)> spoil;
  const char* message;  // a part of the failure's text
};

class Mistakes : public Forms, public ::testing::WithParamInterface<Mistake> {};

TEST_P(Mistakes, AreReportedWithWhatIsWrong) {
  const Mistake& c = GetParam();
  // A local copy for each case, so one case's mistake cannot leak into the next.
  FormDescription description = SmallDescription();
  // Stands outside the try block: if Find does not know a name, its logic_error fails the test and
  // is not taken for a reported mistake.
  c.spoil(description);
  try {
    TSmallForm form(nullptr, description);
    // FAIL() records the failure and returns; it is reached only if the form was built in spite of
    // the mistake.
    FAIL() << "built";
  } catch (const Exception& failure) {
    EXPECT_THAT(failure.Message(), HasSubstr(c.message));
  }
  // The mistake has to arrive as an exception alone, without a message box on the way.
  EXPECT_TRUE(boxes.empty());
}

// Returns a reference into the description, so that what a case changes is what the form is then
// built from.
ComponentDescription& Find(FormDescription& d, const char* name) {
  for (ComponentDescription& c : d.components)
    if (std::string(c.name) == name) return c;
  throw std::logic_error(name);
}

// The misspelt words, such as "MaxLenght" and "Button1Clik", are the mistakes under test and must
// stay as they are. Pushing a property adds it after the valid ones, while assigning events
// replaces the component's whole list. The last string of each case must occur in the message, so
// that it names the culprit: renaming Edit2 to Edit3 leaves the field Edit2 without a component,
// and the message has to say so. The closing lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mistakes,
    ::testing::Values(
        Mistake{"UnknownProperty", [](FormDescription& d) { Find(d, "Edit1").properties.push_back({"MaxLenght", 8}); },
                "Edit1.MaxLenght"},
        Mistake{"UnknownFormProperty", [](FormDescription& d) { d.properties.push_back({"Colour", 1}); }, "Colour"},
        Mistake{"WrongKindOfValue",
                [](FormDescription& d) { Find(d, "Edit1").properties.push_back({"MaxLength", "8"}); }, "MaxLength"},
        Mistake{"UnknownIdentifier",
                [](FormDescription& d) { d.properties.push_back({"BorderStyle", P::Ident("bsWobbly")}); },
                "bsWobbly"},
        Mistake{"UnknownClass", [](FormDescription& d) { Find(d, "Edit1").className = "TMemo"; }, "TMemo"},
        Mistake{"MissingComponentOfAField", [](FormDescription& d) { Find(d, "Edit2").name = "Edit3"; },
                "Field TForm_Small.Edit2 has no component"},
        Mistake{"FieldOfAnotherClass", [](FormDescription& d) { Find(d, "Button2").className = "TCheckBox"; },
                "Field TForm_Small.Button2 is not of the class"},
        Mistake{"UnknownHandler",
                [](FormDescription& d) { Find(d, "Button1").events = {{"OnClick", "Button1Clik"}}; }, "Button1Clik"},
        Mistake{"UnknownEvent",
                [](FormDescription& d) { Find(d, "Button1").events = {{"OnChange", "Button1Click"}}; }, "OnChange"},
        Mistake{"UnknownParent", [](FormDescription& d) { Find(d, "Edit1").parent = "GroupBox2"; }, "GroupBox2"},
        Mistake{"MenuItemOnAControl", [](FormDescription& d) { Find(d, "About1").parent = "GroupBox1"; }, "About1"},
        Mistake{"ControlOnAMenu", [](FormDescription& d) { Find(d, "Edit1").parent = "MainMenu1"; }, "Edit1"},
        Mistake{"DuplicateName", [](FormDescription& d) { Find(d, "Edit2").name = "Edit1"; }, "Edit1"},
        Mistake{"UnknownFocusControl",
                [](FormDescription& d) { Find(d, "Label1").properties.push_back({"FocusControl", P::Ident("Nope")}); },
                "Nope"},
        Mistake{"UnknownMenu", [](FormDescription& d) { d.properties.push_back({"Menu", P::Ident("Menu9")}); },
                "Menu9"}),
    [](const ::testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

}  // namespace
