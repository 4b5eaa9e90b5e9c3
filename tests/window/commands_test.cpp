// Load, Save, Save As, Save BMP, About and Exit, with their dialogs, questions
// and status texts, and the bytes they leave in files.
#ifndef _WIN32
#include <unistd.h>
#endif

#include "icon/bitmap_file.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "native.h"
#include "window_fixture.h"

namespace {

using namespace window_testing;

const std::string kGxeFilter = "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*";
const std::string kBitmapFilter = "Bitmap File (*.bmp)|*.bmp|All Files (*.*)|*.*";

// The bitmap expected of Save BMP for one frame of a file held in memory. Frames lie one after
// another from byte 132, 1024 bytes each, so frame 1 is read from bytes 1156 to 2179. The index is
// not checked: the caller must name a frame that the bytes hold.
Bytes BitmapOf(const Bytes& gxeFile, std::size_t frame) {
  const auto bmp = icon::BitmapFileForFrame(icon::FrameView(gxeFile.data() + 132 + 1024 * frame, 1024));
  return Bytes(bmp.begin(), bmp.end());
}

// ---- Load -------------------------------------------------------------------

TEST_F(WindowTest, LoadShowsTheTextsTheIconAndThePath) {
  // The title ends in two bytes above 7F, so a load that altered or dropped such bytes would fail
  // the comparison below.
  Bytes b = PatternedGxe(1, 40, 3, "ABCDEFGH", "A title \xE9\x80", "Co");
  b[132 + icon::FrameByteIndex(0, 0)] = 224;  // top-left red
  WriteAll(dir.file("g.gxe"), b);
  Load(dir.file("g.gxe"));
  EXPECT_EQ(Status(), "Current File (Load): " + dir.file("g.gxe"));
  EXPECT_EQ(form->Edit_Game_ID->Text(), "ABCDEFGH");
  EXPECT_EQ(form->Edit_Game_Name->Text(), "A title \xE9\x80");
  EXPECT_EQ(form->Edit_Game_Company_Name->Text(), "Co");
  EXPECT_EQ(ViewPixels(), FramePixels(b, 0));
  // The dialog must be there before its record is read, hence ASSERT and not EXPECT.
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(dialogs[0].save);
}

// Texts are bytes of the system's code page: a Russian system's bytes show as
// Cyrillic, and Cyrillic typed into a box is stored as that system's bytes.
TEST_F(WindowTest, TextsAreShownAndStoredInTheSystemsCodePage) {
  // The page of a Russian system, for this test only.
  struct RussianCodePage {
    // Member initializers run before the constructor's body, so this keeps the page in use before
    // 1251 is set. The destructor puts it back however the test body ends, so later tests do not
    // inherit the Russian page.
    int before = platform::CurrentCodePage();
    RussianCodePage() { platform::UseCodePage(1251); }
    ~RussianCodePage() { platform::UseCodePage(before); }
  } russian;
  // In code page 1251 the bytes C0 C1 C2 are the first three capital letters of the Cyrillic
  // alphabet. The control must show them as UTF-8, two bytes a letter: D0 90, D0 91, D0 92.
  Bytes b = PatternedGxe(1, 40, 3, "\xC0\xC1\xC2", "\xCF\xF0\xE8\xE2\xE5\xF2", "Co");
  WriteAll(dir.file("ru.gxe"), b);
  Load(dir.file("ru.gxe"));
  EXPECT_EQ(native::ShownText(*form->Edit_Game_ID), "\xD0\x90\xD0\x91\xD0\x92");  // АБВ
  EXPECT_EQ(native::ShownText(*form->Edit_Game_Name), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  // The typed characters join the "Co" that was loaded. The first becomes the single byte C6; the
  // second has no byte in 1251 and becomes a question mark, which gives "Co", C6, "?".
  native::Type(*form->Edit_Game_Company_Name, "\xD0\x96\xE4\xB8\xAD");  // Ж, and a character 1251 lacks
  EXPECT_EQ(form->Edit_Game_Company_Name->Text(), "Co\xC6?");
  dialogAnswers.push_back(dir.file("ru.gxe"));
  boxAnswers.push_back(vcl::IDYES);
  form->Button_Save->Click();
  // The two boxes nobody typed into must give back the very bytes they were loaded from, so going
  // to the screen and back loses nothing. Outside the three texts the file stays as it was.
  EXPECT_EQ(ReadAll(dir.file("ru.gxe")), WithTexts(b, "\xC0\xC1\xC2", "\xCF\xF0\xE8\xE2\xE5\xF2", "Co\xC6?"));
}

// A file dropped onto the window (as the widget set reports it) loads as
// Load does, with no dialog shown; a refused one is refused as by Load.
TEST_F(WindowTest, AFileDroppedOntoTheWindowLoadsAsLoadDoes) {
  const Bytes b = PatternedGxe(2, 40, 3, "DROPPED", "Its title", "Its company");
  WriteAll(dir.file("dropped.gxe"), b);
  // A thousand bytes are fewer than the 1156 that the 132 bytes before the frames and one frame of
  // 1024 take up.
  WriteAll(dir.file("short.gxe"), Bytes(b.begin(), b.begin() + 1000));
  // Switched on first, so that the check below can see the load switch it off.
  form->CheckBox1->SetChecked(true);
  form->FileDropped(dir.file("dropped.gxe"));
  EXPECT_EQ(Status(), "Current File (Load): " + dir.file("dropped.gxe"));
  EXPECT_EQ(form->Edit_Game_ID->Text(), "DROPPED");
  EXPECT_EQ(form->Edit_Game_Name->Text(), "Its title");
  EXPECT_EQ(ViewPixels(), FramePixels(b, 0));
  EXPECT_FALSE(form->CheckBox1->Checked()) << "the animation stops as for Load";
  EXPECT_TRUE(dialogs.empty());

  // The refused file comes second, so that there are loaded texts for it to leave alone.
  form->FileDropped(dir.file("short.gxe"));
  EXPECT_EQ(Status(), "File Too Short (Load): " + dir.file("short.gxe"));
  EXPECT_EQ(form->Edit_Game_ID->Text(), "DROPPED");
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(WindowTest, LoadCancelledChangesNothing) {
  // An empty optional stands for a dialog that the user cancels.
  dialogAnswers.push_back(std::nullopt);
  const Bytes before = ViewPixels();
  form->Button_Load->Click();
  EXPECT_EQ(Status(), "No GXE File Loaded.");
  EXPECT_EQ(ViewPixels(), before);
  // With nothing loaded, Save As and Save BMP open no dialog.
  form->Button_Save_As->Click();
  form->Button_Save_BMP->Click();
  // The one dialog is that of the cancelled Load.
  EXPECT_EQ(dialogs.size(), 1u);
}

// A load that is refused keeps everything the window showed, and the window
// then has no file: Save As and Save BMP do nothing.
TEST_F(WindowTest, ARefusedLoadKeepsTheWindowAsItWas) {
  const std::string good = MakeFile("good.gxe", 3, 3 * 1024);
  Bytes wrongTag = PatternedGxe(1, 0, 9, "BAD", "Bad", "Bad");
  // The tag is the first four bytes, lowest first: 109 makes them 6D 00 00 00, where a good file
  // has 6C 00 00 00.
  PutLittleEndian32(wrongTag, 0, 109);
  WriteAll(dir.file("wrongtag.gxe"), wrongTag);
  // Cut from the file whose tag is already wrong, so it has both defects. The status expected for
  // it is the one about length, which means the length is judged before the tag.
  WriteAll(dir.file("short.gxe"), Bytes(wrongTag.begin(), wrongTag.begin() + 1000));
  WriteAll(dir.file("held.gxe"), PatternedGxe(1));
  // Held open until the test ends, so that every attempt of the loop to load held.gxe meets a file
  // already in use.
  platform::ScopedFile holder(platform::OpenRead(dir.file("held.gxe")));

  // The last member tells whether the refused file's bytes reach HeaderImage. A file of full
  // length is read into it before its tag is refused; one that is too short or cannot be opened
  // leaves it as it was.
  const struct {
    std::string name;
    std::string status;
    bool imageChanges;
  } cases[] = {
      {"wrongtag.gxe", "Incorrect File Type (Load): ", true},
      {"short.gxe", "File Too Short (Load): ", false},
      {"held.gxe", "Cannot Open File (Load): ", false},
      {"missing.gxe", "Cannot Open File (Load): ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded again for each case, because the refusal before it left the window without a file.
    // The slider then goes to the last frame, so that a fall back to frame 0 would show in the
    // view and in the position.
    Load(good);
    form->TrackBar1->SetPosition(2);
    const Bytes view = ViewPixels();
    // A copy, since the load that follows may write over HeaderImage. It takes 1156 bytes: the 132
    // before the frames and the first frame of 1024.
    const Bytes image(HeaderImage.bytes(), HeaderImage.bytes() + 1156);
    Load(dir.file(c.name));
    EXPECT_EQ(Status(), c.status + dir.file(c.name));
    // The loaded ID is eight characters long, so the name of good.gxe is cut after its dot.
    EXPECT_EQ(form->Edit_Game_ID->Text(), "ID-good.");
    EXPECT_EQ(ViewPixels(), view);
    EXPECT_TRUE(form->TrackBar1->Visible());
    EXPECT_EQ(form->TrackBar1->Max(), 2);
    EXPECT_EQ(form->TrackBar1->Position(), 2);
    const Bytes imageAfter(HeaderImage.bytes(), HeaderImage.bytes() + 1156);
    if (c.imageChanges) {
      EXPECT_EQ(imageAfter, Bytes(wrongTag.begin(), wrongTag.begin() + 1156));
    } else {
      EXPECT_EQ(imageAfter, image);
    }
    // The list of dialogs grows with every pass of the loop, so the count is taken here and
    // compared, not expected to be a fixed number.
    const std::size_t dialogsBefore = dialogs.size();
    form->Button_Save_As->Click();
    form->Button_Save_BMP->Click();
    EXPECT_EQ(dialogs.size(), dialogsBefore) << "no file loaded: no dialog";
    EXPECT_EQ(Status(), c.status + dir.file(c.name));
  }
}

// The order matters: the slider must have been visible once for its hiding to be seen.
TEST_F(WindowTest, LoadingAOneFrameFileAfterAManyFrameFileHidesTheSlider) {
  Load(MakeFile("many.gxe", 4, 4 * 1024));
  EXPECT_TRUE(form->TrackBar1->Visible());
  Load(MakeFile("one.gxe", 1, 1024));
  EXPECT_FALSE(form->TrackBar1->Visible());
}

// ---- Save -------------------------------------------------------------------

struct SaveCase {
  const char* name;
  const char* target;          // file name in the folder; "" cancels the dialog
  std::optional<int> answer;   // the answer to the question, if one is asked
  const char* status;          // "" = unchanged; else followed by the path where it ends in ": "
  // True where the target must end up with the texts of the boxes; false where its bytes must not
  // change at all.
  bool written;
};

class SaveCommand : public WindowTest, public ::testing::WithParamInterface<SaveCase> {};

// Each case runs against the same folder of targets: a good file, one with a wrong tag, an empty
// one and a folder. The answers are queued before the click, because the dialog and the question
// are met while the command runs.
TEST_P(SaveCommand, AsksWritesAndReports) {
  const SaveCase& c = GetParam();
  // Unlike the loaded file in its frames as well as its texts, so a Save that copied more than the
  // texts would show when the bytes are compared.
  const Bytes gxeTarget = PatternedGxe(2, 300, 5, "OLD", "Old title", "Old co");
  WriteAll(dir.file("target.gxe"), gxeTarget);
  Bytes wrongTag = gxeTarget;
  // The first byte stays 6C, so a check of that byte alone would let this file pass. All four
  // bytes have to count.
  wrongTag[3] = 1;  // 6C 00 00 01
  WriteAll(dir.file("wrongtag.gxe"), wrongTag);
  WriteAll(dir.file("empty.gxe"), {});
  std::filesystem::create_directory(dir.file("folder.gxe"));

  Load(MakeFile("loaded.gxe", 1, 1024));
  // Set after the load, which fills these boxes itself.
  form->Edit_Game_ID->SetText("NEWID");
  form->Edit_Game_Name->SetText("New title");
  form->Edit_Game_Company_Name->SetText(std::string(32, 'C'));
  const std::string before = Status();

  const std::string path = dir.file(c.target);
  // Recorded before the click, to be compared with what is there afterwards. It is false for the
  // missing file, for the folder and for the cancelled case.
  const bool existed = std::filesystem::is_regular_file(path);
  const Bytes old = existed ? ReadAll(path) : Bytes{};
  // The first character of an empty target is the terminating zero, which selects the cancelled
  // dialog.
  dialogAnswers.push_back(*c.target ? std::optional<std::string>(path) : std::nullopt);
  if (c.answer) boxAnswers.push_back(*c.answer);
  form->Button_Save->Click();

  // The first dialog belongs to the load, the second to Save.
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_TRUE(dialogs[1].save);
  EXPECT_EQ(dialogs[1].defaultExt, ".gxe");
  EXPECT_EQ(dialogs[1].filter, kGxeFilter);
  EXPECT_EQ(dialogs[1].fileName, "");
  if (c.answer) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save Header To Existing File?");
    EXPECT_EQ(boxes[0].caption, "Warning");
    EXPECT_EQ(boxes[0].flags, unsigned(vcl::MB_YESNO | vcl::MB_ICONWARNING));
  } else {
    EXPECT_TRUE(boxes.empty());
  }
  const std::string status = c.status;
  if (status.empty()) {
    EXPECT_EQ(Status(), before);
  } else {
    // "File Not Found (Save): " has the path added to it, while "Header Not Saved To File! (Save)"
    // stands as it is.
    EXPECT_EQ(Status(), status.ends_with(": ") ? status + path : status);
  }
  EXPECT_EQ(std::filesystem::is_regular_file(path), existed) << "Save never creates a file";
  if (existed) {
    // The expected bytes are made from the target's own old content, never from the loaded file:
    // Save replaces the three texts and keeps the rest of the target.
    EXPECT_EQ(ReadAll(path), c.written ? WithTexts(old, "NEWID", "New title", std::string(32, 'C')) : old);
  }
}

// The last two rows are asked the question and answered Yes before the tag is refused, so the
// question comes ahead of the check. The folder is reported as not found, with no question.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCommand,
    ::testing::Values(SaveCase{"Cancelled", "", std::nullopt, "", false},
                      SaveCase{"NoSuchFile", "missing.gxe", std::nullopt, "File Not Found (Save): ", false},
                      SaveCase{"AFolder", "folder.gxe", std::nullopt, "File Not Found (Save): ", false},
                      SaveCase{"AnsweredNo", "target.gxe", vcl::IDNO, "Header Not Saved To File! (Save)", false},
                      SaveCase{"AnsweredYes", "target.gxe", vcl::IDYES, "Current File (Save): ", true},
                      SaveCase{"WrongTag", "wrongtag.gxe", vcl::IDYES, "Incorrect File Type (Save): ", false},
                      SaveCase{"EmptyFile", "empty.gxe", vcl::IDYES, "Incorrect File Type (Save): ", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The target's texts are long, with 8, 64 and 32 characters, so any part of them that the empty
// boxes failed to clear would be left in the file.
TEST_F(WindowTest, SaveWithNothingLoadedWritesTheEmptyBoxes) {
  const Bytes target = PatternedGxe(1, 50, 2, "ABCDEFGH", std::string(64, 'T'), std::string(32, 'C'));
  WriteAll(dir.file("t.gxe"), target);
  dialogAnswers.push_back(dir.file("t.gxe"));
  boxAnswers.push_back(vcl::IDYES);
  form->Button_Save->Click();
  EXPECT_EQ(Status(), "Current File (Save): " + dir.file("t.gxe"));
  EXPECT_EQ(ReadAll(dir.file("t.gxe")), WithTexts(target, "", "", ""));
}

// The command writes to the file that the window still shows frames from. Moving the slider
// afterwards makes the window show another frame, and since Save changes only texts, the bytes
// read before it still give the right pixels.
TEST_F(WindowTest, SaveIntoTheLoadedFileItselfWorksAndTheFramesStillRead) {
  const std::string file = MakeFile("self.gxe", 3, 3 * 1024);
  const Bytes before = ReadAll(file);
  Load(file);
  form->Edit_Game_Name->SetText("Renamed");
  dialogAnswers.push_back(file);
  boxAnswers.push_back(vcl::IDYES);
  form->Button_Save->Click();
  EXPECT_EQ(Status(), "Current File (Save): " + file);
  EXPECT_EQ(ReadAll(file), WithTexts(before, "ID-self.", "Renamed", "Company"));
  form->TrackBar1->SetPosition(2);
  EXPECT_EQ(ViewPixels(), FramePixels(before, 2));
}

// ---- Save As ------------------------------------------------------------------

TEST_F(WindowTest, SaveAsToANewNameAsksNothingAndCopiesWithTheNewHeader) {
  const std::string file = MakeFile("src.gxe", 2, 2 * 1024, 999);
  const Bytes source = ReadAll(file);
  Load(file);
  form->Edit_Game_ID->SetText("COPY");
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break the "d" would become part of the number.
  form->Edit_Game_Company_Name->SetText("\xC9" "diteur");
  dialogAnswers.push_back(dir.file("copy.gxe"));
  form->Button_Save_As->Click();
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].defaultExt, ".gxe");
  EXPECT_EQ(dialogs[1].filter, kGxeFilter);
  EXPECT_EQ(dialogs[1].fileName, "");
  EXPECT_EQ(Status(), "Current File (Save As): " + dir.file("copy.gxe"));
  EXPECT_EQ(ReadAll(dir.file("copy.gxe")), WithTexts(source, "COPY", "Title src.gxe", "\xC9" "diteur"));
  // The edited texts go into the copy alone; the loaded file keeps its own.
  EXPECT_EQ(ReadAll(file), source);
}

TEST_F(WindowTest, SaveAsOntoAnExistingNameAsksFirst) {
  const std::string file = MakeFile("src.gxe", 1, 1024);
  const Bytes source = ReadAll(file);
  const Bytes old = PatternedGxe(3, 0, 7);
  for (int answer : {vcl::IDNO, vcl::IDYES}) {
    // Written again in each pass, so that both answers start from the same old file.
    WriteAll(dir.file("old.gxe"), old);
    Load(file);
    dialogAnswers.push_back(dir.file("old.gxe"));
    boxAnswers.push_back(answer);
    // Cleared so that the first box is the one of this pass and the count is one both times.
    boxes.clear();
    form->Button_Save_As->Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Overwrite Existing File?");
    EXPECT_EQ(boxes[0].caption, "Warning");
    if (answer == vcl::IDNO) {
      EXPECT_EQ(Status(), "Header Not Saved To File! (Save As)");
      EXPECT_EQ(ReadAll(dir.file("old.gxe")), old);
    } else {
      EXPECT_EQ(Status(), "Current File (Save As): " + dir.file("old.gxe"));
      // No box was edited after the load, so the copy equals its source byte for byte.
      EXPECT_EQ(ReadAll(dir.file("old.gxe")), source);
    }
  }
}

TEST_F(WindowTest, SaveAsOntoTheLoadedFileItselfIsRefusedAndLeavesIt) {
  const std::string file = MakeFile("src.gxe", 2, 2048, 10);
  const Bytes source = ReadAll(file);
  // The file by its own name, by a second hard link (where the file system
  // has them: a page's memory file system has none), and (where a plain
  // user may make one) by a symbolic link.
  std::vector<std::string> targets{file};
#ifndef __EMSCRIPTEN__
  // A hard link is a second name of equal standing for the same file, so comparing the two paths
  // as text would not reveal that the target is the source.
  std::filesystem::create_hard_link(file, dir.file("link.gxe"));
  targets.push_back(dir.file("link.gxe"));
#endif
#ifndef _WIN32
  ASSERT_EQ(::symlink(file.c_str(), dir.file("alias.gxe").c_str()), 0);
  targets.push_back(dir.file("alias.gxe"));
#endif
  // The title is changed in each pass, so that a write to the file would show when it is compared
  // with its first content. The refusal holds even with Yes waiting as the answer.
  for (const std::string& target : targets) {
    Load(file);
    form->Edit_Game_Name->SetText("Changed");
    dialogAnswers.push_back(target);
    boxAnswers.push_back(vcl::IDYES);
    form->Button_Save_As->Click();
    EXPECT_EQ(Status(), "Cannot Create File (Save As): " + target);
    EXPECT_EQ(ReadAll(file), source);
  }
}

#ifndef _WIN32
// Only what the user was asked about is replaced: a name that held no file
// when the dialog closed (here a dangling symbolic link, which is no file)
// is only ever made new, so the copy is refused and the link stays.
TEST_F(WindowTest, SaveAsOntoANameThatHeldNoFileNeverReplacesIt) {
  const std::string file = MakeFile("src.gxe", 1, 1024);
  const std::string target = dir.file("dangling.gxe");
  // The link points to a name where nothing exists. A test that follows links finds no file there,
  // although the name itself is taken.
  ASSERT_EQ(::symlink(dir.file("nowhere.gxe").c_str(), target.c_str()), 0);
  Load(file);
  dialogAnswers.push_back(target);
  form->Button_Save_As->Click();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Status(), "Cannot Create File (Save As): " + target);
  // is_symlink looks at the link itself and exists would follow a link. Together they show that
  // the link was not replaced and that nothing was created where it points.
  EXPECT_TRUE(std::filesystem::is_symlink(target));
  EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere.gxe")));
}
#endif

TEST_F(WindowTest, SaveAsWhenTheLoadedFileIsGoneCreatesNothing) {
  const std::string file = MakeFile("src.gxe", 1, 1024);
  Load(file);
  // Removed after the load, so the window still believes it has a file. Save As has to open the
  // source again, and the status names the source, not the chosen target.
  std::filesystem::remove(file);
  dialogAnswers.push_back(dir.file("copy.gxe"));
  form->Button_Save_As->Click();
  EXPECT_EQ(Status(), "Cannot Open File (Save As): " + file);
  EXPECT_FALSE(std::filesystem::exists(dir.file("copy.gxe")));
}

// Save meets the tag 6C 00 00 01 in the target it refuses. That tag must not stay behind in what
// Save As writes next, so the copy has to begin with the loaded file's 6C 00 00 00.
TEST_F(WindowTest, ASaveRefusedForItsTagThenASaveAsKeepsTheLoadedTag) {
  const std::string file = MakeFile("src.gxe", 1, 1024);
  Bytes wrongTag = PatternedGxe(1);
  wrongTag[3] = 1;
  WriteAll(dir.file("wrongtag.gxe"), wrongTag);
  Load(file);
  dialogAnswers.push_back(dir.file("wrongtag.gxe"));
  boxAnswers.push_back(vcl::IDYES);
  form->Button_Save->Click();
  EXPECT_EQ(Status(), "Incorrect File Type (Save): " + dir.file("wrongtag.gxe"));
  dialogAnswers.push_back(dir.file("copy.gxe"));
  form->Button_Save_As->Click();
  const Bytes copy = ReadAll(dir.file("copy.gxe"));
  // The parentheses around the braced list are needed: the preprocessor would otherwise take its
  // commas as separating arguments of the macro.
  EXPECT_EQ(Bytes(copy.begin(), copy.begin() + 4), (Bytes{0x6C, 0, 0, 0}));
}

// ---- Save BMP -----------------------------------------------------------------

TEST_F(WindowTest, SaveBmpWritesTheFrameOnViewAndAsksBeforeOverwriting) {
  Bytes b = PatternedGxe(3, 0, 4);
  // Bytes 128 to 131, the last before the first frame, receive the size of the three frames: 3 *
  // 1024 = 3072, stored as 00 0C 00 00.
  PutLittleEndian32(b, 128, 3 * 1024);
  WriteAll(dir.file("g.gxe"), b);
  Load(dir.file("g.gxe"));
  // Not frame 0, so a command that saved the first frame whatever the slider says would fail.
  form->TrackBar1->SetPosition(1);
  dialogAnswers.push_back(dir.file("icon.bmp"));
  form->Button_Save_BMP->Click();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].defaultExt, ".bmp");
  EXPECT_EQ(dialogs[1].filter, kBitmapFilter);
  EXPECT_EQ(dialogs[1].fileName, "");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Status(), "Current File (Save BMP): " + dir.file("icon.bmp"));
  EXPECT_EQ(ReadAll(dir.file("icon.bmp")), BitmapOf(b, 1));

  // Onto the existing file: No keeps it, Yes replaces it with frame 2.
  form->TrackBar1->SetPosition(2);
  dialogAnswers.push_back(dir.file("icon.bmp"));
  boxAnswers.push_back(vcl::IDNO);
  form->Button_Save_BMP->Click();
  // Boxes are added at the end of the list, so the last one is the question just asked.
  EXPECT_EQ(boxes.back().text, "Overwrite Existing File?");
  EXPECT_EQ(Status(), "Icon Not Saved To File! (Save BMP)");
  EXPECT_EQ(ReadAll(dir.file("icon.bmp")), BitmapOf(b, 1));
  dialogAnswers.push_back(dir.file("icon.bmp"));
  boxAnswers.push_back(vcl::IDYES);
  form->Button_Save_BMP->Click();
  EXPECT_EQ(ReadAll(dir.file("icon.bmp")), BitmapOf(b, 2));
}

