// The edit box, the label, the frame with the status line, the picture
// control, the button and the slider: what they show and what they hand
// back.
#include "vcl/qt/QtControl.h"
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "vcl_test_support.h"

namespace {

using namespace vcl;
using vcl_rules::MakeForm;
using vcl_testing::ShowActive;

// The fixture for the plain tests here. The parameterised suites join it with WithParamInterface
// and not TestWithParam, because the fixture already brings in gtest's Test and a second copy of
// that base would be ambiguous.
class Controls : public vcl_rules::RuleTest {};

// --- TEdit

struct EditForm {
  // The form is the only thing deleted here. The edit is made with the form as its owner, and the
  // line edit is the edit's widget, so both pointers are good only while the form lives.
  std::unique_ptr<TForm> form = MakeForm();
  TEdit* edit = nullptr;
  QLineEdit* line = nullptr;

  // A maxLength of 0 sets no limit, which suits the tests that are not about length.
  explicit EditForm(int maxLength) {
    edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 21);
    edit->SetMaxLength(maxLength);
    line = static_cast<QLineEdit*>(qt_driver::WidgetOf(*edit));
  }
};

// The text held before, what is inserted at its end, and what the component must hand back under a
// limit of 8.
struct InsertCase {
  const char* name;
  const char* before;
  const char* inserted;
  const char* after;
};

class EditInsert : public Controls, public ::testing::WithParamInterface<InsertCase> {};

// Text inserted at the cursor, as a drop or an input method does; pasting
// with Ctrl+V is a case of the shared tables (EditPaste).
TEST_P(EditInsert, InsertedTextIsCutAtMaxLength) {
  const InsertCase& c = GetParam();
  EditForm f(8);
  f.edit->SetText(c.before);
  // Moves the cursor to the end without selecting; a selection would be replaced by the insertion
  // instead of being added to.
  f.line->end(false);
  // The insertion goes into the widget and the result is read from the component, so the test
  // covers the way back from Qt.
  f.line->insert(QString::fromLatin1(c.inserted));
  EXPECT_EQ(f.edit->Text(), c.after);
}

