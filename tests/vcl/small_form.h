// A small window in the manner of the editor's, built from a description:
// for the tests of descriptions on every widget set, and of what a window
// shows on each.
#pragma once

#include <string>
#include <vector>

#include "vcl/vcl.h"

namespace vcl_rules {

using vcl::PropValue;

// A small window in the manner of the editor's: a frame with a label and
// edits, a slider and a check box in it, buttons below, a timer, dialogs and
// a menu.
inline vcl::FormDescription SmallDescription() {
  using P = PropValue;
  return vcl::FormDescription{
      "TForm_Small",
      {{"Left", 192},
       {"Top", 107},
       {"BorderIcons", P::Set({"biSystemMenu", "biMinimize"})},
       {"BorderStyle", P::Ident("bsSingle")},
       {"Caption", "Small V1.0"},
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
       {"TextHeight", 13}},
      {
          {"TSaveDialog", "SaveDialog1", "",
           {{"DefaultExt", "*.gxe"},
            {"Filter", "GXE File (*.gxe)|*.gxe|All Files (*.*)|*.*"},
            {"Options", P::Set({"ofHideReadOnly", "ofPathMustExist", "ofEnableSizing"})}},
           {}},
          {"TEdit", "Edit1", "GroupBox1",
           {{"Left", 72}, {"Top", 24}, {"Width", 57}, {"Height", 21}, {"MaxLength", 8}, {"TabOrder", 0}},
           {}},
          {"TButton", "Button1", "",
           {{"Left", 16}, {"Top", 160}, {"Width", 49}, {"Height", 25}, {"Caption", "&Load"}, {"TabOrder", 1}},
           {{"OnClick", "Button1Click"}}},
          {"TGroupBox", "GroupBox1", "",
           {{"Left", 16},
            {"Top", 8},
            {"Width", 489},
            {"Height", 137},
            {"Caption", "No GXE File Loaded."},
            {"TabOrder", 0},
            {"TabStop", false}},
           {}},
          {"TLabel", "Label1", "GroupBox1",
           {{"Left", 16},
            {"Top", 24},
            {"Width", 16},
            {"Height", 16},
            {"Caption", "ID:"},
            {"FocusControl", P::Ident("Edit1")},
            {"Font.Height", -13},
            {"ParentFont", false}},
           {}},
          {"TEdit", "Edit2", "GroupBox1",
           {{"Left", 72}, {"Top", 56}, {"Width", 393}, {"Height", 21}, {"MaxLength", 64}, {"TabOrder", 1}},
           {}},
          {"TButton", "Button2", "",
           {{"Left", 80}, {"Top", 160}, {"Width", 49}, {"Height", 25}, {"Caption", "&Save"}, {"TabOrder", 2}},
           {{"OnClick", "Button2Click"}}},
          {"TTrackBar", "TrackBar1", "GroupBox1",
           {{"Left", 120},
            {"Top", 88},
            {"Width", 161},
            {"Height", 33},
            {"Max", 1},
            {"Position", 1},
            {"TabOrder", 2},
            {"Visible", false}},
           {{"OnChange", "TrackBar1Change"}}},
          {"TTimer", "Timer1", "", {{"Enabled", false}, {"Interval", 900}}, {{"OnTimer", "Timer1Timer"}}},
          {"TCheckBox", "CheckBox1", "GroupBox1",
           {{"Left", 368}, {"Top", 96}, {"Width", 97}, {"Height", 17}, {"Caption", "Animate Icon"},
            {"Checked", true}, {"TabOrder", 3}},
           {{"OnClick", "CheckBox1Click"}}},
          {"TMainMenu", "MainMenu1", "", {}, {}},
          {"TMenuItem", "Help1", "MainMenu1", {{"Caption", "&Help"}}, {}},
          {"TMenuItem", "About1", "Help1", {{"Caption", "&About..."}}, {{"OnClick", "About1Click"}}},
      },
      {{"OnDropFiles", "FormDropFiles"}}};
}

class TSmallForm : public vcl::TForm {
 public:
  vcl::TSaveDialog* SaveDialog1 = nullptr;
  vcl::TEdit* Edit1 = nullptr;
  vcl::TButton* Button1 = nullptr;
  vcl::TGroupBox* GroupBox1 = nullptr;
  vcl::TLabel* Label1 = nullptr;
  vcl::TEdit* Edit2 = nullptr;
  vcl::TButton* Button2 = nullptr;
  vcl::TTrackBar* TrackBar1 = nullptr;
  vcl::TTimer* Timer1 = nullptr;
  vcl::TCheckBox* CheckBox1 = nullptr;
  vcl::TMainMenu* MainMenu1 = nullptr;
  vcl::TMenuItem* Help1 = nullptr;
  vcl::TMenuItem* About1 = nullptr;

  std::vector<std::string> calls;

  void Button1Click(vcl::TObject*) { calls.push_back("Button1Click"); }
  void Button2Click(vcl::TObject*) { calls.push_back("Button2Click"); }
  void TrackBar1Change(vcl::TObject*) { calls.push_back("TrackBar1Change"); }
  void Timer1Timer(vcl::TObject*) { calls.push_back("Timer1Timer"); }
  void CheckBox1Click(vcl::TObject*) { calls.push_back("CheckBox1Click"); }
  void About1Click(vcl::TObject*) { calls.push_back("About1Click"); }
  void FormDropFiles(vcl::TObject*) { calls.push_back("FormDropFiles"); }

  vcl::Publisher Published() {
    vcl::Publisher published;
    published.Field("SaveDialog1", SaveDialog1)
        .Field("Edit1", Edit1)
        .Field("Button1", Button1)
        .Field("GroupBox1", GroupBox1)
        .Field("Label1", Label1)
        .Field("Edit2", Edit2)
        .Field("Button2", Button2)
        .Field("TrackBar1", TrackBar1)
        .Field("Timer1", Timer1)
        .Field("CheckBox1", CheckBox1)
        .Field("MainMenu1", MainMenu1)
        .Field("Help1", Help1)
        .Field("About1", About1)
        .Method("Button1Click", this, &TSmallForm::Button1Click)
        .Method("Button2Click", this, &TSmallForm::Button2Click)
        .Method("TrackBar1Change", this, &TSmallForm::TrackBar1Change)
        .Method("Timer1Timer", this, &TSmallForm::Timer1Timer)
        .Method("CheckBox1Click", this, &TSmallForm::CheckBox1Click)
        .Method("About1Click", this, &TSmallForm::About1Click)
        .Method("FormDropFiles", this, &TSmallForm::FormDropFiles);
    return published;
  }

  explicit TSmallForm(vcl::TComponent* owner, const vcl::FormDescription& description = SmallDescription())
      : vcl::TForm(owner) {
    InitInheritedComponent(description, Published());
  }
};

}  // namespace vcl_rules
