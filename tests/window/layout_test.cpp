// The window as built from its description, before any command runs.
#include <algorithm>

#include "native.h"
#include "resources.h"
#include "window_fixture.h"

namespace {

using namespace window_testing;

// Read while the program starts, before any test (or fixture) runs.
const bool kHeaderImageZeroAtStart =
    std::all_of(HeaderImage.bytes(), HeaderImage.bytes() + sizeof HeaderImage, [](std::uint8_t b) { return b == 0; });

// The array itself is not looked at here, since a test that ran earlier could have loaded a file
// into it; the flag captured at start-up keeps the result independent of test order.
TEST(HeaderImage, IsAllZeroAtStart) { EXPECT_TRUE(kHeaderImageZeroAtStart); }

TEST_F(WindowTest, StartsWithTheDescribedStateAndSize) {
  EXPECT_EQ(form->Caption(), "Varnick V1.3");
  EXPECT_EQ(form->ClientWidth(), 523);
  EXPECT_EQ(form->ClientHeight(), 200);
  EXPECT_EQ(Status(), "No GXE File Loaded.");
  EXPECT_EQ(form->Edit_Game_ID->Text(), "");
  EXPECT_EQ(form->Edit_Game_Name->Text(), "");
  EXPECT_EQ(form->Edit_Game_Company_Name->Text(), "");
  EXPECT_FALSE(form->TrackBar1->Visible());
  EXPECT_TRUE(form->TrackBar1->Enabled());
  EXPECT_EQ(form->TrackBar1->Min(), 0);
  EXPECT_EQ(form->TrackBar1->Max(), 1);
  // The position starts at 1, the top of the range, not at 0. The slider tests rely on this: after
  // a one-frame load the hidden slider still stands at 1, so Save As has a move to 0 to make.
  EXPECT_EQ(form->TrackBar1->Position(), 1);
  EXPECT_EQ(form->TrackBar1->LineSize(), 1);
  EXPECT_EQ(form->TrackBar1->PageSize(), 2);
  EXPECT_FALSE(form->CheckBox1->Checked());
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_EQ(form->Timer1->Interval(), 900u);
  for (vcl::TButton* b : {form->Button_Load, form->Button_Save, form->Button_Save_As, form->Button_Save_BMP, form->Button_Exit})
    EXPECT_TRUE(b->Enabled()) << b->Name();
  // Comparing the whole list also fails on an extra item or a changed order, not just on a missing
  // one.
  EXPECT_EQ(form->MainMenu1->Items(), std::vector<vcl::TMenuItem*>{form->Help1});
  EXPECT_EQ(form->Help1->Caption(), "&Help");
  EXPECT_EQ(form->Help1->Items(), std::vector<vcl::TMenuItem*>{form->About1});
  EXPECT_EQ(form->About1->Caption(), "&About...");
  EXPECT_EQ(form->Menu(), form->MainMenu1);
}

// Read back from the native controls: where they sit, what they show, and
// whether they take the focus.
TEST_F(WindowTest, EveryControlSitsWhereTheDescriptionPutsIt) {
  // Positions are relative to the parent: Edit_Game_ID at 72, 24 in a group box at 16, 8 stands at
  // 88, 32 measured from the form. Tab orders also count separately in each parent, 0 to 4 inside
  // the group box and 1 to 5 for the form's buttons, so equal numbers in the two groups do not
  // clash.
  const struct {
    vcl::TControl* control;
    vcl::TControl* parent;
    int left, top, width, height;
    const char* caption;
    int tabOrder;  // -1: takes no focus
  } cases[] = {
      {form->GroupBox1, form, 16, 8, 489, 137, "No GXE File Loaded.", -1},
      {form->Label_Game_ID, form->GroupBox1, 16, 24, 16, 16, "ID:", -1},
      {form->Label_Game_Name, form->GroupBox1, 16, 56, 29, 16, "Title:", -1},
      {form->Label_Game_Company_Name, form->GroupBox1, 144, 24, 101, 16, "Company Name:", -1},
      {form->Label_Game_Icon, form->GroupBox1, 16, 96, 31, 16, " Icon:", -1},
      {form->Edit_Game_ID, form->GroupBox1, 72, 24, 57, 21, "", 0},
      {form->Edit_Game_Name, form->GroupBox1, 72, 56, 393, 21, "", 1},
      {form->Edit_Game_Company_Name, form->GroupBox1, 264, 24, 201, 21, "", 2},
      {form->Image1, form->GroupBox1, 72, 88, 32, 32, "", -1},
      {form->TrackBar1, form->GroupBox1, 120, 88, 161, 33, "", 3},
      {form->CheckBox1, form->GroupBox1, 368, 96, 97, 17, "Animate Icon", 4},
      {form->Button_Load, form, 16, 160, 49, 25, "&Load", 1},
      {form->Button_Save, form, 80, 160, 49, 25, "&Save", 2},
      {form->Button_Save_As, form, 144, 160, 57, 25, "Save &As", 3},
      {form->Button_Save_BMP, form, 216, 160, 73, 25, "Save &BMP", 4},
      {form->Button_Exit, form, 304, 160, 57, 25, "&Exit", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control->Name());
    EXPECT_EQ(static_cast<vcl::TControl*>(c.control->Parent()), c.parent);
    const vcl::peers::Rect shown = native::ShownBounds(*c.control);
    EXPECT_EQ(shown.left, c.left);
    EXPECT_EQ(shown.top, c.top);
    // A label's size follows its caption in the font that stands in.
    if (!dynamic_cast<vcl::TLabel*>(c.control)) {
      EXPECT_EQ(shown.width, c.width);
      EXPECT_EQ(shown.height, c.height);
    }
    EXPECT_EQ(native::ShownCaption(*c.control), c.caption);
    // Labels and the image give null or carry -1, so they have no tab order to compare.
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c.control); w && c.tabOrder >= 0) {
      EXPECT_EQ(w->TabOrder(), c.tabOrder);
      EXPECT_TRUE(w->TabStop());
    }
    // Outside the condition on purpose: the rows with -1 must be shown to refuse the focus, not
    // merely be passed over.
    EXPECT_EQ(native::TakesFocus(*c.control), c.tabOrder >= 0);
  }
  EXPECT_EQ(form->Edit_Game_ID->MaxLength(), 8);
  EXPECT_EQ(form->Edit_Game_Name->MaxLength(), 64);
  EXPECT_EQ(form->Edit_Game_Company_Name->MaxLength(), 32);
}