// Save BMP and the two other saves need different extensions and filters. All three dialogs are
// cancelled, so the settings have to be right again even when Save BMP wrote nothing. The records
// are in order of opening: Load, Save BMP, Save, Save As.
TEST_F(WindowTest, TheSaveDialogGetsItsExtensionBackAfterSaveBmp) {
  Load(MakeFile("g.gxe", 1, 1024));
  dialogAnswers.push_back(std::nullopt);
  form->Button_Save_BMP->Click();
  dialogAnswers.push_back(std::nullopt);
  form->Button_Save->Click();
  dialogAnswers.push_back(std::nullopt);
  form->Button_Save_As->Click();
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(dialogs[1].defaultExt, ".bmp");
  EXPECT_EQ(dialogs[2].defaultExt, ".gxe");
  EXPECT_EQ(dialogs[2].filter, kGxeFilter);
  EXPECT_EQ(dialogs[3].defaultExt, ".gxe");
  for (const auto& d : dialogs) EXPECT_EQ(d.fileName, "");
}

// ---- About and Exit -------------------------------------------------------------

TEST_F(WindowTest, AboutShowsTheCreditsAndChangesNothing) {
  boxAnswers.push_back(vcl::IDOK);
  form->About1->Click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Information");
  EXPECT_EQ(boxes[0].flags, unsigned(vcl::MB_OK | vcl::MB_ICONINFORMATION));
  // The start, the middle and the end are matched separately; the names between them are not
  // compared.
  const std::string& t = boxes[0].text;
  EXPECT_TRUE(t.starts_with("This tool was made for fun, coded bij ")) << t;
  EXPECT_NE(t.find(".\n\nSpecial greetings to: \n"), std::string::npos) << t;
  EXPECT_NE(t.find(" and to the other people.\n\nUse this tool at your own risk!"), std::string::npos) << t;
  EXPECT_TRUE(t.ends_with("Use this tool at your own risk!"));
  EXPECT_EQ(Status(), "No GXE File Loaded.");
}

