// The Qt peers on their own, with recording sinks in place of components:
// each mirrors what it is handed into its widget, and reports what the user
// does to the widget, and nothing else. The rules are not here; they are
// the components' and are tested on the fake widget set.
#include <QCheckBox>

#include <algorithm>
#include <utility>
#include <vector>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "vcl/peers/WidgetSet.h"
#include "vcl/qt/QtControl.h"
#include "vcl_test_support.h"

namespace {

using namespace vcl::peers;
using vcl::qt::QtControl;

// Every call a peer makes on its control, in order, as text.
struct Recorder : ButtonSink, CheckBoxSink, EditSink, TrackBarSink, LabelSink, FormSink {
  std::vector<std::string> calls;
  bool enterTaken = true;
  std::string keep;  // what UserEdited keeps; empty: what was typed
  std::size_t keepCaret = 0;  // where the caret goes with what is kept
  void UserClicked() override { calls.push_back("clicked"); }
  void AccessKeyPressed() override { calls.push_back("access key"); }
  bool EnterPressed(bool modified, bool autoRepeat) override {
    calls.push_back(std::string("enter") + (modified ? " modified" : "") + (autoRepeat ? " repeat" : ""));
    return enterTaken;
  }
  void UserToggled(bool checked) override { calls.push_back(checked ? "checked" : "unchecked"); }
  EditAnswer UserEdited(const std::string& text, std::size_t caret) override {
    calls.push_back("edited " + text);
    edits.emplace_back(text, caret);
    return keep.empty() ? EditAnswer{text, caret} : EditAnswer{keep, keepCaret};
  }
  std::vector<std::pair<std::string, std::size_t>> edits;  // each text edited, with its caret
  void UserScrolled(ScrollAction action, int position) override {
    static const char* const kNames[] = {"line", "page", "end", "drag", "drag end", "wheel"};
    calls.push_back(std::string(kNames[static_cast<int>(action)]) + " " + std::to_string(position));
  }
  // A Qt slider takes its own steps: a call here would be recorded as one.
  void UserStepped(ScrollAction, int direction) override { calls.push_back("stepped " + std::to_string(direction)); }
  void AboutToShow() override {}
  void Closed() override {}
  void FileDropped(const std::string&) override {}
};

// Opens an active window before each test and leaves it to the test to create a peer and place it
// there.
class QtPeers : public vcl_rules::RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    window = WidgetSet::Current().CreateForm(recorder);
    window->SetClientSize({300, 200});
    window->SetVisible(true);
    window->Activate(false);
    // Keys and focus need an active window. If it does not become active, the fatal failure here
    // keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Widget(*window)));
  }
  // Places `peer` on the window at 10,10 and gives it the focus.
  QWidget* Place(ControlPeer& peer) {
    peer.SetParent(window.get());
    peer.SetBounds({10, 10, 120, 30});
    peer.SetVisible(true);
    peer.SetFocusPolicy(FocusPolicy::TabAndClick);
    // The focus comes last, when the peer has a parent, is visible and accepts it; a hidden widget
    // would not get the keyboard.
    peer.SetFocus(false);
    return Widget(peer);
  }
  // Casts across from the peer's interface to its Qt side. Being a cast to a reference, it throws
  // std::bad_cast for a peer that is no QtControl and does not yield null.
  static QWidget* Widget(ControlPeer& peer) { return dynamic_cast<QtControl&>(peer).Widget(); }

  // Declared before the window, so it is destroyed after it: the window was given this sink and
  // must not outlive it.
  Recorder recorder;
  std::unique_ptr<FormPeer> window;
};

// --- Button

struct ButtonCase {
  const char* name;
  std::function<void(QWidget*)> act;
  // The exact list expected; an empty one means that the action must not be reported at all.
  std::vector<std::string> calls;
};

class ButtonPeerActions : public QtPeers, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonPeerActions, AreReportedAsTheyHappen) {
  auto peer = WidgetSet::Current().CreateButton(recorder);
  QWidget* widget = Place(*peer);
  // The ampersand makes L the access key, so the caption has to be set before the AccessKey case
  // presses Alt+L.
  peer->SetCaption("&Load");
  EXPECT_EQ(static_cast<QPushButton*>(widget)->text(), "&Load");
  GetParam().act(widget);
  EXPECT_EQ(recorder.calls, GetParam().calls);
}