TEST_F(WindowTest, DialogsHaveTheDescribedSetUp) {
  const std::string filter = "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*";
  EXPECT_EQ(form->OpenDialog1->Filter, filter);
  EXPECT_EQ(form->OpenDialog1->FilterIndex, 1);
  EXPECT_EQ(form->OpenDialog1->DefaultExt, "*.gxe");
  // The options are compared as one value, so an additional flag fails as surely as a missing one.
  EXPECT_EQ(form->OpenDialog1->Options, unsigned(vcl::ofHideReadOnly | vcl::ofPathMustExist | vcl::ofFileMustExist | vcl::ofEnableSizing));
  EXPECT_EQ(form->SaveDialog1->Filter, filter);
  // Unlike the open dialog, this one has no ofFileMustExist, because a save may name a new file.
  EXPECT_EQ(form->SaveDialog1->Options, unsigned(vcl::ofHideReadOnly | vcl::ofPathMustExist | vcl::ofEnableSizing));
}

TEST_F(WindowTest, TheIconViewShowsThePlaceholderUntilAFileIsLoaded) {
  const auto placeholder = resources::PlaceholderPicture();
  // A 32 by 32 bitmap with 256 colours takes 14 + 40 header bytes, 256 * 4 palette bytes and 1024
  // pixels: 1078 + 1024 = 2102. The assertion must stop the test on another size, since the loop
  // below reads at fixed offsets.
  ASSERT_EQ(placeholder.size(), 2102u);
  Bytes expected;
  for (int r = 0; r < 32; ++r) {
    // Bitmap rows are stored bottom first, while the view is compared top first. Row 0 is
    // therefore read from 1078 + 31 * 32 = 2070 and row 31 from 1078. Rows of 32 bytes need no
    // padding.
    const auto* row = placeholder.data() + 1078 + (31 - r) * 32;
    expected.insert(expected.end(), row, row + 32);
  }
  EXPECT_EQ(ViewPixels(), expected);
  EXPECT_TRUE(std::equal(placeholder.begin(), placeholder.end(), form->Image1->Picture()->Bitmap()->FileBytes().begin()));
}

