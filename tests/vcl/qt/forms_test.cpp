// Forms built from descriptions: components, settings, fields and events;
// the window's settings, the Tab key's chain and the menu bar.
#include "vcl/qt/QtWidgetSet.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QWindow>

#include <gmock/gmock.h>

#include "vcl_test_support.h"

namespace {

using namespace vcl;
using ::testing::HasSubstr;
using vcl_testing::ShowActive;
using P = PropValue;

// A small window in the manner of the editor's: a frame with a label and
// edits, a slider and a check box in it, buttons below, a timer, dialogs and
// a menu.
FormDescription SmallDescription() {
  return FormDescription{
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
      }};
}

class TSmallForm : public TForm {
 public:
  TSaveDialog* SaveDialog1 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit2 = nullptr;
  TButton* Button2 = nullptr;
  TTrackBar* TrackBar1 = nullptr;
  TTimer* Timer1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* Help1 = nullptr;
  TMenuItem* About1 = nullptr;

  std::vector<std::string> calls;

  void Button1Click(TObject*) { calls.push_back("Button1Click"); }
  void Button2Click(TObject*) { calls.push_back("Button2Click"); }
  void TrackBar1Change(TObject*) { calls.push_back("TrackBar1Change"); }
  void Timer1Timer(TObject*) { calls.push_back("Timer1Timer"); }
  void CheckBox1Click(TObject*) { calls.push_back("CheckBox1Click"); }
  void About1Click(TObject*) { calls.push_back("About1Click"); }

  Publisher Published() {
    Publisher published;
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
        .Method("About1Click", this, &TSmallForm::About1Click);
    return published;
  }

  explicit TSmallForm(TComponent* owner, const FormDescription& description = SmallDescription())
      : TForm(owner) {
    InitInheritedComponent(description, Published());
  }
};

class Forms : public vcl_testing::VclTest {};

TEST_F(Forms, DescriptionBuildsNamedComponentsOwnedByTheForm) {
  TSmallForm form(nullptr);
  ASSERT_EQ(form.Components().size(), 13u);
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
  EXPECT_EQ(form.Edit1->Parent(), form.GroupBox1);
  EXPECT_EQ(vcl::qt::WidgetOf(*form.Edit1)->parentWidget(), vcl::qt::WidgetOf(*form.GroupBox1));
  EXPECT_EQ(form.GroupBox1->Parent(), &form);
  EXPECT_EQ(vcl::qt::WidgetOf(*form.GroupBox1)->parentWidget(), vcl::qt::ClientAreaOf(form));
  EXPECT_EQ(vcl::qt::WidgetOf(*form.Button1)->geometry(), QRect(16, 160, 49, 25));
  EXPECT_EQ(vcl::qt::WidgetOf(*form.Edit2)->geometry(), QRect(72, 56, 393, 21));
  EXPECT_EQ(form.Edit1->MaxLength(), 8);
  EXPECT_EQ(form.Edit2->MaxLength(), 64);
  EXPECT_EQ(form.GroupBox1->Caption(), "No GXE File Loaded.");
  EXPECT_EQ(static_cast<QLabel*>(vcl::qt::WidgetOf(*form.Label1))->buddy(), vcl::qt::WidgetOf(*form.Edit1));
  EXPECT_EQ(form.TrackBar1->Max(), 1);
  EXPECT_EQ(form.TrackBar1->Position(), 1);
  EXPECT_FALSE(form.TrackBar1->Visible());
  EXPECT_TRUE(form.CheckBox1->Checked());
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_EQ(form.Timer1->Interval(), 900u);
  EXPECT_EQ(form.SaveDialog1->DefaultExt, "*.gxe");
  EXPECT_EQ(form.SaveDialog1->Options, ofHideReadOnly | ofPathMustExist | ofEnableSizing);
  EXPECT_EQ(form.Help1->Items(), std::vector<TMenuItem*>{form.About1});
  EXPECT_EQ(form.MainMenu1->Items(), std::vector<TMenuItem*>{form.Help1});
  EXPECT_EQ(form.Menu(), form.MainMenu1);
  EXPECT_EQ(vcl::qt::WidgetOf(form)->windowTitle(), "Small V1.0");
  EXPECT_EQ(form.ClientWidth(), 523);
  EXPECT_EQ(form.ClientHeight(), 200);
}