TEST_F(WindowTest, ExitEndsTheProcessWithStatusZeroAskingNothing) {
#if GTEST_HAS_DEATH_TEST
  // An edit that was not saved, the situation in which a program might ask before it closes.
  form->Edit_Game_Name->SetText("never saved");
  // The click runs in a child process, so the exit ends that child and the test program goes on to
  // look at its exit code.
  EXPECT_EXIT(form->Button_Exit->Click(), ::testing::ExitedWithCode(0), "");
#else
  GTEST_SKIP() << "a page has no process of its own to end and watch";
#endif
}

}  // namespace

namespace window_testing {

// A failure in an event that a setter raises inside a command ends the
// command there: the box is shown once and the command goes no further.
struct NestedFailureCase {
  const char* name;
  std::function<void(TForm_GXE&)> command;  // run by the user's click
};

// The fixture with one command as its parameter, so that the same failure is played through each
// command.
class NestedFailures : public WindowTest, public ::testing::WithParamInterface<NestedFailureCase> {};

TEST_P(NestedFailures, EndTheCommandWhereItStands) {
  // The animation is on, so that each command's first step switches it off.
  const std::string path = MakeFile("anim.gxe", 3, 3 * 1024);
  Load(path);
  // The order of these steps matters. The load comes first because loading stops the animation,
  // and the throwing handler goes in last because checking the box raises OnClick too and would
  // fail here, in the set-up.
  form->CheckBox1->SetChecked(true);
  ASSERT_TRUE(form->Timer1->Enabled());
  // Takes the place of the form's own handler. When the command unchecks the box, the setter
  // raises this event and the exception leaves through the setter into the command.
  form->CheckBox1->OnClick = [](vcl::TObject*) { throw vcl::EOutOfResources("Not enough timers available"); };
  boxAnswers.push_back(vcl::IDOK);  // the exception box, once
  GetParam().command(*form);
  // No dialog opened: a dialog would have failed the test.
  EXPECT_EQ(dialogs.size(), 1u) << "only the load's dialog";
  ASSERT_EQ(boxes.size(), 1u);
  // The box adds a full stop to the exception's message, which was thrown without one.
  EXPECT_EQ(boxes[0].text, "Not enough timers available.");
  // The status still tells of the load, so the command set no text of its own after the failure.
  EXPECT_EQ(Status(), "Current File (Load): " + path);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NestedFailures,
    ::testing::Values(NestedFailureCase{"Load", [](TForm_GXE& f) { f.Button_Load->Click(); }},
                      NestedFailureCase{"Save", [](TForm_GXE& f) { f.Button_Save->Click(); }},
                      NestedFailureCase{"SaveAs", [](TForm_GXE& f) { f.Button_Save_As->Click(); }}),
    [](const ::testing::TestParamInfo<NestedFailureCase>& info) { return std::string(info.param.name); });

}  // namespace window_testing