// Return and Enter arrive as "enter", apart from "clicked", so the sink can treat them
// differently. The keypad's own modifier does not count as modified, while Shift does. The access
// key is sent to the window, not to the button.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonPeerActions,
    ::testing::Values(
        ButtonCase{"Mouse", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, {"clicked"}},
        ButtonCase{"Space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, {"clicked"}},
        ButtonCase{"Return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, {"enter"}},
        ButtonCase{"KeypadEnter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier); },
                   {"enter"}},
        ButtonCase{"ShiftReturn", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier); },
                   {"enter modified"}},
        ButtonCase{"AccessKey", [](QWidget* w) { QTest::keyClick(w->window(), Qt::Key_L, Qt::AltModifier); },
                   {"access key"}},
        ButtonCase{"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, {}}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// --- Check box

TEST_F(QtPeers, CheckBoxMirrorsItsStateAndReportsTheUsersToggles) {
  auto peer = WidgetSet::Current().CreateCheckBox(recorder);
  auto* box = static_cast<QCheckBox*>(Place(*peer));
  peer->SetCaption("Animate Icon");
  peer->SetChecked(true);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(box->text(), "Animate Icon");
  // State and caption set by the program are shown but not reported; only the user's toggles are.
  EXPECT_TRUE(recorder.calls.empty());
  // Clicks 8 pixels from the left edge, on the box itself. The middle of a widget 120 wide could
  // lie beyond the caption, where a QCheckBox does not react. The box starts checked, so the mouse
  // unchecks it and Space checks it again.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"unchecked", "checked"}));
}

// --- Edit box

TEST_F(QtPeers, EditMirrorsItsTextAndShowsWhatTheControlKeeps) {
  auto peer = WidgetSet::Current().CreateEdit(recorder);
  auto* line = static_cast<QLineEdit*>(Place(*peer));
  peer->SetText("caf\xC3\xA9");
  EXPECT_EQ(line->text(), QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_TRUE(recorder.calls.empty());
  line->end(false);
  QTest::keyClicks(line, "s");
  ASSERT_FALSE(recorder.calls.empty());
  EXPECT_EQ(recorder.calls.back(), "edited caf\xC3\xA9s");
  // What the control keeps is what the box shows, the cursor where the
  // control puts it.
  recorder.keep = "kept";
  recorder.keepCaret = 1;
  line->setCursorPosition(2);
  QTest::keyClicks(line, "x");
  // (the box then checks the kept text once more)
  EXPECT_NE(std::find(recorder.calls.begin(), recorder.calls.end(), "edited caxf\xC3\xA9s"), recorder.calls.end());
  EXPECT_EQ(line->text(), "kept");
  EXPECT_EQ(line->cursorPosition(), 1);
  // Carets cross the seam in characters: one beyond the basic plane is one,
  // where the box counts two UTF-16 units.
  const std::pair<std::string, std::size_t> typedX{"caxf\xC3\xA9s", 3};
  EXPECT_NE(std::find(recorder.edits.begin(), recorder.edits.end(), typedX), recorder.edits.end());
  recorder.keep = "\xF0\x9F\x98\x80" "ab";
  recorder.keepCaret = 1;
  QTest::keyClicks(line, "y");
  EXPECT_EQ(line->text(), QString::fromUtf8("\xF0\x9F\x98\x80" "ab"));
  EXPECT_EQ(line->cursorPosition(), 2);
  recorder.keep.clear();
  line->end(false);
  QTest::keyClicks(line, "z");
  EXPECT_EQ(recorder.edits.back(), (std::pair<std::string, std::size_t>{"\xF0\x9F\x98\x80" "abz", 4}));
  // The limit is the control's, in whole characters; QLineEdit would count
  // halves of characters, so it is given none.
  EXPECT_EQ(line->maxLength(), 32767);
}

// --- Slider

struct SliderCase {
  const char* name;
  std::function<void(QSlider*)> act;
  std::vector<std::string> calls;  // from position 5 of 0..10, line 1, page 2
};

class TrackBarPeerActions : public QtPeers, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(TrackBarPeerActions, AreReportedWithThePositionShown) {
  auto peer = WidgetSet::Current().CreateTrackBar(recorder);
  auto* slider = static_cast<QSlider*>(Place(*peer));
  peer->SetBounds({10, 10, 161, 33});
  // In order: smallest, largest, position, line step, page step.
  peer->SetRange({0, 10, 5, 1, 2});
  peer->SetTicks({false, TickMarks::BottomRight, 1});
  EXPECT_EQ(slider->value(), 5);
  EXPECT_EQ(slider->pageStep(), 2);
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
  // Setting range and position must not be reported, or the list compared below would start with
  // extra entries.
  EXPECT_TRUE(recorder.calls.empty());
  GetParam().act(slider);
  EXPECT_EQ(recorder.calls, GetParam().calls);
}

// From position 5, Right adds the line step and gives 6, Page Up adds the page step and gives 7,
// and Home and End go to the limits 0 and 10. What is reported is the new position, not the
// distance moved.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackBarPeerActions,
    ::testing::Values(SliderCase{"Right", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Right); }, {"line 6"}},
                      SliderCase{"PageUp", [](QSlider* s) { QTest::keyClick(s, Qt::Key_PageUp); }, {"page 7"}},
                      SliderCase{"Home", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Home); }, {"end 0"}},
                      SliderCase{"End", [](QSlider* s) { QTest::keyClick(s, Qt::Key_End); }, {"end 10"}}),
    [](const ::testing::TestParamInfo<SliderCase>& info) { return std::string(info.param.name); });

// --- Label

TEST_F(QtPeers, LabelShowsItsCaptionMeasuresTextAndReportsItsAccessKey) {
  auto edit = WidgetSet::Current().CreateEdit(recorder);
  QWidget* line = Place(*edit);
  auto peer = WidgetSet::Current().CreateLabel(recorder);
  auto* label = static_cast<QLabel*>(Widget(*peer));
  // Set up by hand and not with Place, which would take the focus away from the edit box.
  peer->SetParent(window.get());
  peer->SetVisible(true);
  peer->SetCaption("&Title:", true);
  peer->SetFocusControl(edit.get());
  EXPECT_EQ(label->text(), "&Title:");
  EXPECT_EQ(label->buddy(), line);
  const QFontMetrics metrics(label->font());
  // Measured in the label's own font and without the ampersand, which marks the access key and is
  // not part of the shown text.
  EXPECT_EQ(peer->TextExtent("Title:"), (Size{metrics.horizontalAdvance("Title:"), metrics.height()}));
  // Pressed in the edit box, yet the label reports it, and no "edited" entry appears: the key does
  // not reach the text.
  QTest::keyClick(line, Qt::Key_T, Qt::AltModifier);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"access key"});
  // Null removes the link, so the label no longer points to the edit box.
  peer->SetFocusControl(nullptr);
  EXPECT_EQ(label->buddy(), nullptr);
}

}  // namespace
