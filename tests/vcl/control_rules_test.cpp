// The edit box, the label, the frame and the picture control: what they hold
// and show, and what they hand back.
#include <algorithm>

#include "driver.h"
#include "vcl/Text.h"

namespace {

using namespace vcl;
using vcl_rules::MakeForm;
using vcl_rules::Place;

// Drives each control from two sides and checks that they agree: values go in through the
// component's own setters or SetProperty, or as user input through the driver inherited from
// RuleTest, and are then read back from the component and from what the widget shows. ControlRules
// adds nothing to its base; it gives the plain tests a suite name and the parameterised fixtures a
// common parent. Table-driven tests build a fresh form for each case, so no state passes between
// them. Tests that need an ability which not every widget set has begin with VCL_SKIP_UNLESS.
// Focus tests must show the form active before they move the focus.
class ControlRules : public vcl_rules::RuleTest {};

// --- TEdit

struct EditForm {
  // Declared before the pointer and kept for the whole test, since the edit box is placed on this
  // form and is used only while the form lives.
  std::unique_ptr<TForm> form = MakeForm();
  TEdit* edit = nullptr;

  explicit EditForm(int maxLength) {
    edit = Place<TEdit>(*form);
    edit->SetBounds(10, 10, 200, 21);
    // Set before any text goes in, so each test starts with its limit in force; 0 means no limit.
    edit->SetMaxLength(maxLength);
  }
};

// One row per typing run: the limit, the text already there, the keys typed and the text expected
// afterwards, which both the component and the widget must report.
struct TypeCase {
  const char* name;
  int maxLength;
  const char* before;
  const char* typed;
  const char* after;
};

class EditTyping : public ControlRules, public ::testing::WithParamInterface<TypeCase> {};

// Typing beyond the limit drops the surplus characters and leaves the earlier ones alone. With a
// limit of 8 and "ABCDEF" in the box, typing "XYZ" has room for two more, so the result is
// "ABCDEFXY".
TEST_P(EditTyping, RefusesCharactersBeyondMaxLength) {
  const TypeCase& c = GetParam();
  EditForm f(c.maxLength);
  f.edit->SetText(c.before);
  // The text set by code is already in place when the form is shown, so the driver types into a
  // box that is active and filled.
  driver.ShowActive(*f.form);
  driver.Type(*f.edit, c.typed);
  EXPECT_EQ(f.edit->Text(), c.after);
  EXPECT_EQ(driver.ShownText(*f.edit), c.after);
}

// CompanyName types 40 digits into a box of 32 and keeps the first 32, ending in "01". The last
// argument turns each row's name into the test's name, so names must be unique and hold only
// letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTyping,
    ::testing::Values(TypeCase{"NinthOfEight", 8, "", "ABCDEFGHI", "ABCDEFGH"},
                      TypeCase{"FullStaysFull", 8, "ABCDEFGH", "Z", "ABCDEFGH"},
                      TypeCase{"FillsUp", 8, "ABCDEF", "XYZ", "ABCDEFXY"},
                      TypeCase{"CompanyName", 32, "", "0123456789012345678901234567890123456789",
                               "01234567890123456789012345678901"},
                      TypeCase{"NoLimit", 0, "", "0123456789", "0123456789"}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// Unlike typing, a paste arrives as one piece and may land in the middle of the text, so a row
// also holds the place of insertion and the caret expected afterwards.
struct PasteCase {
  const char* name;
  const char* before;
  const char* pasted;
  std::optional<int> at;  // pasted before this character; at the end when none
  const char* after;
  int caret;  // where the box shows its caret afterwards
};

class EditPaste : public ControlRules, public ::testing::WithParamInterface<PasteCase> {};

// What the user put in is cut to the room left; the caret stays right after
// what of it was kept, as far from the end of the text as the user left it.
TEST_P(EditPaste, PastedTextIsCutAtMaxLength) {
  // The box always holds 8 here. Pasting "XYZ" at 2 into "ABCDEF" leaves room for "XY" only: the
  // text becomes "ABXYCDEF" and the caret stands at 2 + 2 = 4, with the same four characters
  // "CDEF" still behind it.
  const PasteCase& c = GetParam();
  EditForm f(8);
  f.edit->SetText(c.before);
  driver.Paste(*f.edit, c.pasted, c.at);
  EXPECT_EQ(f.edit->Text(), c.after);
  EXPECT_EQ(driver.ShownText(*f.edit), c.after);
  // The driver may have no caret to report, and then only the text is checked.
  if (const std::optional<int> caret = driver.ShownCaret(*f.edit)) {
    EXPECT_EQ(*caret, c.caret);
  }
}

// The surplus comes off the pasted text and never off what was there before: IntoFull loses its
// whole paste and leaves the eight characters as they were, with the caret at the end.
INSTANTIATE_TEST_SUITE_P(Cases, EditPaste,
                         ::testing::Values(PasteCase{"NineIntoEmpty", "", "123456789", {}, "12345678", 8},
                                           PasteCase{"ThreeIntoSix", "ABCDEF", "XYZ", {}, "ABCDEFXY", 8},
                                           PasteCase{"IntoFull", "ABCDEFGH", "X", {}, "ABCDEFGH", 8},
                                           PasteCase{"Fits", "AB", "XYZ", {}, "ABXYZ", 5},
                                           PasteCase{"ThreeIntoTheMiddleOfSix", "ABCDEF", "XYZ", 2, "ABXYCDEF", 4}),
                         [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST_F(ControlRules, EditTextSetByCodeIsCutAtMaxLengthToo) {
  EditForm f(8);
  f.edit->SetText("ABCDEFGHIJ");
  EXPECT_EQ(f.edit->Text(), "ABCDEFGH");
  // Lowering the limit cuts text that is already in the box at once, in the component and in the
  // widget alike, without waiting for the next edit.
  f.edit->SetMaxLength(3);
  EXPECT_EQ(f.edit->Text(), "ABC");
  EXPECT_EQ(driver.ShownText(*f.edit), "ABC");
}

// Being disabled stops the user's input only; the text that code has set stays readable and shown.
TEST_F(ControlRules, DisabledEditKeepsItsText) {
  EditForm f(8);
  f.edit->SetText("ABC");
  f.edit->SetEnabled(false);
  driver.Type(*f.edit, "D");
  EXPECT_EQ(f.edit->Text(), "ABC");
  EXPECT_EQ(driver.ShownText(*f.edit), "ABC");
}

// Holds every byte from 1 to 255 in one box, line breaks and other control characters included,
// which is why a widget set that cannot keep line breaks in an edit box skips it. The limit is 0
// because the text is far longer than a usual one.
TEST_F(ControlRules, EditKeepsEveryByteOfTheCodePage) {
  VCL_SKIP_UNLESS(LineBreaksInEdit);
  EditForm f(0);
  std::string all;
  for (int b = 1; b <= 255; ++b) all.push_back(static_cast<char>(b));
  f.edit->SetText(all);
  // The shown text is UTF-8, where many of these characters take two or three bytes, so characters
  // are counted instead of bytes.
  EXPECT_EQ(text::CharacterCount(driver.ShownText(*f.edit)), 255u);
  EXPECT_EQ(f.edit->Text(), all);
}

// Pairs a byte of the component's text with the character the widget shows for it. Text() speaks
// in code page bytes, the driver in UTF-8.
struct CodePoint {
  unsigned char byte;
  const char* character;  // UTF-8
};

class EditCodePage : public ControlRules, public ::testing::WithParamInterface<CodePoint> {};

// Checks the mapping in both directions: byte 0x80 shows as the euro sign, and a typed euro sign
// reads back as the single byte 0x80.
TEST_P(EditCodePage, ByteShowsAsItsCharacterAndComesBack) {
  const CodePoint c = GetParam();
  EditForm f(8);
  f.edit->SetText(std::string(1, static_cast<char>(c.byte)));
  EXPECT_EQ(driver.ShownText(*f.edit), c.character);
  // The same character typed by the user gives the byte back.
  f.edit->SetText("");
  driver.Type(*f.edit, c.character);
  EXPECT_EQ(f.edit->Text(), std::string(1, static_cast<char>(c.byte)));
}

// The rows cover plain ASCII, the range from 0x80 to 0x9F where the code page departs from
// Latin-1, and the bytes above it. 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no printable character and
// map to the control character of the same number, so they too survive the round trip.
INSTANTIATE_TEST_SUITE_P(Bytes, EditCodePage,
                         ::testing::Values(CodePoint{0x41, "A"}, CodePoint{0x80, "\u20AC"},
                                           CodePoint{0x81, "\u0081"}, CodePoint{0x8A, "\u0160"},
                                           CodePoint{0x8D, "\u008D"}, CodePoint{0x8F, "\u008F"},
                                           CodePoint{0x90, "\u0090"}, CodePoint{0x9D, "\u009D"},
                                           CodePoint{0x9F, "\u0178"}, CodePoint{0xA0, "\u00A0"},
                                           CodePoint{0xE9, "\u00E9"}, CodePoint{0xFF, "\u00FF"}),
                         [](const ::testing::TestParamInfo<CodePoint>& info) {
                           char name[16];
                           // Gives names such as Byte80, since the characters themselves could not
                           // stand in a test name.
                           std::snprintf(name, sizeof name, "Byte%02X", info.param.byte);
                           return std::string(name);
                         });

// The texts are std::string because one row holds a null character, at which a plain C string
// would end.
struct ForeignCase {
  const char* name;
  std::string typed;
  std::string bytes;
};

class EditForeign : public ControlRules, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(EditForeign, CharactersTheCodePageLacksReadAsQuestionMarks) {
  const ForeignCase& c = GetParam();
  // Only the row with a null character depends on the widget set's ability to paste one; the other
  // rows run everywhere.
  if (c.typed.find('\0') != std::string::npos) {
    VCL_SKIP_UNLESS(NullCharacterPaste);
  }
  EditForm f(0);
  driver.Paste(*f.edit, c.typed);
  EXPECT_EQ(f.edit->Text(), c.bytes);
}

// In the Mixed row the euro sign has a place in the code page and becomes 0x80, while the Greek
// letter has none and becomes '?'. The literal is split before "b" because the hex escape would
// otherwise take that letter as another digit. The null row gives its length, 2, so that the 'q'
// after the null is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditForeign,
    ::testing::Values(ForeignCase{"Greek", "\xCE\xA9", "?"}, ForeignCase{"Mixed", "a\xE2\x82\xAC\xCE\xA9" "b", "a\x80?b"},
                      // A character beyond 16 bits is one character, one '?'.
                      ForeignCase{"BeyondSixteenBits", "x\xF0\x9F\x98\x80y", "x?y"},
                      ForeignCase{"NullCharacter", std::string("\0q", 2), "?q"}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

// What the user puts in is held as it will be stored, in whole characters.
struct StoredCase {
  // The last two fields differ only in encoding: shown is UTF-8 from the widget, stored is the
  // code page bytes from Text(). For the euro sign that is three bytes against one.
  const char* name;
  int maxLength;
  const char* before;
  const char* typed;  // typed, or pasted when `paste`
  bool paste;
  const char* shown;
  const char* stored;
};

class EditStored : public ControlRules, public ::testing::WithParamInterface<StoredCase> {};

// The replacement by '?' happens in the box itself as the text goes in, so the user sees at once
// what will be kept and not only when the text is read back.
TEST_P(EditStored, ShowsWhatWillBeStored) {
  const StoredCase& c = GetParam();
  EditForm f(c.maxLength);
  f.edit->SetText(c.before);
  if (c.paste)
    driver.Paste(*f.edit, c.typed);
  else
    driver.Type(*f.edit, c.typed);
  EXPECT_EQ(driver.ShownText(*f.edit), c.shown);
  EXPECT_EQ(f.edit->Text(), c.stored);
}

// Length is counted after replacement, in whole characters. With "ABCDEFG" in a box of 8, one
// emoji fits as the eighth character, although UTF-16 needs two units for it; of two pasted, the
// first becomes '?' and the second is dropped. A malformed byte also becomes one '?'.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditStored,
    ::testing::Values(StoredCase{"ChineseTyped", 8, "ID", "\xE4\xB8\xAD", false, "ID?", "ID?"},
                      StoredCase{"EmojiTypedAsTheEighth", 8, "ABCDEFG", "\xF0\x9F\x98\x80", false, "ABCDEFG?", "ABCDEFG?"},
                      StoredCase{"TwoEmojisPastedWithRoomForOne", 8, "ABCDEFG", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81",
                                 true, "ABCDEFG?", "ABCDEFG?"},
                      StoredCase{"EuroStays", 8, "", "\xE2\x82\xAC", false, "\xE2\x82\xAC", "\x80"},
                      StoredCase{"MalformedBytes", 8, "", "a\xFF" "b", true, "a?b", "a?b"}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(ControlRules, EditDescriptionSettings) {
  EditForm f(0);
  f.edit->SetProperty("MaxLength", 64);
  f.edit->SetProperty("Text", "Game");
  f.edit->SetProperty("TabOrder", 1);
  EXPECT_EQ(f.edit->MaxLength(), 64);
  EXPECT_EQ(f.edit->Text(), "Game");
  EXPECT_EQ(f.edit->TabOrder(), 1);
  // A string is not converted to a number, and a misspelled name is refused instead of ignored, so
  // an error in a form description shows up when it is applied.
  EXPECT_THROW(f.edit->SetProperty("MaxLength", "8"), Exception);
  EXPECT_THROW(f.edit->SetProperty("MaxLenght", 8), Exception);
}

// --- TLabel

TEST_F(ControlRules, LabelSizeFollowsItsCaptionAndFontWhileAutoSizeIsOn) {
  VCL_SKIP_UNLESS(FakeTextMetrics);
  auto form = MakeForm();
  auto* label = Place<TLabel>(*form);
  label->SetProperty("Left", 16);
  label->SetProperty("Top", 96);
  label->SetProperty("Width", 31);
  label->SetProperty("Height", 16);
  // Auto-size overrides the width and height set just above: " Icon:" is six characters with its
  // leading space, so 31 becomes 36, and the height becomes 13 instead of 16.
  label->SetProperty("Caption", " Icon:");
  // The fake widget set measures 6 pixels a character, the font's height + 3.
  EXPECT_EQ(label->Left(), 16);
  EXPECT_EQ(label->Top(), 96);
  EXPECT_EQ(label->Width(), 6 * 6);
  EXPECT_EQ(label->Height(), 13);
  // A negative font height gives the character height, so -20 measures as 20 + 3 = 23. The label
  // must measure itself again on a font change as well as on a new caption.
  label->SetProperty("Font.Height", -20);
  EXPECT_EQ(label->Height(), 23);
  label->SetCaption("&Company Name:");
  EXPECT_EQ(label->Width(), 6 * 13);  // the access-key mark takes no room

  // With auto-size off, the bounds set by code stand and a longer caption no longer moves them.
  label->SetAutoSize(false);
  label->SetBounds(16, 96, 31, 16);
  label->SetCaption("A longer caption");
  EXPECT_EQ(label->Width(), 31);
  EXPECT_EQ(label->Height(), 16);
}

TEST_F(ControlRules, LabelFollowsTheFontOfItsParent) {
  VCL_SKIP_UNLESS(FakeTextMetrics);
  auto form = MakeForm();
  auto* frame = Place<TGroupBox>(*form);
  auto* label = Place<TLabel>(*form, frame);
  label->SetCaption("ID:");
  EXPECT_EQ(label->Height(), 13);
  // The label has no font height of its own, so a change on the frame must reach it and make it
  // measure again: 30 + 3 = 33.
  frame->SetProperty("Font.Height", -30);
  EXPECT_EQ(label->Height(), 33);
}

TEST_F(ControlRules, LabelNamesItsFocusControlAndItsAccessKeyFocusesIt) {
  VCL_SKIP_UNLESS(LabelledAccessibleNames);
  auto form = MakeForm();
  auto* edit = Place<TEdit>(*form);
  auto* other = Place<TEdit>(*form);
  auto* label = Place<TLabel>(*form);
  label->SetName("Label1");
  edit->SetName("Edit1");
  label->SetCaption("&Title:");
  // The description names the control by identifier, which is looked up among the named
  // components, so the edit box must have its name before this line. An identifier that matches
  // nothing throws, as the last check shows.
  label->SetProperty("FocusControl", PropValue::Ident("Edit1"));
  EXPECT_EQ(label->FocusControl(), edit);
  EXPECT_EQ(driver.ShownCaption(*label), "&Title:");
  EXPECT_EQ(driver.AccessibleName(*edit), "Title:");

  driver.ShowActive(*form);
  // Puts the focus elsewhere first, so that finding it on the edit box afterwards proves that the
  // access key moved it.
  other->SetFocus();
  driver.PressAccessKey(*form, 't');
  EXPECT_TRUE(driver.HasFocus(*edit));

  // A disabled focus control is not reached.
  other->SetFocus();
  edit->SetEnabled(false);
  driver.PressAccessKey(*form, 't');
  EXPECT_FALSE(driver.HasFocus(*edit));

  // The accessible name follows a later caption change; it is not fixed when the two are linked.
  label->SetCaption("Name:");
  EXPECT_EQ(driver.AccessibleName(*edit), "Name:");
  EXPECT_THROW(label->SetProperty("FocusControl", PropValue::Ident("Nothing")), Exception);
}

TEST_F(ControlRules, LabelLetsGoOfAFocusControlThatIsDestroyed) {
  auto form = MakeForm();
  auto* edit = Place<TEdit>(*form);
  auto* label = Place<TLabel>(*form);
  label->SetCaption("&Title:");
  label->SetFocusControl(edit);
  // The edit box goes while the label still points to it. The label must clear that pointer, or
  // the caption and access-key steps below would reach a destroyed control.
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);
  // Without a control to focus, the label shows no access-key marks.
  EXPECT_EQ(driver.ShownCaption(*label), "Title:");
  driver.PressAccessKey(*form, 't');  // reaches nothing, and nothing fails
}

TEST_F(ControlRules, LabelWithoutFocusControlShowsNoAccessKeyMarks) {
  auto form = MakeForm();
  auto* label = Place<TLabel>(*form);
  // A doubled mark stands for one literal '&', even when the label shows no access keys.
  label->SetCaption("Fish && Chips");
  EXPECT_EQ(driver.ShownCaption(*label), "Fish & Chips");
}

// --- TTrackBar's steps, for a slider that asks for them (a page's range input)

struct AskedStepCase {
  const char* name;
  int from;
  peers::ScrollAction action;
  int direction;
  int to;
};

// Sends steps straight to the slider's sink interface, as a widget does that reports a step and
// leaves the arithmetic to the component.
class AskedTrackBarSteps : public ControlRules, public ::testing::WithParamInterface<AskedStepCase> {};

TEST_P(AskedTrackBarSteps, MoveByTheComponentsSizesWithinItsRange) {
  const AskedStepCase& c = GetParam();
  auto form = MakeForm();
  auto* bar = Place<TTrackBar>(*form);
  bar->SetMax(10);
  bar->SetLineSize(1);
  bar->SetPageSize(3);
  bar->SetPosition(c.from);
  int changes = 0;
  // Attached after the starting position is set, so that only the step itself is counted.
  bar->OnChange = [&](TObject*) { ++changes; };
  static_cast<peers::TrackBarSink&>(*bar).UserStepped(c.action, c.direction);
  EXPECT_EQ(bar->Position(), c.to);
  EXPECT_EQ(driver.ShownPosition(*bar), c.to);
  EXPECT_EQ(changes, 1) << "every step counts, even one at the end";
}

// The range is 0 to 10 with a line of 1 and a page of 3. A page down from 2 would give -1 and
// stops at 0; a page up from 9 would give 12 and stops at 10. For ToEnd the direction picks the
// end: -1 the lowest position, 1 the highest.
INSTANTIATE_TEST_SUITE_P(
    Cases, AskedTrackBarSteps,
    ::testing::Values(AskedStepCase{"LineUp", 5, peers::ScrollAction::LineStep, 1, 6},
                      AskedStepCase{"LineDown", 5, peers::ScrollAction::LineStep, -1, 4},
                      AskedStepCase{"PageUp", 5, peers::ScrollAction::PageStep, 1, 8},
                      AskedStepCase{"PageDownClamped", 2, peers::ScrollAction::PageStep, -1, 0},
                      AskedStepCase{"PageUpClamped", 9, peers::ScrollAction::PageStep, 1, 10},
                      AskedStepCase{"WheelAtTheEnd", 10, peers::ScrollAction::Wheel, 1, 10},
                      AskedStepCase{"Home", 7, peers::ScrollAction::ToEnd, -1, 0},
                      AskedStepCase{"End", 3, peers::ScrollAction::ToEnd, 1, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// --- TTrackBar's tick marks

struct TickCase {
  const char* name;
  int width;
  int max;
  int frequency;
  int interval;  // positions between two ticks as drawn
};

class TrackBarTicks : public ControlRules, public ::testing::WithParamInterface<TickCase> {};

// Frequency keeps the value that was set; only the drawn interval grows when the ticks would
// crowd, and it grows in whole multiples of Frequency.
TEST_P(TrackBarTicks, StayOnePerFrequencyWhileAFewPixelsApartAndThinEvenlyBeyond) {
  const TickCase& c = GetParam();
  auto form = MakeForm();
  auto* bar = Place<TTrackBar>(*form);
  bar->SetBounds(120, 88, c.width, 33);
  bar->SetFrequency(c.frequency);
  bar->SetMax(c.max);
  EXPECT_EQ(bar->TickInterval(), c.interval);
  EXPECT_EQ(bar->Frequency(), c.frequency);
  // At most one tick every few pixels, and every drawn tick on a Frequency step.
  EXPECT_EQ(c.interval % c.frequency, 0);
  // Integer division counts the whole intervals along the slider, and together they must fit its
  // width.
  EXPECT_LE(static_cast<long long>(c.max) / c.interval * TTrackBar::kTickSpacing, c.width);
}

// At 161 pixels 40 intervals fit, so 40 frames keep every tick and 41 take every second one. For
// 4194302 positions, dividing by 40 and rounding up gives 104858; with a frequency of 4 that goes
// up to the next multiple, 104860.
INSTANTIATE_TEST_SUITE_P(Cases, TrackBarTicks,
                         ::testing::Values(TickCase{"ThreeFrames", 161, 2, 1, 1}, TickCase{"FortyFrames", 161, 40, 1, 1},
                                           TickCase{"FortyOneFrames", 161, 41, 1, 2},
                                           TickCase{"LargestHeader", 161, 4194302, 1, 104858},
                                           TickCase{"LargestHeaderEveryFourth", 161, 4194302, 4, 104860},
                                           TickCase{"WideSlider", 1600, 400, 1, 1}),
                         [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

// --- TGroupBox

TEST_F(ControlRules, GroupBoxShowsItsCaptionAsItStandsAndTakesNoFocus) {
  auto form = MakeForm();
  auto* box = Place<TGroupBox>(*form);
  // A group box caption is plain text here: the '&' in a path is shown and marks no access key.
  box->SetCaption("Current File (Load): /tmp/a&b.gxe");
  EXPECT_EQ(driver.ShownCaption(*box), "Current File (Load): /tmp/a&b.gxe");
  box->SetCaption("Current File (Load): /tmp/caf\xC3\xA9.gxe");  // a UTF-8 path
  EXPECT_EQ(driver.ShownCaption(*box), "Current File (Load): /tmp/caf\xC3\xA9.gxe");
  // This byte alone is not valid UTF-8, so the caption is read in the code page instead; the valid
  // UTF-8 path above is taken as it is.
  box->SetCaption("caf\xE9");  // ANSI bytes
  EXPECT_EQ(driver.ShownCaption(*box), "caf\xC3\xA9");
  // A path may hold line breaks; the status line stays one line.
  box->SetCaption("Current File (Load): /tmp/a\nb\r\n.gxe");
  // Each line break character becomes one space, so "\r\n" leaves two.
  EXPECT_EQ(driver.ShownCaption(*box), "Current File (Load): /tmp/a b  .gxe");
  EXPECT_FALSE(box->Focusable());
  EXPECT_FALSE(box->TabStop());
}

// --- TImage

TEST_F(ControlRules, ImageKeepsItsSizeWithinItsConstraints) {
  auto form = MakeForm();
  auto* image = Place<TImage>(*form);
  image->SetProperty("Constraints.MaxWidth", 32);
  image->SetProperty("Constraints.MaxHeight", 32);
  image->SetProperty("Constraints.MinWidth", 32);
  image->SetProperty("Constraints.MinHeight", 32);
  // Equal minimum and maximum pin the size: a width of 100 comes down to 32 and a height of 10
  // goes up to 32.
  image->SetBounds(72, 88, 100, 10);
  EXPECT_EQ(image->Width(), 32);
  EXPECT_EQ(image->Height(), 32);
  // Zero lifts the maximum only. The width may now be 100, while the minimum height still raises
  // 10 to 32.
  image->SetProperty("Constraints.MaxWidth", 0);  // no limit any more
  image->SetBounds(72, 88, 100, 10);
  EXPECT_EQ(image->Width(), 100);
  EXPECT_EQ(image->Height(), 32);
}

TEST_F(ControlRules, ImageOnAFrameThatGoesFirstLosesItsParentAndStillTakesSettings) {
  auto form = MakeForm();
  auto* frame = Place<TGroupBox>(*form);
  auto* image = Place<TImage>(*form, frame);
  // The frame is the image's parent but does not take the image with it. The image must drop its
  // pointer to the frame, stop being shown, and go on checking its settings without a parent.
  delete frame;
  EXPECT_EQ(image->Parent(), nullptr);
  EXPECT_FALSE(driver.ShownVisible(*image));
  EXPECT_NO_THROW(image->SetProperty("Constraints.MinWidth", 32));
  EXPECT_THROW(image->SetProperty("Constraints.MinWidth", "32"), Exception);
}

// --- The tables of properties

struct UnknownCase {
  const char* name;
  // A function makes the component because the classes are built differently: controls go through
  // Place, while the timer, the dialog and the menu item are constructed directly with the form.
  std::function<TComponent*(TForm&)> make;
  const char* property;
  const char* event;
};

class UnknownNames : public ControlRules, public ::testing::WithParamInterface<UnknownCase> {};

// The message must carry the exact name asked for. Many of these names are valid on another class,
// such as MaxLength on an edit box, so each class must answer from its own table.
TEST_P(UnknownNames, AreRefusedByName) {
  const UnknownCase& c = GetParam();
  auto form = MakeForm();
  TComponent* component = c.make(*form);
  try {
    component->SetProperty(c.property, 1);
    // FAIL returns from the test at once, so if the property is wrongly accepted the event is not
    // tried.
    FAIL() << "no failure";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.Message(), std::string("Property ") + c.property + " does not exist");
  }
  try {
    component->SetEvent(c.event, [](TObject*) {});
    FAIL() << "no failure";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.Message(), std::string("Event ") + c.event + " does not exist");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Classes, UnknownNames,
    ::testing::Values(
        UnknownCase{"Edit", [](TForm& f) -> TComponent* { return Place<TEdit>(f); }, "Checked", "OnClick"},
        UnknownCase{"Label", [](TForm& f) -> TComponent* { return Place<TLabel>(f); }, "MaxLength", "OnClick"},
        UnknownCase{"Button", [](TForm& f) -> TComponent* { return Place<TButton>(f); }, "Position", "OnChange"},
        UnknownCase{"TrackBar", [](TForm& f) -> TComponent* { return Place<TTrackBar>(f); }, "Checked", "OnClick"},
        UnknownCase{"Timer", [](TForm& f) -> TComponent* { return new TTimer(&f); }, "Caption", "OnClick"},
        UnknownCase{"Dialog", [](TForm& f) -> TComponent* { return new TOpenDialog(&f); }, "Left", "OnClick"},
        UnknownCase{"MenuItem", [](TForm& f) -> TComponent* { return new TMenuItem(&f); }, "Left", "OnChange"}),
    [](const ::testing::TestParamInfo<UnknownCase>& info) { return std::string(info.param.name); });

struct IdentCase {
  const char* name;
  const char* property;
  PropValue value;
  bool accepted;
};

class Identifiers : public ControlRules, public ::testing::WithParamInterface<IdentCase> {};

// One slider serves for every row, since it has both the properties of its own and the font
// settings.
TEST_P(Identifiers, AreLookedUpInTheirPropertysTable) {
  const IdentCase& c = GetParam();
  auto form = MakeForm();
  auto* bar = Place<TTrackBar>(*form);
  if (c.accepted) {
    EXPECT_NO_THROW(bar->SetProperty(c.property, c.value));
  } else {
    EXPECT_THROW(bar->SetProperty(c.property, c.value), Exception);
  }
}

// An identifier is a kind of value apart from a string: "trVertical" given as a string is refused
// though the name is right. One unknown member refuses a whole set, a colour may be a name or a
// number, and a font height of zero is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Identifiers,
    ::testing::Values(IdentCase{"Orientation", "Orientation", PropValue::Ident("trVertical"), true},
                      IdentCase{"OrientationUnknown", "Orientation", PropValue::Ident("trDiagonal"), false},
                      IdentCase{"OrientationAsString", "Orientation", "trVertical", false},
                      IdentCase{"TickMarks", "TickMarks", PropValue::Ident("tmBoth"), true},
                      IdentCase{"TickStyle", "TickStyle", PropValue::Ident("tsNone"), true},
                      IdentCase{"TickStyleUnknown", "TickStyle", PropValue::Ident("tsSome"), false},
                      IdentCase{"FontStyle", "Font.Style", PropValue::Set({"fsBold", "fsItalic"}), true},
                      IdentCase{"FontStyleUnknown", "Font.Style", PropValue::Set({"fsBold", "fsShiny"}), false},
                      IdentCase{"FontColor", "Font.Color", PropValue::Ident("clRed"), true},
                      IdentCase{"FontColorNumber", "Font.Color", 0x0000FF, true},
                      IdentCase{"FontColorUnknown", "Font.Color", PropValue::Ident("clPink"), false},
                      IdentCase{"Charset", "Font.Charset", PropValue::Ident("ANSI_CHARSET"), true},
                      IdentCase{"CharsetUnknown", "Font.Charset", PropValue::Ident("KLINGON_CHARSET"), false},
                      IdentCase{"FontHeightZero", "Font.Height", 0, false}),
    [](const ::testing::TestParamInfo<IdentCase>& info) { return std::string(info.param.name); });

TEST_F(ControlRules, FontAttributesAreHeldByTheControlAndParentFontResetsThem) {
  auto form = MakeForm();
  auto* button = Place<TButton>(*form);
  // The sign of the height chooses its meaning: negative is the character height, so -11 is held
  // as 11, while positive is the cell height, so 13 below is also held as 11.
  button->SetProperty("Font.Height", -11);
  button->SetProperty("Font.Name", "MS Sans Serif");
  button->SetProperty("Font.Style", PropValue::Set({"fsBold"}));
  button->SetProperty("Font.Color", 0x0000FF);  // red, as 0x00BBGGRR
  EXPECT_EQ(button->Font().height, 11);
  EXPECT_EQ(button->Font().name, "MS Sans Serif");
  EXPECT_EQ(button->Font().style, unsigned(peers::fsBold));
  // The property takes red in the lowest byte, the held colour has it in the highest, so 0x0000FF
  // comes back as 0xFF0000.
  EXPECT_EQ(button->Font().color, (peers::TextColor{peers::TextColor::Kind::Rgb, 0xFF0000}));
  button->SetProperty("Font.Height", 13);  // a whole cell: the character is 11/13 of it
  EXPECT_EQ(button->Font().height, 11);
  // Going back to the parent's font leaves height, name and style unset, not set to copies of the
  // parent's values.
  button->SetProperty("ParentFont", true);
  EXPECT_FALSE(button->Font().height);
  EXPECT_FALSE(button->Font().name);
  EXPECT_FALSE(button->Font().style);
  EXPECT_TRUE(button->Font().color);  // the colour stays
}

}  // namespace