TEST_F(Forms, NoHandlerRunsWhileTheWindowIsBuiltButAllAreBoundAfterwards) {
  TSmallForm form(nullptr);
  EXPECT_TRUE(form.calls.empty());
  EXPECT_TRUE(boxes.empty());

  form.Button1->Click();
  form.Button2->Click();
  form.CheckBox1->SetChecked(false);
  form.TrackBar1->SetPosition(0);
  form.About1->Click();
  form.Timer1->SetEnabled(true);
  form.Timer1->Tick();
  EXPECT_EQ(form.calls, (std::vector<std::string>{"Button1Click", "Button2Click", "CheckBox1Click",
                                                  "TrackBar1Change", "About1Click", "Timer1Timer"}));
}

TEST_F(Forms, WindowIsFixedInSizeWithoutMaximiseButton) {
  TSmallForm form(nullptr);
  ShowActive(form);
  QWidget* window = vcl::qt::WidgetOf(form);
  const int menuHeight = vcl::qt::MenuBarOf(*form.MainMenu1)->height();
  EXPECT_GT(menuHeight, 0);
  EXPECT_EQ(window->size(), QSize(523, 200 + menuHeight));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(vcl::qt::ClientAreaOf(form)->geometry(), QRect(0, menuHeight, 523, 200));
  EXPECT_EQ(vcl::qt::MenuBarOf(*form.MainMenu1)->parentWidget(), window);
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // The window's own settings do not leak into the menu's font.
  EXPECT_NE(vcl::qt::MenuBarOf(*form.MainMenu1)->font().pixelSize(), window->font().pixelSize());
}

TEST_F(Forms, CentredOnTheScreenAtTheFirstShowingOnly) {
  TSmallForm form(nullptr);
  QWidget* window = vcl::qt::WidgetOf(form);
  form.Show();
  const QRect screen = window->screen()->geometry();
  const QRect frame = window->frameGeometry();
  EXPECT_EQ(frame.left(), screen.left() + std::max(0, (screen.width() - frame.width()) / 2));
  EXPECT_EQ(frame.top(), screen.top() + std::max(0, (screen.height() - frame.height()) / 2));

  window->hide();
  window->move(5, 6);
  form.Show();
  EXPECT_EQ(window->pos(), QPoint(5, 6));
}

TEST_F(Forms, MenuDestroyedWhileTheFormLivesLeavesTheFormWithoutMenu) {
  TSmallForm form(nullptr);
  const int menuHeight = vcl::qt::MenuBarOf(*form.MainMenu1)->sizeHint().height();
  ASSERT_GT(menuHeight, 0);
  form.SetProperty("BorderStyle", P::Ident("bsSizeable"));
  ASSERT_EQ(vcl::qt::WidgetOf(form)->height(), 200 + menuHeight);

  delete form.MainMenu1;
  form.MainMenu1 = nullptr;
  EXPECT_EQ(form.Menu(), nullptr);
  // The window is the client area alone now, also when it is sized again.
  EXPECT_EQ(vcl::qt::WidgetOf(form)->height(), 200);
  form.SetClientHeight(150);
  EXPECT_EQ(vcl::qt::WidgetOf(form)->height(), 150);
  ShowActive(form);
  EXPECT_EQ(vcl::qt::ClientAreaOf(form)->geometry().top(), 0);
}

struct CloseCase {
  const char* name;
  std::function<void(TForm& form)> close;
};

class FormClosing : public Forms, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FormClosing, HidesTheWindowAndVisibleSaysSo) {
  TSmallForm form(nullptr);
  ShowActive(form);
  ASSERT_TRUE(form.Visible());

  GetParam().close(form);
  EXPECT_FALSE(vcl::qt::WidgetOf(form)->isVisible());
  EXPECT_FALSE(form.Visible());

