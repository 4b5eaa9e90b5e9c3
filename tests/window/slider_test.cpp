// The frame slider and the animation: which frame is on view, the state of
// the controls, and how often the loaded file is read.
#include "native.h"
#include "window_fixture.h"

namespace {

using namespace window_testing;

// Tells frames apart by colour: frame n is filled with the value n + 10, so a test can compare
// what is drawn with where the slider stands instead of trusting the slider. The open counter
// shows whether a step went to the file at all.
class SliderTest : public WindowTest {
 protected:
  // Loads a file of `frames` flat-coloured frames and starts counting its opens.
  std::string LoadFrames(const std::string& name, std::uint32_t frames, std::uint32_t iconSize) {
    // The two numbers may disagree: `frames` decides what the file holds, `iconSize` what its
    // header claims, and the slider's range follows the claim.
    const std::string path = MakeFile(name, frames, iconSize);
    Load(path);
    // Watching begins after the load, so the load's own open is not counted.
    opens.Watch(path);
    return path;
  }
  // The frame on view, told by its flat colour.
  int FrameOnView() const {
    const Bytes px = ViewPixels();
    // A mixture of colours gives -1, which no expected frame equals, so a half-drawn view fails
    // the comparison.
    for (std::uint8_t p : px)
      if (p != px[0]) return -1;
    return px[0] - 10;
  }
  // Calls the handler directly, so no test has to wait for the 900 ms period.
  void Tick() { form->Timer1Timer(form->Timer1); }

  bool Animating() const {
    return form->CheckBox1->Checked() && form->Timer1->Enabled() && !form->TrackBar1->Enabled() &&
           !form->Button_Save_BMP->Enabled();
  }
  // Not the opposite of Animating(): with a hidden slider both are false. The check box is left
  // out because it can stay ticked with no animation running, as after a refused timer.
  bool SliderIdle() const {
    return form->TrackBar1->Visible() && !form->Timer1->Enabled() && form->TrackBar1->Enabled() &&
           form->Button_Save_BMP->Enabled();
  }