TEST_F(WindowTest, TheIdBoxRefusesANinthCharacterTypedOrPasted) {
  native::ShowActive(*form);
  native::Type(*form->Edit_Game_ID, "ABCDEFGHI");
  EXPECT_EQ(form->Edit_Game_ID->Text(), "ABCDEFGH");
  // Without emptying the box the paste would meet a full one and add nothing; from empty, it shows
  // that a long paste is cut to eight characters, not refused whole.
  form->Edit_Game_ID->SetText("");
  native::Paste(*form->Edit_Game_ID, "123456789");
  EXPECT_EQ(form->Edit_Game_ID->Text(), "12345678");
}

TEST_F(WindowTest, EditBoxesCarryTheirLabelsNamesForScreenReaders) {
  if (const auto why = native::WhyAccessibleNamesCannotBeRead()) GTEST_SKIP() << *why;
  EXPECT_EQ(native::AccessibleName(*form->Edit_Game_ID), "ID:");
  EXPECT_EQ(native::AccessibleName(*form->Edit_Game_Name), "Title:");
  EXPECT_EQ(native::AccessibleName(*form->Edit_Game_Company_Name), "Company Name:");
}

TEST_F(WindowTest, ALongStatusIsCutAtTheFrameAndTheWindowKeepsItsSize) {
  // The name has 204 characters, short enough for common file systems but far too wide for a frame
  // of 489 pixels.
  const std::string deep = dir.file(std::string(200, 'd') + ".gxe");
  MakeFile(std::string(200, 'd') + ".gxe", 1, 1024);
  form->Show();
  Load(deep);
  EXPECT_EQ(Status(), "Current File (Load): " + deep);
  EXPECT_EQ(native::ShownCaption(*form->GroupBox1), Status());
  // Only this check depends on readable names, so it is left out alone and the size checks below
  // still run.
  if (!native::WhyAccessibleNamesCannotBeRead()) {
    EXPECT_EQ(native::AccessibleName(*form->GroupBox1), Status()) << "readable by screen readers";
  }
  EXPECT_EQ(form->GroupBox1->Width(), 489);
  EXPECT_EQ(form->ClientWidth(), 523);
  EXPECT_EQ(form->ClientHeight(), 200);
  EXPECT_TRUE(native::HasFixedSize(*form));
}

// The start-up guard shows what fails and still ends with 0.
TEST_F(WindowTest, StartUpFailuresAreShownAndTheExitCodeStaysZero) {
  // Only the first row expects no box. The class library's exception is shown with a full stop
  // added; the last two rows, a standard exception and a plain int, expect a box with an empty
  // text.
  const struct {
    std::function<void()> steps;
    std::string shown;  // "" for no box
  } cases[] = {
      {[] {}, ""},
      {[] { throw vcl::EFCreateError("Cannot create file /x/y"); }, "Cannot create file /x/y."},
      {[] { throw std::runtime_error("not of the class library"); }, ""},
      {[] { throw 42; }, ""},
  };
  // It has to be a reference: the first row is recognised by its address, which a copy would never
  // match.
  for (const auto& c : cases) {
    boxes.clear();
    if (&c != &cases[0]) boxAnswers.push_back(vcl::IDOK);
    EXPECT_EQ(RunStartUp(c.steps), 0);
    EXPECT_EQ(boxes.size(), &c == &cases[0] ? 0u : 1u);
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].text, c.shown);
      EXPECT_EQ(boxes[0].caption, "Varnick");
    }
  }
}

TEST_F(WindowTest, AFailureInsideAHandlerIsShownAndTheWindowStaysUsable) {
  const std::string file = MakeFile("one.gxe", 1, 1024);
  Load(file);
  const std::string status = Status();
  // The folder does not exist, so creating the file fails after the dialog has already given its
  // answer.
  const std::string target = dir.file("no/such/folder/icon.bmp");
  dialogAnswers.push_back(target);
  boxAnswers.push_back(vcl::IDOK);
  form->Button_Save_BMP->Click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot create file " + target + ".");
  EXPECT_EQ(boxes[0].caption, "Varnick");
  EXPECT_EQ(boxes[0].flags, unsigned(vcl::MB_OK | vcl::MB_ICONERROR));
  EXPECT_EQ(Status(), status);
  // Checking the topmost folder proves that the failed save created no part of the path.
  EXPECT_FALSE(std::filesystem::exists(dir.file("no")));

  // The window goes on: the next command runs as usual.
  dialogAnswers.push_back(dir.file("icon.bmp"));
  form->Button_Save_BMP->Click();
  EXPECT_EQ(Status(), "Current File (Save BMP): " + dir.file("icon.bmp"));
}

}  // namespace