// ThreeIntoSix shows the partial cut: six of eight places are taken, so X and Y go in and Z is
// dropped. An insertion that is too long is shortened, not refused as a whole.
INSTANTIATE_TEST_SUITE_P(Cases, EditInsert,
                         ::testing::Values(InsertCase{"NineIntoEmpty", "", "123456789", "12345678"},
                                           InsertCase{"ThreeIntoSix", "ABCDEF", "XYZ", "ABCDEFXY"},
                                           InsertCase{"IntoFull", "ABCDEFGH", "X", "ABCDEFGH"},
                                           InsertCase{"Fits", "AB", "XYZ", "ABXYZ"}),
                         [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

// The text is UTF-16 as the widget gets it; the bytes are what the component's Text must return
// for it.
struct ForeignCase {
  const char* name;
  QString text;
  std::string bytes;
};

class EditForeign : public Controls, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(EditForeign, CharactersTheCodePageLacksReadAsQuestionMarks) {
  const ForeignCase& c = GetParam();
  EditForm f(0);
  // Set on the widget, since the component takes a byte string that could not carry half a
  // character. Each lone half must come back as exactly one question mark, with its neighbour
  // untouched.
  f.line->setText(c.text);
  EXPECT_EQ(f.edit->Text(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditForeign,
    // Halves of a character beyond 16 bits, which only UTF-16 text can
    // hold; whole characters the code page lacks are cases of the shared
    // tables (EditForeign).
    ::testing::Values(ForeignCase{"LoneHighSurrogate", QString(QChar(0xD83D)) + u'z', "?z"},
                      ForeignCase{"LoneLowSurrogate", u'z' + QString(QChar(0xDE00)), "z?"}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

// What the user puts in is held as it will be stored, in whole characters:
// a character the code page lacks shows as '?', and the limit never lets in
// half of a character (a UTF-16 surrogate). More cases are in the shared
// tables (EditStored).
struct WholeCase {
  const char* name;
  int maxLength;
  const char* before;  // UTF-8, the cursor at its end
  // The user's action, run on the focused line edit with the cursor at the end of the text before.
  // The three makers below build it.
  std::function<void(QLineEdit*)> act;
  const char* shown;   // UTF-8
  const char* stored;  // ANSI bytes
};

class EditWholeCharacters : public Controls, public ::testing::WithParamInterface<WholeCase> {};

// The form is shown and the line edit focused before the action, because key events and the paste
// shortcut need a widget that can take them. Both sides are then compared: the widget's text as
// Unicode and the component's text as code page bytes.
TEST_P(EditWholeCharacters, ShowWhatWillBeStored) {
  const WholeCase& c = GetParam();
  EditForm f(c.maxLength);
  ShowActive(*f.form);
  f.line->setFocus();
  f.line->setText(QString::fromUtf8(c.before));
  f.line->end(false);
  c.act(f.line);
  EXPECT_EQ(f.line->text(), QString::fromUtf8(c.shown));
  EXPECT_EQ(f.edit->Text(), c.stored);
}

// The text travels inside a single key event, with no key code of its own. An emoji is two UTF-16
// units, and this way both arrive together, as from an input method.
const auto kTyped = [](const char* utf8) {
  return [utf8](QLineEdit* line) {
    QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString::fromUtf8(utf8), Qt::NoModifier);
  };
};
// Runs the widget's own paste through the clipboard and Ctrl+V, replacing whatever the clipboard
// held.
const auto kPasted = [](const char* utf8) {
  return [utf8](QLineEdit* line) {
    QApplication::clipboard()->setText(QString::fromUtf8(utf8));
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
  };
};
// QLineEdit counts the position in UTF-16 units, which equals characters for the plain letters
// used in these cases.
const auto kInsertedAt = [](int position, const char* utf8) {
  return [position, utf8](QLineEdit* line) {
    line->setCursorPosition(position);
    line->insert(QString::fromUtf8(utf8));
  };
};

// EmojiInsertedInTheMiddle: "ABCD" under a limit of 5 has room for one character, so the emoji
// goes in as '?' and the z is dropped. MixedPasted: the euro sign stays on screen and is stored as
// byte 0x80. Its literals are split before the b because a hex escape would otherwise swallow that
// letter as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditWholeCharacters,
    ::testing::Values(
        WholeCase{"EmojiTypedIntoAFullBox", 8, "ABCDEFGH", kTyped("\xF0\x9F\x98\x80"), "ABCDEFGH", "ABCDEFGH"},
        WholeCase{"EmojisFillTheTitleBox", 64, "", kPasted("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
                  "???", "???"},
        WholeCase{"MixedPasted", 32, "", kPasted("a\xE4\xB8\xAD\xE2\x82\xAC" "b"), "a?\xE2\x82\xAC" "b", "a?\x80" "b"},
        WholeCase{"CodePageCharactersStay", 32, "", kPasted("caf\xC3\xA9 \xC5\xA0"), "caf\xC3\xA9 \xC5\xA0",
                  "caf\xE9 \x8A"},
        WholeCase{"InsertionInTheMiddleIsCutToTheRoomLeft", 5, "ABCD", kInsertedAt(2, "xyz"), "ABxCD", "ABxCD"},
        WholeCase{"EmojiInsertedInTheMiddle", 5, "ABCD", kInsertedAt(2, "\xF0\x9F\x98\x80z"), "AB?CD", "AB?CD"}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// Sets the properties by name, as a form description does, and reads them back through the typed
// getters.
TEST_F(Controls, EditDescriptionSettings) {
  EditForm f(0);
  f.edit->SetProperty("MaxLength", 64);
  f.edit->SetProperty("Text", "Game");
  f.edit->SetProperty("TabOrder", 1);
  EXPECT_EQ(f.edit->MaxLength(), 64);
  EXPECT_EQ(f.edit->Text(), "Game");
  EXPECT_EQ(f.edit->TabOrder(), 1);
  // The limit is the control's, in whole characters; the line edit itself
  // would count halves of characters.
  f.line->setText(QString(70, u'x'));
  // Seventy letters put straight into the widget come back as 64, so the limit also holds for text
  // that does not pass through SetText.
  EXPECT_EQ(f.edit->Text(), std::string(64, 'x'));
  EXPECT_THROW(f.edit->SetProperty("MaxLength", "8"), Exception);
  // The name is misspelt on purpose: an unknown property must raise an error and not be skipped.
  // The line before does the same for a value of the wrong type.
  EXPECT_THROW(f.edit->SetProperty("MaxLenght", 8), Exception);
}

// --- TLabel

TEST_F(Controls, LabelSizeFollowsItsCaptionAndFont) {
  auto form = MakeForm();
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetProperty("Left", 16);
  label->SetProperty("Top", 96);
  // This width and height are expected to be overridden: the label sizes itself to its text, and
  // only Left and Top survive.
  label->SetProperty("Width", 31);
  label->SetProperty("Height", 16);
  label->SetProperty("Caption", " Icon:");
  label->SetProperty("Font.Height", -13);
  label->SetProperty("Font.Name", "MS Sans Serif");

  auto* qlabel = static_cast<QLabel*>(qt_driver::WidgetOf(*label));
  // Measured with the widget's font after the font settings were made, so the expected sizes
  // follow whatever font the machine provides.
  const QFontMetrics metrics(qlabel->font());
  EXPECT_EQ(qlabel->text(), " Icon:");  // the leading blank stays
  EXPECT_EQ(label->Left(), 16);
  EXPECT_EQ(label->Top(), 96);
  EXPECT_EQ(label->Width(), metrics.horizontalAdvance(" Icon:"));
  // Shows that the leading blank counts in the width as well as in the text.
  EXPECT_GT(label->Width(), metrics.horizontalAdvance("Icon:"));
  EXPECT_EQ(label->Height(), metrics.height());

  label->SetCaption("Company Name:");
  EXPECT_EQ(label->Width(), metrics.horizontalAdvance("Company Name:"));

  // Sizing must be switched off before the bounds are set; otherwise the next caption would widen
  // the label beyond 31.
  label->SetAutoSize(false);
  label->SetBounds(16, 96, 31, 16);
  label->SetCaption("A much longer caption");
  EXPECT_EQ(label->Width(), 31);
  EXPECT_EQ(label->Height(), 16);
}

TEST_F(Controls, LabelNamesItsFocusControl) {
  auto form = MakeForm();
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(80, 10, 100, 21);
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetBounds(10, 10, 40, 16);
  label->SetCaption("&Title:");
  label->SetFocusControl(edit);

  auto* qlabel = static_cast<QLabel*>(qt_driver::WidgetOf(*label));
  EXPECT_EQ(qlabel->buddy(), qt_driver::WidgetOf(*edit));
  // The edit has no caption of its own, so its accessible name is taken from the label, without
  // the access key mark.
  EXPECT_EQ(qt_driver::WidgetOf(*edit)->accessibleName(), "Title:");
  EXPECT_EQ(qlabel->focusPolicy(), Qt::NoFocus);

  // The access key of the label puts the focus into the edit.
  auto* other = new TEdit(form.get());
  other->SetParent(form.get());
  other->SetBounds(80, 40, 100, 21);
  ShowActive(*form);
  // The focus starts in the other edit, so finding it in the first one afterwards can only be the
  // work of Alt+T.
  qt_driver::WidgetOf(*other)->setFocus();
  QTest::keyClick(qt_driver::WidgetOf(*other), Qt::Key_T, Qt::AltModifier);
  EXPECT_TRUE(qt_driver::WidgetOf(*edit)->hasFocus());

  // A new caption must reach the edit's accessible name too, not just the label.
  label->SetCaption("Name:");
  EXPECT_EQ(qt_driver::WidgetOf(*edit)->accessibleName(), "Name:");
}

TEST_F(Controls, LabelLetsGoOfAFocusControlThatIsDestroyed) {
  auto form = MakeForm();
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetCaption("&Title:");
  label->SetFocusControl(edit);
  ASSERT_EQ(label->FocusControl(), edit);

  // The edit goes while the label lives on. The label has to drop its pointer and the widget's
  // buddy, or the next caption change would work on a destroyed control.
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);
  auto* qlabel = static_cast<QLabel*>(qt_driver::WidgetOf(*label));
  EXPECT_EQ(qlabel->buddy(), nullptr);
  EXPECT_EQ(qlabel->text(), "Title:");  // no access key left to mark
  label->SetCaption("&Name:");
  EXPECT_EQ(qlabel->text(), "Name:");

  // A control put in its place is followed as before, and a label that is
  // told to name nothing stops watching the old one.
  auto* other = new TEdit(form.get());
  other->SetParent(form.get());
  label->SetFocusControl(other);
  EXPECT_EQ(qlabel->buddy(), qt_driver::WidgetOf(*other));
  // Letting go comes before the deletion here, the reverse of the first half, so the label must
  // cope with both orders.
  label->SetFocusControl(nullptr);
  delete other;
  EXPECT_EQ(label->FocusControl(), nullptr);
  EXPECT_EQ(qlabel->text(), "Name:");
}

TEST_F(Controls, LabelWithoutFocusControlShowsNoAccessKeyMarks) {
  auto form = MakeForm();
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetCaption("Fish && &Chips");
  // The doubled ampersand stands for one real character and stays as such; the single one is only
  // a mark and disappears, since there is no control it could lead to.
  EXPECT_EQ(static_cast<QLabel*>(qt_driver::WidgetOf(*label))->text(), "Fish & Chips");
}

// --- TGroupBox: the status line

TEST_F(Controls, GroupBoxCaptionIsReadableAndTakesNoFocus) {
  // A path may contain '&', which Qt would read as an access key mark in a group box title. The
  // title is therefore left empty, and the full text is found in the accessible name and
  // description.
  auto form = MakeForm(523, 200);
  auto* box = new TGroupBox(form.get());
  box->SetParent(form.get());
  box->SetBounds(16, 8, 489, 137);
  box->SetCaption("Current File (Load): /tmp/R&D/game.gxe");

  auto* group = static_cast<QGroupBox*>(qt_driver::WidgetOf(*box));
  EXPECT_EQ(group->accessibleName(), "Current File (Load): /tmp/R&D/game.gxe");
  EXPECT_EQ(group->accessibleDescription(), "Current File (Load): /tmp/R&D/game.gxe");
  EXPECT_TRUE(group->title().isEmpty());  // so no access key is made of the '&'
  EXPECT_EQ(group->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(box->TabStop());
}

// The left-most column of dark (text) pixels in the caption's rows, or -1.
int FirstTextColumn(const QImage& image, int rows) {
  // Going column by column makes the first hit the left-most one. Grey values below 100 count as
  // text, so lighter lines are passed over. A result of -1 also fails the caller's lower bound of
  // 8.
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < rows; ++y)
      if (qGray(image.pixel(x, y)) < 100) return x;
  return -1;
}

TEST_F(Controls, GroupBoxDrawsTheCaptionEightPixelsInAndCutsItAtTheRightEdge) {
  auto form = MakeForm(523, 200);
  form->SetProperty("BorderStyle", PropValue::Ident("bsSingle"));
  auto* box = new TGroupBox(form.get());
  box->SetParent(form.get());
  box->SetBounds(16, 8, 489, 137);
  box->SetCaption("No GXE File Loaded.");
  ShowActive(*form);
  // Taken before the long caption is set, to compare with the size afterwards.
  const QSize windowSize = qt_driver::WidgetOf(*form)->size();

  // Only rows within the font's height are searched, which keeps the lower part of the frame out
  // of the count.
  const int rows = QFontMetrics(qt_driver::WidgetOf(*box)->font()).height();
  const QImage shortText = qt_driver::WidgetOf(*box)->grab().toImage();
  const int first = FirstTextColumn(shortText, rows);
  // The text starts 8 pixels in; the two extra pixels allow for the blank space a letter has on
  // its own left side.
  EXPECT_GE(first, 8);
  EXPECT_LE(first, 10);

  std::string longText = "Current File (Load): ";
  // Forty times seven characters is far more than 489 pixels can hold, so the caption is certain
  // to be cut.
  for (int i = 0; i < 40; ++i) longText += "/folder";
  box->SetCaption(longText);
  const QImage longImage = qt_driver::WidgetOf(*box)->grab().toImage();
  EXPECT_EQ(longImage.size(), QSize(489, 137));
  // Text runs up to the frame's right edge, and neither the frame nor the
  // window grows for it.
  bool textNearRightEdge = false;
  // Looks at the last 12 columns, 477 to 488, and not just at the very last, which may fall
  // between two letters.
  for (int x = 489 - 12; x < 489; ++x)
    for (int y = 0; y < rows; ++y) textNearRightEdge |= qGray(longImage.pixel(x, y)) < 100;
  EXPECT_TRUE(textNearRightEdge);
  EXPECT_EQ(box->Width(), 489);
  EXPECT_EQ(box->Height(), 137);
  EXPECT_EQ(qt_driver::WidgetOf(*form)->size(), windowSize);
  // Only the drawing is cut; assistive tools still get the whole caption.
  EXPECT_EQ(qt_driver::WidgetOf(*box)->accessibleName().toStdString(), longText);
}

// --- TButton

TEST_F(Controls, ButtonsAreNeverDefaultButtons) {
  auto form = MakeForm();
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(10, 40, 49, 25);
  button->SetCaption("&Load");
  auto* push = static_cast<QPushButton*>(qt_driver::WidgetOf(*button));
  // In a Qt dialog, Return in another field can press a default or auto-default button. Both flags
  // must be off for the key to stay with the focused control.
  EXPECT_FALSE(push->autoDefault());
  EXPECT_FALSE(push->isDefault());
  // Here the mark stays in the widget's text, since QPushButton interprets it itself; a label
  // without a focus control has it removed.
  EXPECT_EQ(push->text(), "&Load");
}

// --- TTrackBar: its tick marks

TEST_F(Controls, TrackBarShowsATickEveryFrequencyPositionsOnTheSidesItNames) {
  auto form = MakeForm();
  auto* bar = new TTrackBar(form.get());
  bar->SetParent(form.get());
  bar->SetBounds(10, 10, 161, 33);
  bar->SetProperty("Frequency", 1);
  bar->SetProperty("TickMarks", PropValue::Ident("tmBottomRight"));
  bar->SetProperty("TickStyle", PropValue::Ident("tsAuto"));
  bar->SetMax(10);
  auto* slider = static_cast<QSlider*>(qt_driver::WidgetOf(*bar));
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  // For a horizontal bar, the bottom or right side means below.
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(slider->tickInterval(), 1);
  bar->SetProperty("Frequency", 4);
  EXPECT_EQ(slider->tickInterval(), 4);
  bar->SetProperty("Frequency", 0);  // no distance at all is taken as one
  EXPECT_EQ(slider->tickInterval(), 1);
  bar->SetProperty("Frequency", 4);
  bar->SetProperty("Orientation", PropValue::Ident("trVertical"));
  bar->SetProperty("TickMarks", PropValue::Ident("tmBoth"));
  EXPECT_EQ(slider->orientation(), Qt::Vertical);
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides);
  // The interval of 4 must survive the change of orientation and sides.
  EXPECT_EQ(slider->tickInterval(), 4);
  // tsNone hides the ticks although TickMarks still asks for both sides, so the style has the last
  // word.
  bar->SetProperty("TickStyle", PropValue::Ident("tsNone"));
  EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
}

// --- TImage

// Indices of the icon palette (bits RRRGGGBB) that are pure colours.
constexpr std::uint8_t kRed = 0b111'000'00;
// Three green bits, all set: index 28, which the colour table shows as 0x00FF00.
constexpr std::uint8_t kGreen = 0b000'111'00;
// Blue has only two bits, so index 3 is already full blue, 0x0000FF.
constexpr std::uint8_t kBlue = 0b000'000'11;

// Starts from a new bitmap so that the header and colour table are ones that loading accepts, then
// clears the pixels and sets two. Pixels begin at 1078 and rows run bottom first: the top left one
// is at 1078 + 31 * 32 = 2070, the bottom right one at 1078 + 31 = 1109.
std::array<std::uint8_t, TBitmap::kFileSize> TestBitmapFile() {
  TBitmap blank;
  std::array<std::uint8_t, TBitmap::kFileSize> file{};
  std::copy(blank.FileBytes().begin(), blank.FileBytes().end(), file.begin());
  std::fill(file.begin() + 1078, file.end(), 0);
  file[1078 + 31 * 32 + 0] = kRed;    // top row, left: the last row in the file
  file[1078 + 0 * 32 + 31] = kGreen;  // bottom row, right: the first row in the file
  return file;
}

TEST_F(Controls, ImageShowsItsBitmapAtNaturalSizeInItsOwnColours) {
  // Static, so the bytes outlast the form whatever the property keeps of them.
  static const auto file = TestBitmapFile();
  auto form = MakeForm();
  auto* image = new TImage(form.get());
  image->SetParent(form.get());
  image->SetProperty("Left", 72);
  image->SetProperty("Top", 88);
  image->SetProperty("Width", 32);
  image->SetProperty("Height", 32);
  // Equal minimum and maximum pin both dimensions to 32, which the SetBounds call further down
  // relies on.
  for (const char* name : {"Constraints.MaxHeight", "Constraints.MaxWidth", "Constraints.MinHeight",
                           "Constraints.MinWidth"})
    image->SetProperty(name, 32);
  image->SetProperty("Picture.Data", PropValue::Data(file));

  const QImage shown = qt_driver::WidgetOf(*image)->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(32, 32));
  // The mask removes the alpha byte before comparing.
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(31, 31) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(shown.pixel(1, 0) & 0xFFFFFF, 0x000000u);
  // This corner tells the directions apart: it would be green if the rows came out upside down and
  // red if the columns were mirrored.
  EXPECT_EQ(shown.pixel(31, 0) & 0xFFFFFF, 0x000000u);

  // Held at 32 x 32 whatever is asked.
  image->SetBounds(72, 88, 64, 10);
  // The width asked for, 64, is brought down to 32 and the height of 10 is raised to it.
  EXPECT_EQ(image->Width(), 32);
  EXPECT_EQ(image->Height(), 32);
  EXPECT_EQ(qt_driver::WidgetOf(*image)->focusPolicy(), Qt::NoFocus);

  // One byte short of the full size must be refused, not padded.
  EXPECT_THROW(image->SetProperty("Picture.Data", PropValue::Data(std::span(file).first(2101))), Exception);
}

TEST_F(Controls, ImageWhoseFrameWentFirstKeepsItsWidgetAndStillTakesSettings) {
  static const auto file = TestBitmapFile();
  auto form = MakeForm();
  auto* frame = new TGroupBox(form.get());
  frame->SetParent(form.get());
  auto* image = new TImage(form.get());
  // The frame is the image's parent but the form is its owner, so deleting the frame must not
  // delete the image.
  image->SetParent(frame);
  delete frame;  // the image comes off the frame first; its widget stays its own
  EXPECT_EQ(image->Parent(), nullptr);
  ASSERT_NE(qt_driver::WidgetOf(*image), nullptr);
  EXPECT_EQ(qt_driver::WidgetOf(*image)->parentWidget(), nullptr);
  EXPECT_FALSE(qt_driver::WidgetOf(*image)->isVisible());

  for (const char* name : {"Constraints.MaxHeight", "Constraints.MaxWidth", "Constraints.MinHeight",
                           "Constraints.MinWidth"}) {
    // With no parent left, the constraints still have to be accepted.
    image->SetProperty(name, 32);
    EXPECT_THROW(image->SetProperty(name, "32"), Exception) << name;  // still checked
  }
  image->SetProperty("Picture.Data", PropValue::Data(file));
  // Row 0 is the top row, so this is the byte the test file stores at offset 2070.
  EXPECT_EQ(image->Picture()->Bitmap()->ScanLine(0)[0], kRed);
}

// Counts the paint events of a widget.
struct PaintCounter : QObject {
  int paints = 0;
  // Returning false passes the event on, so the widget still paints while being counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(Controls, ImageRepaintsWhenThePictureChanges) {
  static const auto file = TestBitmapFile();
  auto form = MakeForm();
  auto* image = new TImage(form.get());
  image->SetParent(form.get());
  image->SetBounds(0, 0, 32, 32);
  image->SetProperty("Picture.Data", PropValue::Data(file));
  ShowActive(*form);
  PaintCounter counter;
  qt_driver::WidgetOf(*image)->installEventFilter(&counter);
  // Lets the paints caused by showing the form happen first. The counter is reset after them, or
  // they would pass for the repaint under test.
  QCoreApplication::processEvents();
  counter.paints = 0;

  // As the icon view is drawn: rows through ScanLine, then SetBitmap.
  TBitmap* bitmap = image->Picture()->Bitmap();
  bitmap->ScanLine(0)[0] = kBlue;
  image->Picture()->SetBitmap(bitmap);
  // Qt delays and merges updates, so the paint is awaited. This comes before grab(), which renders
  // the widget by itself and would blur the count.
  EXPECT_TRUE(vcl_testing::WaitFor([&] { return counter.paints > 0; }));
  EXPECT_EQ(qt_driver::WidgetOf(*image)->grab().toImage().pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  qt_driver::WidgetOf(*image)->removeEventFilter(&counter);
}

// --- Fonts

TEST_F(Controls, WindowsFontStandsInAsAnInstalledSansSerif) {
  auto form = MakeForm();
  form->SetProperty("Font.Charset", PropValue::Ident("DEFAULT_CHARSET"));
  form->SetProperty("Font.Color", PropValue::Ident("clWindowText"));
  form->SetProperty("Font.Height", -11);
  form->SetProperty("Font.Name", "MS Sans Serif");
  form->SetProperty("Font.Style", PropValue::Set({}));
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetProperty("Font.Height", -11);
  button->SetProperty("Font.Name", "MS Sans Serif");
  button->SetProperty("Font.Style", PropValue::Set({"fsBold"}));
  // Set last, after the button's own font, and keeps it apart from the form's; the True further
  // down undoes just this.
  button->SetProperty("ParentFont", false);
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());

  const QFont window = qt_driver::WidgetOf(*form)->font();
  EXPECT_EQ(window.pixelSize(), vcl::qt::PixelSizeForCharacterHeight(11));
  // QFontInfo names the font actually used, not the one requested, so this needs DejaVu Sans on
  // the machine.
  EXPECT_EQ(QFontInfo(window).family(), "DejaVu Sans");
  EXPECT_FALSE(window.bold());
  EXPECT_TRUE(qt_driver::WidgetOf(*button)->font().bold());
  EXPECT_EQ(qt_driver::WidgetOf(*edit)->font().pixelSize(), window.pixelSize());  // a parent's font is inherited

  // ParentFont = True ties a control to its parent's font again.
  button->SetProperty("ParentFont", true);
  EXPECT_FALSE(qt_driver::WidgetOf(*button)->font().bold());

  // Unknown style and charset names are errors, as is text where the height wants a number.
  EXPECT_THROW(form->SetProperty("Font.Style", PropValue::Set({"fsBlink"})), Exception);
  EXPECT_THROW(form->SetProperty("Font.Charset", PropValue::Ident("KLINGON_CHARSET")), Exception);
  EXPECT_THROW(form->SetProperty("Font.Height", "11"), Exception);
}

struct TextColourCase {
  const char* name;
  std::vector<PropValue> settings;  // of Font.Color, in order
  std::optional<QRgb> colour;       // none: the system's own text colours
};

class TextColours : public Controls, public ::testing::WithParamInterface<TextColourCase> {};

TEST_P(TextColours, LastSettingWins) {
  const TextColourCase& c = GetParam();
  auto form = MakeForm();
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  // All settings go to the same label in turn, so an earlier colour has to be fully undone by a
  // later one.
  for (const PropValue& value : c.settings) label->SetProperty("Font.Color", value);

  const QPalette shown = qt_driver::WidgetOf(*label)->palette();
  const QPalette system = QApplication::palette(qt_driver::WidgetOf(*label));
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    // A colour set for the active state alone would look right until the window lost focus or the
    // label was disabled, so all nine pairs of role and group are compared.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      const QColor want = c.colour ? QColor(*c.colour) : system.color(group, role);
      EXPECT_EQ(shown.color(group, role), want) << "role " << role << ", group " << group;
    }
  }
}

// Number: 0xFF8000 holds blue FF, green 80 and red 00, which Qt writes as 0x0080FF. The cases
// ending in a system text colour expect no fixed value but the application's palette, even after a
// colour was set.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextColours,
    ::testing::Values(
        TextColourCase{"Named", {PropValue::Ident("clRed")}, 0xFF0000},
        // A TColor number is 0x00BBGGRR.
        TextColourCase{"Number", {0xFF8000}, 0x0080FF},
        TextColourCase{"WindowText", {PropValue::Ident("clWindowText")}, std::nullopt},
        TextColourCase{"WindowTextAfterNamed", {PropValue::Ident("clRed"), PropValue::Ident("clWindowText")},
                       std::nullopt},
        TextColourCase{"BtnTextAfterNumber", {0x0000FF, PropValue::Ident("clBtnText")}, std::nullopt},
        TextColourCase{"NamedAfterWindowText", {PropValue::Ident("clWindowText"), PropValue::Ident("clNavy")},
                       0x000080}),
    [](const ::testing::TestParamInfo<TextColourCase>& info) { return std::string(info.param.name); });

// A caption, with its access key mark, and the width in pixels it must fit.
struct FitCase {
  const char* text;
  int width;
};

class FittedFonts : public Controls, public ::testing::WithParamInterface<FitCase> {};

// Accepts three outcomes. A caption that fits keeps its font; one shrunk to more than 8 pixels
// fits, and would not at one pixel more; one at 8 may still be too wide.
TEST_P(FittedFonts, CaptionFitsOrKeepsTwoThirdsOfItsSize) {
  const FitCase& c = GetParam();
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(12);
  font.setBold(true);
  const QFont fitted = vcl::qt::FittedFont(font, QString::fromLatin1(c.text), c.width);
  // The mark is not drawn, so it must not be measured either.
  const int advance = QFontMetrics(fitted).horizontalAdvance(vcl::qt::StripAccessKey(QString::fromLatin1(c.text)));
  if (QFontMetrics(font).horizontalAdvance(vcl::qt::StripAccessKey(QString::fromLatin1(c.text))) <= c.width) {
    EXPECT_EQ(fitted, font);  // what fits is left alone
  } else if (fitted.pixelSize() > 8) {
    EXPECT_LE(advance, c.width);
    QFont larger = fitted;
    larger.setPixelSize(fitted.pixelSize() + 1);
    EXPECT_GT(QFontMetrics(larger).horizontalAdvance(vcl::qt::StripAccessKey(QString::fromLatin1(c.text))), c.width);
  } else {
    EXPECT_EQ(fitted.pixelSize(), 8);  // two thirds of 12, and no smaller
  }
  EXPECT_TRUE(fitted.bold());
}

// "Animate Icon" in 10 pixels cannot fit at any allowed size and ends at the lower limit. "&&" is
// a real ampersand, so one character has to be measured there.
INSTANTIATE_TEST_SUITE_P(Cases, FittedFonts,
                         ::testing::Values(FitCase{"Save &BMP", 200}, FitCase{"Save &BMP", 60},
                                           FitCase{"Animate Icon", 75}, FitCase{"Animate Icon", 10},
                                           FitCase{"&&", 5}));

// The columns in which a widget's picture has text (dark) pixels.
std::pair<int, int> TextColumns(const QImage& image) {
  // The first hit is kept while the last is overwritten as x grows. A picture without dark pixels
  // gives -1 for both. The limit of 60 is stricter than in FirstTextColumn, so that lines of a
  // button's border are less likely to count.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 60) {
        if (first < 0) first = x;
        last = x;
      }
  return {first, last};
}

