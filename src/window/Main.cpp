#include "window/Main.h"

#include "gxe/header.h"
#include "icon/frame.h"
#include "platform/files.h"
#include "resources.h"

using namespace vcl;

TForm_GXE* Form_GXE = nullptr;
// Zeroed at start. Its icon bytes change with every frame read, so at any moment they hold the
// frame last read, not necessarily the first one.
gxe::GxeHeader HeaderImage{};

namespace {

// Label and pattern alternate between the bars: the first pair shows *.gxe files, the second shows
// all files.
constexpr const char* kGxeFilter = "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*";
constexpr const char* kBitmapFilter = "Bitmap File (*.bmp)|*.bmp|All Files (*.*)|*.*";
// Selectors for PrepareSaveDialog, which compares with this one alone and takes any other value as
// the GXE set-up.
constexpr std::uint8_t kBitmapSetUp = 1;
constexpr std::uint8_t kGxeSetUp = 0;

// The handles in the credits are ours; they name no real person.
const AnsiString kCredits =
    "This tool was made for fun, coded bij Quillfrog.\n\n"
    "Special greetings to: \n"
    "Bytewren, Hexhound, Tagfinch, Pixelmole and to the other people.\n\n"
    "Use this tool at your own risk!";

using P = PropValue;
using Settings = std::vector<std::pair<const char*, PropValue>>;

// `first` is taken by value, so the caller's list is never changed; the settings of `more` follow
// it in order. Button_Load, for example, joins 6 settings of its own with 6 font settings into 12.
Settings Join(Settings first, const Settings& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// The settings of a control that has a font of its own instead of the
// window's: "MS Sans Serif" at a character height of `height` pixels.
Settings OwnFont(int height, bool bold) {
  // A negative Font.Height gives the height of the characters without the internal leading. At 96
  // DPI, -11 is about 8 points (11 * 72 / 96 = 8.25) and -13 about 10 points (9.75).
  return {{"Font.Charset", P::Ident("DEFAULT_CHARSET")},
          {"Font.Color", P::Ident("clWindowText")},
          {"Font.Height", height},
          {"Font.Name", "MS Sans Serif"},
          {"Font.Style", bold ? P::Set({"fsBold"}) : P::Set({})},
          {"ParentFont", false}};
}

// Each component entry gives its class, its name, the name of its parent if it sits in another
// component, its settings, and its events with the names of their handlers. These names are plain
// strings that must match the ones published in the constructor, so a rename has to be made in
// both places. A parent may be listed after its child, as GroupBox1 is after Edit_Game_ID. Left
// and Top count from the parent's client area, and TabOrder is numbered separately within each
// parent. The table is built during static initialisation, the placeholder picture included.
const FormDescription kDescription{
    "TForm_GXE",
    {
        {"Left", 192},
        {"Top", 114},
        {"BorderIcons", P::Set({"biSystemMenu", "biMinimize"})},
        {"BorderStyle", P::Ident("bsSingle")},
        {"Caption", "Varnick V1.3"},
        {"ClientHeight", 200},
        {"ClientWidth", 523},
        {"Color", P::Ident("clBtnFace")},
        {"Font.Charset", P::Ident("DEFAULT_CHARSET")},
        {"Font.Color", P::Ident("clWindowText")},
        {"Font.Height", -11},
        {"Font.Name", "MS Sans Serif"},
        {"Font.Style", P::Set({})},
        {"Menu", P::Ident("MainMenu1")},
        {"OldCreateOrder", false},
        {"Position", P::Ident("poScreenCenter")},
        {"PixelsPerInch", 96},
        {"TextHeight", 13},
    },
    {
        {"TSaveDialog", "SaveDialog1", "",
         {{"DefaultExt", "*.gxe"},
          {"Filter", kGxeFilter},
          {"Options", P::Set({"ofHideReadOnly", "ofPathMustExist", "ofEnableSizing"})}},
         {}},
        {"TOpenDialog", "OpenDialog1", "",
         {{"DefaultExt", "*.gxe"},
          {"Filter", kGxeFilter},
          {"Options", P::Set({"ofHideReadOnly", "ofPathMustExist", "ofFileMustExist", "ofEnableSizing"})}},
         {}},
        {"TEdit", "Edit_Game_ID", "GroupBox1",
         {{"Left", 72}, {"Top", 24}, {"Width", 57}, {"Height", 21}, {"MaxLength", 8}, {"TabOrder", 0}},
         {}},
        {"TButton", "Button_Load", "",
         Join({{"Left", 16},
               {"Top", 160},
               {"Width", 49},
               {"Height", 25},
               {"Caption", "&Load"},
               {"TabOrder", 1}},
              OwnFont(-11, true)),
         {{"OnClick", "Button_LoadClick"}}},
        {"TGroupBox", "GroupBox1", "",
         {{"Left", 16},
          {"Top", 8},
          {"Width", 489},
          {"Height", 137},
          {"Caption", "No GXE File Loaded."},
          {"TabOrder", 0},
          {"TabStop", false}},
         {}},
        {"TLabel", "Label_Game_ID", "GroupBox1",
         Join({{"Left", 16},
               {"Top", 24},
               {"Width", 16},
               {"Height", 16},
               {"Caption", "ID:"},
               {"FocusControl", P::Ident("Edit_Game_ID")}},
              OwnFont(-13, false)),
         {}},
        {"TLabel", "Label_Game_Name", "GroupBox1",
         Join({{"Left", 16},
               {"Top", 56},
               {"Width", 29},
               {"Height", 16},
               {"Caption", "Title:"},
               {"FocusControl", P::Ident("Edit_Game_Name")}},
              OwnFont(-13, false)),
         {}},
        {"TEdit", "Edit_Game_Name", "GroupBox1",
         {{"Left", 72}, {"Top", 56}, {"Width", 393}, {"Height", 21}, {"MaxLength", 64}, {"TabOrder", 1}},
         {}},
        {"TLabel", "Label_Game_Company_Name", "GroupBox1",
         Join({{"Left", 144},
               {"Top", 24},
               {"Width", 101},
               {"Height", 16},
               {"Caption", "Company Name:"},
               {"FocusControl", P::Ident("Edit_Game_Company_Name")}},
              OwnFont(-13, false)),
         {}},
        {"TEdit", "Edit_Game_Company_Name", "GroupBox1",
         {{"Left", 264}, {"Top", 24}, {"Width", 201}, {"Height", 21}, {"MaxLength", 32}, {"TabOrder", 2}},
         {}},
        {"TButton", "Button_Save", "",
         Join({{"Left", 80},
               {"Top", 160},
               {"Width", 49},
               {"Height", 25},
               {"Caption", "&Save"},
               {"TabOrder", 2}},
              OwnFont(-11, true)),
         {{"OnClick", "Button_SaveClick"}}},
        {"TButton", "Button_Save_As", "",
         Join({{"Left", 144},
               {"Top", 160},
               {"Width", 57},
               {"Height", 25},
               {"Caption", "Save &As"},
               {"TabOrder", 3}},
              OwnFont(-11, true)),
         {{"OnClick", "Button_Save_AsClick"}}},
        {"TButton", "Button_Exit", "",
         Join({{"Left", 304},
               {"Top", 160},
               {"Width", 57},
               {"Height", 25},
               {"Caption", "&Exit"},
               {"TabOrder", 5}},
              OwnFont(-13, true)),
         {{"OnClick", "Button_ExitClick"}}},
        {"TImage", "Image1", "GroupBox1",
         {{"Left", 72},
          {"Top", 88},
          {"Width", 32},
          {"Height", 32},
          {"Constraints.MaxHeight", 32},
          {"Constraints.MaxWidth", 32},
          {"Constraints.MinHeight", 32},
          {"Constraints.MinWidth", 32},
          {"Picture.Data", P::Data(resources::PlaceholderPicture())}},
         {}},
        {"TLabel", "Label_Game_Icon", "GroupBox1",
         Join({{"Left", 16},
               {"Top", 96},
               {"Width", 31},
               {"Height", 16},
               {"Caption", " Icon:"}},
              OwnFont(-13, false)),
         {}},
        {"TButton", "Button_Save_BMP", "",
         Join({{"Left", 216},
               {"Top", 160},
               {"Width", 73},
               {"Height", 25},
               {"Caption", "Save &BMP"},
               {"TabOrder", 4}},
              OwnFont(-11, true)),
         {{"OnClick", "Button_Save_BMPClick"}}},
        {"TTrackBar", "TrackBar1", "GroupBox1",
         {{"Left", 120},
          {"Top", 88},
          {"Width", 161},
          {"Height", 33},
          {"Max", 1},
          {"Orientation", P::Ident("trHorizontal")},
          {"Frequency", 1},
          {"LineSize", 1},
          {"PageSize", 2},
          {"Position", 1},
          {"TabOrder", 3},
          {"TickMarks", P::Ident("tmBottomRight")},
          {"TickStyle", P::Ident("tsAuto")},
          {"Visible", false}},
         {{"OnChange", "TrackBar1Change"}}},
        {"TTimer", "Timer1", "", {{"Enabled", false}, {"Interval", 900}}, {{"OnTimer", "Timer1Timer"}}},
        {"TCheckBox", "CheckBox1", "GroupBox1",
         Join({{"Left", 368},
               {"Top", 96},
               {"Width", 97},
               {"Height", 17},
               {"Caption", "Animate Icon"},
               {"TabOrder", 4}},
              OwnFont(-13, false)),
         {{"OnClick", "CheckBox1Click"}}},
        {"TMainMenu", "MainMenu1", "", {}, {}},
        {"TMenuItem", "Help1", "MainMenu1", {{"Caption", "&Help"}}, {}},
        {"TMenuItem", "About1", "Help1", {{"Caption", "&About..."}}, {{"OnClick", "About1Click"}}},
    },
    {{"OnDropFiles", "FormDropFiles"}},
};

}  // namespace

// The table has static storage, so the reference stays valid for as long as the program runs.
const FormDescription& TForm_GXE::Description() { return kDescription; }

TForm_GXE::TForm_GXE(TComponent* Owner) : TForm(Owner) {
  // Ties the names used in `kDescription` to this object's fields and methods. It is a local: the
  // names serve while the form is being built.
  Publisher published;
  published.Field("SaveDialog1", SaveDialog1)
      .Field("OpenDialog1", OpenDialog1)
      .Field("Edit_Game_ID", Edit_Game_ID)
      .Field("Button_Load", Button_Load)
      .Field("GroupBox1", GroupBox1)
      .Field("Label_Game_ID", Label_Game_ID)
      .Field("Label_Game_Name", Label_Game_Name)
      .Field("Edit_Game_Name", Edit_Game_Name)
      .Field("Label_Game_Company_Name", Label_Game_Company_Name)
      .Field("Edit_Game_Company_Name", Edit_Game_Company_Name)
      .Field("Button_Save", Button_Save)
      .Field("Button_Save_As", Button_Save_As)
      .Field("Button_Exit", Button_Exit)
      .Field("Image1", Image1)
      .Field("Label_Game_Icon", Label_Game_Icon)
      .Field("Button_Save_BMP", Button_Save_BMP)
      .Field("TrackBar1", TrackBar1)
      .Field("Timer1", Timer1)
      .Field("CheckBox1", CheckBox1)
      .Field("MainMenu1", MainMenu1)
      .Field("Help1", Help1)
      .Field("About1", About1)
      .Method("Button_LoadClick", this, &TForm_GXE::Button_LoadClick)
      .Method("Button_SaveClick", this, &TForm_GXE::Button_SaveClick)
      .Method("Button_Save_AsClick", this, &TForm_GXE::Button_Save_AsClick)
      .Method("Button_ExitClick", this, &TForm_GXE::Button_ExitClick)
      .Method("Button_Save_BMPClick", this, &TForm_GXE::Button_Save_BMPClick)
      .Method("TrackBar1Change", this, &TForm_GXE::TrackBar1Change)
      .Method("Timer1Timer", this, &TForm_GXE::Timer1Timer)
      .Method("About1Click", this, &TForm_GXE::About1Click)
      .Method("CheckBox1Click", this, &TForm_GXE::CheckBox1Click)
      .Method("FormDropFiles", this, &TForm_GXE::FormDropFiles);
  // Must come after the whole chain above, since the description can be resolved only against
  // names already published. The component fields are used by the handlers from here on.
  InitInheritedComponent(kDescription, published);
  // An empty name means that no file is loaded; Save As and Save BMP return at once while it is.
  LoadedFileName.clear();
  TargetFileName.clear();
}

TForm_GXE::~TForm_GXE() = default;

// The group box's caption doubles as the status line, so each message replaces the one before.
void TForm_GXE::SetStatus(const AnsiString& text) { GroupBox1->SetCaption(text); }

// ---- Commands ----------------------------------------------------------------

void TForm_GXE::Button_LoadClick(TObject*) {
  // Clearing the box stops the animation through CheckBox1Click. Timer ticks also arrive inside a
  // modal dialog's loop, so a running animation would go on changing `HeaderImage` behind the open
  // dialog.
  CheckBox1->SetChecked(false);
  // Cancelling leaves the loaded file, its name and the status as they were.
  if (!OpenDialog1->Execute()) return;
  LoadedFileName = OpenDialog1->FileName;
  // A failed LoadFile has already set the status and cleared the name, so the edits and the
  // picture keep what they showed.
  if (LoadFile()) ShowHeader();
}

void TForm_GXE::Button_SaveClick(TObject*) {
  PrepareSaveDialog(kGxeSetUp);
  // Where a chooser lists files (in the browser), Save writes into an
  // existing one, the loaded file first.
  SaveDialog1->ForCommand = {"Save", LoadedFileName, true, ""};
  CheckBox1->SetChecked(false);
  if (!SaveDialog1->Execute()) return;
  TargetFileName = SaveDialog1->FileName;
  if (!platform::FileExists(TargetFileName)) {
    SetStatus("File Not Found (Save): " + platform::ShownPath(TargetFileName));
    return;
  }
  if (MessageBox("Save Header To Existing File?", "Warning", MB_YESNO | MB_ICONWARNING) == IDNO) {
    SetStatus("Header Not Saved To File! (Save)");
    return;
  }
  SaveHeader();
}

void TForm_GXE::Button_Save_AsClick(TObject*) {
  if (LoadedFileName.empty()) return;
  PrepareSaveDialog(kGxeSetUp);
  // Never into the loaded file itself, which the copy cannot be written over.
  SaveDialog1->ForCommand = {"Save As", LoadedFileName, false, "Cannot Create File (Save As): "};
  CheckBox1->SetChecked(false);
  TrackBar1->SetPosition(0);
  if (!SaveDialog1->Execute()) return;
  TargetFileName = SaveDialog1->FileName;
  // What the user confirmed is what happens: an existing file is replaced
  // only after the question, and a name that was free is only ever made
  // new, so a file that appears there meanwhile is never replaced.
  const bool existing = platform::FileExists(TargetFileName);
  if (existing && MessageBox("Overwrite Existing File?", "Warning", MB_YESNO | MB_ICONWARNING) == IDNO) {
    SetStatus("Header Not Saved To File! (Save As)");
    return;
  }
  SaveHeaderAs(existing ? platform::PlaceMode::Replace : platform::PlaceMode::New);
}

void TForm_GXE::Button_Save_BMPClick(TObject*) {
  if (LoadedFileName.empty()) return;
  PrepareSaveDialog(kBitmapSetUp);
  SaveDialog1->ForCommand = {"Save BMP", "", false, ""};
  if (!SaveDialog1->Execute()) return;
  TargetFileName = SaveDialog1->FileName;
  if (platform::FileExists(TargetFileName) &&
      MessageBox("Overwrite Existing File?", "Warning", MB_YESNO | MB_ICONWARNING) == IDNO) {
    SetStatus("Icon Not Saved To File! (Save BMP)");
    return;
  }
  // A failure to create or write the file leaves this handler here and is
  // shown in the exception box; the status line keeps its text.
  Image1->Picture()->SaveToFile(TargetFileName);
  SetStatus("Current File (Save BMP): " + platform::ShownPath(TargetFileName));
}

// Ends the program with exit code 0, without asking about edits that were not saved.
void TForm_GXE::Button_ExitClick(TObject*) { Halt(0); }

// A file dropped onto the window loads as Load does, with the file as the
// open dialog's choice.
void TForm_GXE::FormDropFiles(TObject* Sender) { Button_LoadClick(Sender); }

void TForm_GXE::About1Click(TObject*) { MessageBox(kCredits, "Information", MB_OK | MB_ICONINFORMATION); }

// Save, Save As and Save BMP share one dialog, so each calls this before Execute; otherwise the
// extension and filter of the previous command would remain.
void TForm_GXE::PrepareSaveDialog(std::uint8_t selector) {
  if (selector == kBitmapSetUp) {
    SaveDialog1->DefaultExt = ".bmp";
    SaveDialog1->Filter = kBitmapFilter;
  } else {
    SaveDialog1->DefaultExt = ".gxe";
    SaveDialog1->Filter = kGxeFilter;
  }
  // The last choice is dropped too, so a bitmap's name is not offered for a GXE file or the other
  // way round.
  SaveDialog1->FileName.clear();
}

void TForm_GXE::ShowHeader() {
  if (!gxe::PassesTypeTest(HeaderImage)) {
    SetStatus("Incorrect File Type (Load): " + platform::ShownPath(LoadedFileName));
    LoadedFileName.clear();
    return;
  }
  Edit_Game_ID->SetText(gxe::FieldText(HeaderImage.Game_ID));
  Edit_Game_Name->SetText(gxe::FieldText(HeaderImage.Game_Name));
  Edit_Game_Company_Name->SetText(gxe::FieldText(HeaderImage.Game_Company_Name));
  DrawIcon();
  const std::uint32_t count = gxe::FrameCount(gxe::IconSize(HeaderImage));
  if (count <= 1) {
    TrackBar1->SetVisible(false);
  } else {
    TrackBar1->SetVisible(true);
    TrackBar1->SetMax(static_cast<int>(count - 1));
    TrackBar1->SetPosition(0);
  }
  SetStatus("Current File (Load): " + platform::ShownPath(LoadedFileName));
}

// ---- Frames and animation -----------------------------------------------------

void TForm_GXE::TrackBar1Change(TObject*) {
  // A frame that could not be read leaves the view as it was, rather than
  // redrawing whatever the icon bytes happen to hold.
  if (ReadIconFrame(TrackBar1->Position())) DrawIcon();
}

// Only moves the bar; TrackBar1Change then reads and draws the frame. The position wraps at the
// end: with a maximum of 3 it runs 0, 1, 2, 3, 0, which takes 3.6 seconds a round at the interval
// of 900 ms.
void TForm_GXE::Timer1Timer(TObject*) {
  if (TrackBar1->Position() == TrackBar1->Max()) {
    TrackBar1->SetPosition(0);
  } else {
    TrackBar1->SetPosition(TrackBar1->Position() + 1);
  }
}

void TForm_GXE::CheckBox1Click(TObject*) {
  // Ticking the box while the bar is hidden starts nothing. While the animation runs, the bar and
  // Save BMP are disabled, so the user cannot move or save a frame that the timer is about to
  // change.
  if (CheckBox1->Checked() && TrackBar1->Visible()) {
    Timer1->SetEnabled(true);
    TrackBar1->SetEnabled(false);
    Button_Save_BMP->SetEnabled(false);
  }
  // Undoes all three changes without checking whether the animation had started, so the other
  // commands can clear the box at any time.
  if (!CheckBox1->Checked()) {
    Timer1->SetEnabled(false);
    TrackBar1->SetEnabled(true);
    Button_Save_BMP->SetEnabled(true);
  }
}

// Copies the icon bytes of `HeaderImage` into the picture, one byte a pixel. The caller must have
// put the wanted frame there first, by loading a file or with ReadIconFrame.
void TForm_GXE::DrawIcon() {
  IconBitmap = Image1->Picture()->Bitmap();
  for (int r = 0; r < TBitmap::kHeight; ++r) {
    RowPointer = IconBitmap->ScanLine(r);
    for (int c = 0; c < TBitmap::kWidth; ++c) {
      // The icon bytes are not addressed as plain rows here: FrameByteIndex turns column and row
      // into the offset of the pixel's byte.
      RowPointer[c] = HeaderImage.Game_Icon[icon::FrameByteIndex(c, r)];
    }
  }
  // Hands the changed bitmap back to the picture once all its rows are filled.
  Image1->Picture()->SetBitmap(IconBitmap);
  // Both members serve only during the drawing; a row pointer kept longer could outlive the bitmap
  // it points into.
  RowPointer = nullptr;
  IconBitmap = nullptr;
}

// ---- File operations ----------------------------------------------------------

bool TForm_GXE::LoadFile() {
  switch (gxe::LoadFile(LoadedFileName, HeaderImage)) {
    case gxe::LoadResult::Loaded:
      return true;
    case gxe::LoadResult::CannotOpen:
      SetStatus("Cannot Open File (Load): " + platform::ShownPath(LoadedFileName));
      break;
    case gxe::LoadResult::TooShort:
      SetStatus("File Too Short (Load): " + platform::ShownPath(LoadedFileName));
      break;
  }
  LoadedFileName.clear();
  return false;
}

// `n` counts from 0, as the track bar's positions do. It must not be negative: the cast would turn
// -1 into 4294967295. The file is named anew for every frame, so this depends on `LoadedFileName`
// still being set.
bool TForm_GXE::ReadIconFrame(int n) {
  // A frame that cannot be read (no file loaded, the file gone or held by
  // another program, or a frame past its end) leaves the icon bytes as they were.
  return gxe::ReadIconFrame(LoadedFileName, static_cast<std::uint32_t>(n), HeaderImage) ==
         gxe::FrameReadResult::Read;
}

// Read from the edits at the moment of saving, so changes typed since the load are included. The
// order is positional: ID, title, company name.
gxe::HeaderTexts TForm_GXE::EditTexts() const {
  return {Edit_Game_ID->Text(), Edit_Game_Name->Text(), Edit_Game_Company_Name->Text()};
}

void TForm_GXE::SaveHeader() {
  switch (gxe::SaveHeader(TargetFileName, HeaderImage, EditTexts())) {
    case gxe::SaveResult::Saved:
      SetStatus("Current File (Save): " + platform::ShownPath(TargetFileName));
      break;
    case gxe::SaveResult::IncorrectFileType:
      SetStatus("Incorrect File Type (Save): " + platform::ShownPath(TargetFileName));
      break;
    case gxe::SaveResult::WriteError:
      SetStatus("Write Error (Save): " + platform::ShownPath(TargetFileName));
      break;
  }
}

void TForm_GXE::SaveHeaderAs(platform::PlaceMode mode) {
  switch (gxe::SaveHeaderAs(LoadedFileName, TargetFileName, HeaderImage, EditTexts(), mode)) {
    case gxe::SaveAsResult::Saved:
      SetStatus("Current File (Save As): " + platform::ShownPath(TargetFileName));
      break;
    case gxe::SaveAsResult::CannotOpenSource:
      SetStatus("Cannot Open File (Save As): " + platform::ShownPath(LoadedFileName));
      break;
    case gxe::SaveAsResult::TargetExists:
    case gxe::SaveAsResult::CannotCreateTarget:
      SetStatus("Cannot Create File (Save As): " + platform::ShownPath(TargetFileName));
      break;
    case gxe::SaveAsResult::WriteError:
      SetStatus("Write Error (Save As): " + platform::ShownPath(TargetFileName));
      break;
  }
}

// ---- Start-up -------------------------------------------------------------------

int RunStartUp(const std::function<void()>& steps) {
  // A failure in `steps` is shown to the user and goes no further than this function. The dispatch
  // scope lies inside the try block, so it has ended before either handler shows its message.
  try {
    // Events raised by the steps unwind to here, as they would to a handler's dispatch.
    const TDispatchScope dispatch;
    steps();
  } catch (const Exception& failure) {
    Application->ShowException(failure);
  } catch (...) {
    // ShowException is given an Exception, so anything thrown of another type is reported through
    // a substitute one.
    Application->ShowException(Exception(""));
  }
  // The result is 0 even after a failure was shown, so the caller cannot tell the two cases apart
  // by it.
  return 0;
}
