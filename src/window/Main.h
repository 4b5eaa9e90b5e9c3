// The main window of the editor: its controls, handlers and private methods.
#pragma once

#include <cstdint>
#include <functional>

#include "gxe/fileops.h"
#include "gxe/header.h"
#include "vcl/vcl.h"

class TForm_GXE : public vcl::TForm {
 public:
  // Controls, in declaration order; bound by name from the window description.
  vcl::TSaveDialog* SaveDialog1 = nullptr;
  vcl::TOpenDialog* OpenDialog1 = nullptr;
  vcl::TEdit* Edit_Game_ID = nullptr;
  vcl::TButton* Button_Load = nullptr;
  vcl::TGroupBox* GroupBox1 = nullptr;
  vcl::TLabel* Label_Game_ID = nullptr;
  vcl::TLabel* Label_Game_Name = nullptr;
  vcl::TEdit* Edit_Game_Name = nullptr;
  vcl::TLabel* Label_Game_Company_Name = nullptr;
  vcl::TEdit* Edit_Game_Company_Name = nullptr;
  vcl::TButton* Button_Save = nullptr;
  vcl::TButton* Button_Save_As = nullptr;
  vcl::TButton* Button_Exit = nullptr;
  vcl::TImage* Image1 = nullptr;
  vcl::TLabel* Label_Game_Icon = nullptr;
  vcl::TButton* Button_Save_BMP = nullptr;
  vcl::TTrackBar* TrackBar1 = nullptr;
  vcl::TTimer* Timer1 = nullptr;
  vcl::TCheckBox* CheckBox1 = nullptr;
  vcl::TMainMenu* MainMenu1 = nullptr;
  vcl::TMenuItem* Help1 = nullptr;
  vcl::TMenuItem* About1 = nullptr;

  // Event handlers, bound by name from the window description.
  void Button_LoadClick(vcl::TObject* Sender);
  void Button_SaveClick(vcl::TObject* Sender);
  void Button_Save_AsClick(vcl::TObject* Sender);
  void Button_ExitClick(vcl::TObject* Sender);
  void Button_Save_BMPClick(vcl::TObject* Sender);
  void TrackBar1Change(vcl::TObject* Sender);
  void Timer1Timer(vcl::TObject* Sender);
  void About1Click(vcl::TObject* Sender);
  void CheckBox1Click(vcl::TObject* Sender);
  void FormDropFiles(vcl::TObject* Sender);

  explicit TForm_GXE(vcl::TComponent* Owner);
  ~TForm_GXE() override;

  // The window as its description lays it out.
  static const vcl::FormDescription& Description();

 private:
  bool LoadFile();
  bool ReadIconFrame(int n);
  gxe::HeaderTexts EditTexts() const;
  void SaveHeader();
  // Copies the loaded file to the target with the edited header; `mode`
  // says whether the user confirmed replacing an existing file.
  void SaveHeaderAs(platform::PlaceMode mode);
  void ShowHeader();
  void PrepareSaveDialog(std::uint8_t selector);
  void DrawIcon();
  void SetStatus(const vcl::AnsiString& text);

  vcl::AnsiString LoadedFileName;
  vcl::AnsiString TargetFileName;
  std::uint8_t* RowPointer = nullptr;
  vcl::TBitmap* IconBitmap = nullptr;
};

extern TForm_GXE* Form_GXE;

// The header image of the loaded file: its tag, texts, icon size and icon
// frame 0 (or the frame last read). All zero at start, never freed.
extern gxe::GxeHeader HeaderImage;

// The start-up routine, in the program file (Program.cpp). Reads none of its
// arguments: the editor takes no command line. Always gives 0. On Windows
// the run-time library calls it as the system's own callbacks are called
// (__stdcall, which on 32-bit x86 has the routine take its arguments off the
// stack; the 64-bit system has one convention only).
#ifdef _WIN32
#define VARNICK_WINMAIN_CALL __stdcall
#else
#define VARNICK_WINMAIN_CALL
#endif
int VARNICK_WINMAIN_CALL WinMain(void* hInstance, void* hPrevInstance, const char* lpCmdLine, int nCmdShow);

// Runs the start-up steps inside the start-up guard: a failure of the class
// library is shown in the exception box with its own message, any other with
// an empty one. Gives 0 either way.
int RunStartUp(const std::function<void()>& steps);