TEST_F(Controls, FixedCaptionsOfTheWindowAreNotCutOff) {
  // The captions of the editor's window, in their fonts and boxes.
  struct Box {
    const char* caption;
    // The Font.Height setting, not the height of the control, which is 17 for the check box and 25
    // for a button.
    int height;
    bool bold;
    int width;
    bool checkBox;
  };
  const Box boxes[] = {
      {"&Load", -11, true, 49, false},    {"&Save", -11, true, 49, false},  {"Save &As", -11, true, 57, false},
      {"Save &BMP", -11, true, 73, false}, {"&Exit", -13, true, 57, false}, {"Animate Icon", -13, false, 97, true},
  };
  auto form = MakeForm(523, 200);
  for (const Box& b : boxes) {
    TWinControl* control = nullptr;
    if (b.checkBox)
      control = new TCheckBox(form.get());
    else
      control = new TButton(form.get());
    control->SetParent(form.get());
    control->SetBounds(0, 0, b.width, b.checkBox ? 17 : 25);
    control->SetCaption(b.caption);
    // The font arrives after the caption and the bounds, so a caption fitted only when it was set
    // would have been measured in the wrong font.
    control->SetProperty("Font.Height", b.height);
    control->SetProperty("Font.Name", "MS Sans Serif");
    control->SetProperty("Font.Style", b.bold ? PropValue::Set({"fsBold"}) : PropValue::Set({}));
    QWidget* widget = qt_driver::WidgetOf(*control);

    // The room the style gives the caption; text cut off would touch its edge.
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = QString::fromLatin1(b.caption);
    const QRect room = b.checkBox ? widget->rect()
                                  : widget->style()->subElementRect(QStyle::SE_PushButtonContents, &option, widget);
    const auto [first, last] = TextColumns(widget->grab().toImage());
    // Stops when nothing was drawn, since a last column of -1 would pass the check of the right
    // edge.
    ASSERT_GE(first, 0) << b.caption;
    EXPECT_GT(first, room.left()) << b.caption;
    EXPECT_LT(last, room.right() - 1) << b.caption;
  }
}

}  // namespace