  // Take() gives the opens since the previous call and starts again from zero; tests also call it
  // just to discard what their preparation caused.
  OpenCounter opens;
};

TEST_F(SliderTest, IsSetUpFromTheIconSize) {
  // The frame count is the size divided by 1024, rounded down, and the slider appears from two
  // frames on: 2047 gives one frame and stays hidden, 3071 gives two and a maximum of 1, 5120
  // gives five and a maximum of 4. Each file really holds five frames, so only the claimed size
  // makes the difference.
  const struct {
    std::uint32_t size;
    bool visible;
    int max;
  } cases[] = {
      {0, false, 1}, {1024, false, 1}, {2047, false, 1}, {2048, true, 1}, {3071, true, 1}, {5120, true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // Each row needs a new form, because a hidden slider keeps its values: after a row with a
    // visible slider, the starting position of 1 would be gone.
    delete form;
    form = new TForm_GXE(vcl::Application);
    LoadFrames("f" + std::to_string(c.size) + ".gxe", 5, c.size);
    EXPECT_EQ(form->TrackBar1->Visible(), c.visible);
    EXPECT_EQ(form->TrackBar1->Max(), c.max);
    EXPECT_EQ(form->TrackBar1->Position(), c.visible ? 0 : 1) << "a hidden slider keeps its position";
    EXPECT_EQ(FrameOnView(), 0);
  }
}

TEST_F(SliderTest, ATopBitIconSizeOnAShortFileOffersThatManyFramesAndReadsNothingFarOut) {
  const std::string path = LoadFrames("huge.gxe", 2, 0x80000000u);
  EXPECT_TRUE(form->TrackBar1->Visible());
  // 0x80000000 / 1024 = 2097152 frames, less one for the highest position. Read as a signed number
  // the size would be negative and the slider would stay hidden.
  EXPECT_EQ(form->TrackBar1->Max(), 2097151);
  form->TrackBar1->SetPosition(1);
  EXPECT_EQ(FrameOnView(), 1);
  form->TrackBar1->SetPosition(2000000);  // far past the file's end
  EXPECT_EQ(form->TrackBar1->Position(), 2000000);
  EXPECT_EQ(FrameOnView(), 1) << "a frame that is not in the file leaves the view as it was";
  form->TrackBar1->SetPosition(2097151);
  EXPECT_EQ(FrameOnView(), 1);
  // Each of the three moves opens the file, including the two whose frame lies past its end.
  EXPECT_EQ(opens.Take(), 3);
  EXPECT_EQ(ReadAll(path).size(), 132u + 2048u);
}

// What setting up the slider for a new file reads, depending on where the
// slider of the previous file stood.
TEST_F(SliderTest, LoadingReadsOnlyTheFramesThatTheSliderChangesCause) {
  // The first row also fixes the order of the steps. Lowering the maximum to 1 pushes the slider
  // from 5 to 1 and reads a frame, then position 0 reads another: 3 opens with the load's own.
  // Setting the position first would give only 2.
  const struct {
    const char* name;
    std::uint32_t previousFrames;
    int previousPosition;
    std::uint32_t newFrames;
    int expectedOpens;  // the load's own open included
  } cases[] = {
      {"TwoFramesAfterFrame5", 8, 5, 2, 3},   // Max 1 reads frame 1, Position 0 reads frame 0
      {"FiveFramesAfterFrame2", 4, 2, 5, 2},  // Max 4 reads nothing, Position 0 reads frame 0
      {"ThreeFramesAfterFrame0", 3, 0, 3, 1}, // nothing moves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadFrames(std::string("prev") + c.name, c.previousFrames, c.previousFrames * 1024);
    form->TrackBar1->SetPosition(c.previousPosition);
    const std::string next = MakeFile(std::string("next") + c.name, c.newFrames, c.newFrames * 1024);
    // Here the watch starts before the load, so that its own open is counted.
    opens.Watch(next);
    Load(next);
    EXPECT_EQ(opens.Take(), c.expectedOpens);
    EXPECT_EQ(form->TrackBar1->Max(), static_cast<int>(c.newFrames) - 1);
    EXPECT_EQ(form->TrackBar1->Position(), 0);
    EXPECT_EQ(FrameOnView(), 0);
  }
}

TEST_F(SliderTest, EveryKeyStepReadsAndDrawsTheFrame) {
  LoadFrames("keys.gxe", 6, 6 * 1024);
  native::ShowActive(*form);
  form->TrackBar1->SetPosition(2);
  opens.Take();
  // From frame 2 of 0..5, every step has room in both directions.
  const struct {
    native::Key key;
    int step;
  } cases[] = {{native::Key::Right, 1}, {native::Key::Left, 1}, {native::Key::PageDown, 2}, {native::Key::PageUp, 2},
               {native::Key::Right, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    const int before = form->TrackBar1->Position();
    const int changes = native::PressKey(*form->TrackBar1, c.key);
    // Only the length of the step is checked, not its direction: from 2, PageDown may lead to 0 or
    // 4, and PageUp then leads back to 2.
    EXPECT_EQ(std::abs(form->TrackBar1->Position() - before), c.step);
    EXPECT_EQ(FrameOnView(), form->TrackBar1->Position());
    // Each change the slider reports reads the frame once.
    EXPECT_GE(changes, 1);
    // The number of changes for one key differs between widget sets, so the opens are compared
    // with the reported count, not with 1.
    EXPECT_EQ(opens.Take(), changes);
  }
}

TEST_F(SliderTest, AnimationStepsThroughEveryFrameAndWrapsToFrame0) {
  LoadFrames("anim.gxe", 4, 4 * 1024);
  form->TrackBar1->SetPosition(2);
  form->CheckBox1->SetChecked(true);
  EXPECT_TRUE(Animating());
  EXPECT_EQ(FrameOnView(), 2) << "the first step comes one period later";
  opens.Take();
  for (int expected : {3, 0, 1, 2, 3}) {
    Tick();
    EXPECT_EQ(form->TrackBar1->Position(), expected);
    EXPECT_EQ(FrameOnView(), expected);
  }
  // Five ticks, five opens: wrapping from frame 3 to frame 0 costs one read like any other step.
  EXPECT_EQ(opens.Take(), 5);
  form->CheckBox1->SetChecked(false);
  EXPECT_TRUE(SliderIdle());
  EXPECT_EQ(FrameOnView(), 3) << "clearing the box leaves the frame on view";
}

TEST_F(SliderTest, ClearingTheBoxThenSaveBmpWritesTheFrameOnView) {
  LoadFrames("anim.gxe", 3, 3 * 1024);
  form->CheckBox1->SetChecked(true);
  Tick();
  form->CheckBox1->SetChecked(false);
  dialogAnswers.push_back(dir.file("f.bmp"));
  form->Button_Save_BMP->Click();
  const Bytes bmp = ReadAll(dir.file("f.bmp"));
  ASSERT_EQ(bmp.size(), 2102u);
  // One tick from frame 0 leads to frame 1, whose colour is 11; the pixels start at 1078, after
  // headers and palette.
  EXPECT_TRUE(std::all_of(bmp.begin() + 1078, bmp.end(), [](std::uint8_t p) { return p == 11; }));
}

TEST_F(SliderTest, TickingTheBoxWithTheSliderHiddenStartsNothing) {
  LoadFrames("one.gxe", 1, 1024);
  form->CheckBox1->SetChecked(true);
  EXPECT_TRUE(form->CheckBox1->Checked());
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_TRUE(form->Button_Save_BMP->Enabled());
  // An empty answer stands for a cancelled dialog, so the box is cleared although no file gets
  // loaded.
  dialogAnswers.push_back(std::nullopt);
  form->Button_Load->Click();
  EXPECT_FALSE(form->CheckBox1->Checked()) << "Load clears the box before its dialog";
}

TEST_F(SliderTest, SaveAsDuringAnAnimationStopsItAndReturnsToFrame0EvenWhenCancelled) {
  LoadFrames("anim.gxe", 4, 4 * 1024);
  form->CheckBox1->SetChecked(true);
  Tick();
  Tick();
  opens.Take();
  dialogAnswers.push_back(std::nullopt);
  form->Button_Save_As->Click();
  EXPECT_FALSE(form->CheckBox1->Checked());
  EXPECT_TRUE(SliderIdle());
  EXPECT_EQ(form->TrackBar1->Position(), 0);
  EXPECT_EQ(FrameOnView(), 0);
  // The single open is the return from frame 2 to frame 0; it happens even though the dialog is
  // cancelled.
  EXPECT_EQ(opens.Take(), 1);
}

TEST_F(SliderTest, SaveAsWritesFrame0WhicheverFrameWasOnView) {
  const std::string path = LoadFrames("src.gxe", 4, 4 * 1024);
  form->TrackBar1->SetPosition(3);
  dialogAnswers.push_back(dir.file("copy.gxe"));
  form->Button_Save_As->Click();
  EXPECT_EQ(ReadAll(dir.file("copy.gxe")), ReadAll(path));
  EXPECT_EQ(FrameOnView(), 0);
}

TEST_F(SliderTest, SaveAsOnFrame0ReadsNoFrame) {
  LoadFrames("src.gxe", 3, 3 * 1024);
  dialogAnswers.push_back(std::nullopt);
  form->Button_Save_As->Click();
  // The slider already stands at 0, so setting it there changes nothing and no frame is read.
  EXPECT_EQ(opens.Take(), 0);
}

TEST_F(SliderTest, AOneFrameFirstLoadThenSaveAsReadsFrame0Once) {
  LoadFrames("one.gxe", 1, 1024);
  EXPECT_EQ(form->TrackBar1->Position(), 1);
  dialogAnswers.push_back(std::nullopt);
  form->Button_Save_As->Click();
  EXPECT_EQ(form->TrackBar1->Position(), 0);
  // The hidden slider still stood at 1, so Save As moves it to 0, and that change reads the frame
  // although it was already on view.
  EXPECT_EQ(opens.Take(), 1);
  EXPECT_EQ(FrameOnView(), 0);
}

TEST_F(SliderTest, SaveDuringAnAnimationStopsItOnTheFrameOnView) {
  LoadFrames("anim.gxe", 4, 4 * 1024);
  form->CheckBox1->SetChecked(true);
  Tick();
  dialogAnswers.push_back(std::nullopt);
  form->Button_Save->Click();
  EXPECT_TRUE(SliderIdle());
  EXPECT_FALSE(form->CheckBox1->Checked());
  // Unlike Save As, Save leaves the slider where the animation stopped.
  EXPECT_EQ(form->TrackBar1->Position(), 1);
  EXPECT_EQ(FrameOnView(), 1);
}

TEST_F(SliderTest, ARefusedTimerIsShownAndLeavesTheSliderUsable) {
  LoadFrames("anim.gxe", 3, 3 * 1024);
  vcl_testing::TestClock::Refuse(true);
  boxAnswers.push_back(vcl::IDOK);
  form->CheckBox1->SetChecked(true);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Not enough timers available.");
  EXPECT_EQ(boxes[0].caption, "Varnick");
  EXPECT_TRUE(form->CheckBox1->Checked());
  EXPECT_TRUE(SliderIdle());
  form->CheckBox1->SetChecked(false);
  EXPECT_TRUE(SliderIdle());
}

TEST_F(SliderTest, AfterAFailedLoadTheSliderStillMovesButReadsNoFile) {
  LoadFrames("anim.gxe", 4, 4 * 1024);
  form->TrackBar1->SetPosition(2);
  Bytes bad = PatternedGxe(1);
  // Spoiling the first byte makes the load fail, while the slider keeps the range 0 to 3 of the
  // earlier file.
  bad[0] = 0;
  WriteAll(dir.file("bad.gxe"), bad);
  Load(dir.file("bad.gxe"));
  EXPECT_TRUE(form->TrackBar1->Visible());
  form->TrackBar1->SetPosition(3);
  EXPECT_EQ(FrameOnView(), 2) << "no file to read: the view stays";
  form->CheckBox1->SetChecked(true);
  EXPECT_TRUE(Animating());
  Tick();
  EXPECT_EQ(form->TrackBar1->Position(), 0);
  dialogAnswers.push_back(std::nullopt);
  form->Button_Save->Click();  // Save ends the animation
  EXPECT_TRUE(SliderIdle());
  form->Button_Save_As->Click();  // nothing loaded: no dialog
  // The two loads and Save opened one dialog each; Save As added none.
  EXPECT_EQ(dialogs.size(), 3u);
}

TEST_F(SliderTest, WhileAnimatingTheSliderAndSaveBmpTakeNoInput) {
  LoadFrames("anim.gxe", 4, 4 * 1024);
  native::ShowActive(*form);
  form->CheckBox1->SetChecked(true);
  opens.Take();
  // Input is tried by key, by mouse, by the access key of "Save &BMP" and by the component's own
  // Click(), since each reaches the disabled controls by a different way.
  native::PressKey(*form->TrackBar1, native::Key::Right);
  native::ClickBesideThumb(*form->TrackBar1);
  native::ClickButton(*form->Button_Save_BMP);
  native::PressAccessKey(*form, 'b');
  form->Button_Save_BMP->Click();
  EXPECT_EQ(form->TrackBar1->Position(), 0);
  EXPECT_EQ(opens.Take(), 0);
  // The one dialog is that of the load at the start.
  EXPECT_EQ(dialogs.size(), 1u) << "no save dialog opened";
}

}  // namespace