  // Shown again, it is visible again.
  form.Show();
  EXPECT_TRUE(vcl::qt::WidgetOf(form)->isVisible());
  EXPECT_TRUE(form.Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FormClosing,
    ::testing::Values(CloseCase{"ByCode", [](TForm& form) { form.Close(); }},
                      // The path of the title bar's close button: the window
                      // system asks the window to close.
                      CloseCase{"ByTheUser", [](TForm& form) { vcl::qt::WidgetOf(form)->windowHandle()->close(); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(Forms, FocusStartsInTheFirstControlAndTabFollowsTabOrder) {
  TSmallForm form(nullptr);
  ShowActive(form);
  EXPECT_EQ(QApplication::focusWidget(), vcl::qt::WidgetOf(*form.Edit1));

  auto tabs = [&](Qt::KeyboardModifiers modifiers, int count) {
    std::vector<std::string> visited;
    for (int i = 0; i < count; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
      visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    return visited;
  };
  for (TComponent* c : form.Components())
    if (auto* control = dynamic_cast<TControl*>(c)) vcl::qt::WidgetOf(*control)->setObjectName(QString::fromStdString(c->Name()));

  // The hidden slider is passed over; the frame and label never stop Tab.
  EXPECT_EQ(tabs(Qt::NoModifier, 5),
            (std::vector<std::string>{"Edit2", "CheckBox1", "Button1", "Button2", "Edit1"}));
  EXPECT_EQ(tabs(Qt::ShiftModifier, 5),
            (std::vector<std::string>{"Button2", "Button1", "CheckBox1", "Edit2", "Edit1"}));

  form.TrackBar1->SetVisible(true);
  EXPECT_EQ(tabs(Qt::NoModifier, 3), (std::vector<std::string>{"Edit2", "TrackBar1", "CheckBox1"}));
  form.TrackBar1->SetEnabled(false);
  vcl::qt::WidgetOf(*form.Edit1)->setFocus();
  EXPECT_EQ(tabs(Qt::NoModifier, 2), (std::vector<std::string>{"Edit2", "CheckBox1"}));

  EXPECT_EQ(vcl::qt::WidgetOf(*form.GroupBox1)->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(vcl::qt::WidgetOf(*form.Label1)->focusPolicy(), Qt::NoFocus);
}

TEST_F(Forms, HelpMenuOpensWithAltHAndAboutIsChosenWithA) {
  TSmallForm form(nullptr);
  ShowActive(form);
  QMenuBar* bar = vcl::qt::MenuBarOf(*form.MainMenu1);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), "&Help");
  ASSERT_NE(bar->actions()[0]->menu(), nullptr);
  EXPECT_EQ(bar->actions()[0]->menu()->actions().size(), 1);
  EXPECT_EQ(vcl::qt::ActionOf(*form.About1)->text(), "&About...");

  QTest::keyClick(vcl::qt::WidgetOf(*form.Edit1), Qt::Key_H, Qt::AltModifier);
  ASSERT_TRUE(vcl_testing::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  QWidget* popup = QApplication::activePopupWidget();
  EXPECT_EQ(popup, bar->actions()[0]->menu());
  QTest::keyClick(popup, Qt::Key_A);
  EXPECT_EQ(form.calls, std::vector<std::string>{"About1Click"});
  EXPECT_TRUE(vcl_testing::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
}

TEST_F(Forms, AboutChosenFromTheMenuActionRunsItsHandler) {
  TSmallForm form(nullptr);
  vcl::qt::ActionOf(*form.About1)->trigger();
  EXPECT_EQ(form.calls, std::vector<std::string>{"About1Click"});
}

// --- Descriptions with mistakes fail loudly.

struct Mistake {
  const char* name;
  std::function<void(FormDescription&)> spoil;
  const char* message;  // a part of the failure's text
};

class Mistakes : public Forms, public ::testing::WithParamInterface<Mistake> {};

TEST_P(Mistakes, AreReportedWithWhatIsWrong) {
  const Mistake& c = GetParam();
  FormDescription description = SmallDescription();
  c.spoil(description);
  try {
    TSmallForm form(nullptr, description);
    FAIL() << "built";
  } catch (const Exception& failure) {
    EXPECT_THAT(failure.Message(), HasSubstr(c.message));
  }
  EXPECT_TRUE(boxes.empty());
}

ComponentDescription& Find(FormDescription& d, const char* name) {
  for (ComponentDescription& c : d.components)
    if (std::string(c.name) == name) return c;
  throw std::logic_error(name);
}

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
