// Forms built from descriptions: components, settings, fields and events;
// the window's settings, the Tab key's chain and the menu bar.
#include "vcl/qt/QtControl.h"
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

#include "small_form.h"
#include "vcl_test_support.h"

namespace {

using namespace vcl;
using vcl_testing::ShowActive;
using vcl_rules::SmallDescription;
using vcl_rules::TSmallForm;
using P = PropValue;

class Forms : public vcl_rules::RuleTest {};

// The description's settings as the Qt widgets show them; the components'
// own settings are checked on every widget set (form_rules_test.cpp).
TEST_F(Forms, SettingsReachTheQtWidgets) {
  TSmallForm form(nullptr);
  EXPECT_EQ(qt_driver::WidgetOf(*form.Edit1)->parentWidget(), qt_driver::WidgetOf(*form.GroupBox1));
  // Controls sit in a client area of their own, not directly in the window, so their positions do
  // not shift with the height of the menu bar.
  EXPECT_EQ(qt_driver::WidgetOf(*form.GroupBox1)->parentWidget(), qt_driver::ClientAreaOf(form));
  EXPECT_EQ(qt_driver::WidgetOf(*form.Button1)->geometry(), QRect(16, 160, 49, 25));
  EXPECT_EQ(qt_driver::WidgetOf(*form.Edit2)->geometry(), QRect(72, 56, 393, 21));
  // The buddy is the control that gets the focus when the label's shortcut is pressed.
  EXPECT_EQ(static_cast<QLabel*>(qt_driver::WidgetOf(*form.Label1))->buddy(), qt_driver::WidgetOf(*form.Edit1));
  EXPECT_EQ(qt_driver::WidgetOf(form)->windowTitle(), "Small V1.0");
}

TEST_F(Forms, WindowIsFixedInSizeWithoutMaximiseButton) {
  TSmallForm form(nullptr);
  ShowActive(form);
  QWidget* window = qt_driver::WidgetOf(form);
  // Measured rather than written down, since it depends on the platform's style and font.
  const int menuHeight = qt_driver::MenuBarOf(*form.MainMenu1)->height();
  EXPECT_GT(menuHeight, 0);
  // The form's 200 are the client area alone and the menu bar comes on top: a bar 22 pixels high
  // gives a window of 523 by 222, with the client area starting at 22.
  EXPECT_EQ(window->size(), QSize(523, 200 + menuHeight));
  // Equal limits are what keep the user from resizing the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(qt_driver::ClientAreaOf(form)->geometry(), QRect(0, menuHeight, 523, 200));
  EXPECT_EQ(qt_driver::MenuBarOf(*form.MainMenu1)->parentWidget(), window);
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // The window's own settings do not leak into the menu's font.
  EXPECT_NE(qt_driver::MenuBarOf(*form.MainMenu1)->font().pixelSize(), window->font().pixelSize());
}

TEST_F(Forms, CentredOnTheScreenAtTheFirstShowingOnly) {
  TSmallForm form(nullptr);
  QWidget* window = qt_driver::WidgetOf(form);
  form.Show();
  const QRect screen = window->screen()->geometry();
  const QRect frame = window->frameGeometry();
  // The frame includes the borders and title bar. On a screen 1920 wide a frame of 523 starts at
  // (1920 - 523) / 2 = 698. A frame larger than the screen would give a negative offset, and the
  // maximum with 0 keeps its left edge on the screen.
  EXPECT_EQ(frame.left(), screen.left() + std::max(0, (screen.width() - frame.width()) / 2));
  EXPECT_EQ(frame.top(), screen.top() + std::max(0, (screen.height() - frame.height()) / 2));

  window->hide();
  // Stands for a user's move; the second Show must respect it and not centre again.
  window->move(5, 6);
  form.Show();
  EXPECT_EQ(window->pos(), QPoint(5, 6));
}

TEST_F(Forms, MenuDestroyedWhileTheFormLivesLeavesTheFormWithoutMenu) {
  TSmallForm form(nullptr);
  // The form has not been shown, so the bar may not be laid out yet; its size hint is the height
  // it will ask for.
  const int menuHeight = qt_driver::MenuBarOf(*form.MainMenu1)->sizeHint().height();
  ASSERT_GT(menuHeight, 0);
  // A sizeable window is not held by equal minimum and maximum sizes, so the heights below come
  // from the form's own sizing.
  form.SetProperty("BorderStyle", P::Ident("bsSizeable"));
  ASSERT_EQ(qt_driver::WidgetOf(form)->height(), 200 + menuHeight);

  delete form.MainMenu1;
  // Clears the form's field, which would otherwise point to the deleted menu. Menu() must turn
  // null without this help.
  form.MainMenu1 = nullptr;
  EXPECT_EQ(form.Menu(), nullptr);
  // The window is the client area alone now, also when it is sized again.
  EXPECT_EQ(qt_driver::WidgetOf(form)->height(), 200);
  // The window must follow exactly, 150 for 150; a remembered menu height would show up here as
  // extra.
  form.SetClientHeight(150);
  EXPECT_EQ(qt_driver::WidgetOf(form)->height(), 150);
  ShowActive(form);
  EXPECT_EQ(qt_driver::ClientAreaOf(form)->geometry().top(), 0);
}

// One way of closing a form; whichever is used, the window and Visible must agree afterwards.
struct CloseCase {
  const char* name;
  std::function<void(TForm& form)> close;
};

class FormClosing : public Forms, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FormClosing, HidesTheWindowAndVisibleSaysSo) {
  TSmallForm form(nullptr);
  // Needed before the close as well: windowHandle() is null until the window has been created in
  // the window system.
  ShowActive(form);
  ASSERT_TRUE(form.Visible());

  GetParam().close(form);
  EXPECT_FALSE(qt_driver::WidgetOf(form)->isVisible());
  EXPECT_FALSE(form.Visible());

  // Shown again, it is visible again.
  form.Show();
  EXPECT_TRUE(qt_driver::WidgetOf(form)->isVisible());
  EXPECT_TRUE(form.Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FormClosing,
    ::testing::Values(CloseCase{"ByCode", [](TForm& form) { form.Close(); }},
                      // The path of the title bar's close button: the window
                      // system asks the window to close.
                      CloseCase{"ByTheUser", [](TForm& form) { qt_driver::WidgetOf(form)->windowHandle()->close(); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(Forms, FocusStartsInTheFirstControlAndTabFollowsTabOrder) {
  TSmallForm form(nullptr);
  ShowActive(form);
  EXPECT_EQ(QApplication::focusWidget(), qt_driver::WidgetOf(*form.Edit1));

  // Presses Tab `count` times, each time on the widget that has the focus by then, and returns the
  // names of the widgets reached. It starts wherever the last call ended.
  auto tabs = [&](Qt::KeyboardModifiers modifiers, int count) {
    std::vector<std::string> visited;
    for (int i = 0; i < count; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
      visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    return visited;
  };
  // Must run before the first call of `tabs`, which reads these object names.
  for (TComponent* c : form.Components())
    if (auto* control = dynamic_cast<TControl*>(c)) qt_driver::WidgetOf(*control)->setObjectName(QString::fromStdString(c->Name()));

  // The hidden slider is passed over; the frame and label never stop Tab.
  EXPECT_EQ(tabs(Qt::NoModifier, 5),
            (std::vector<std::string>{"Edit2", "CheckBox1", "Button1", "Button2", "Edit1"}));
  // Five steps are a full round in either direction, so this run starts from Edit1 and ends there
  // again.
  EXPECT_EQ(tabs(Qt::ShiftModifier, 5),
            (std::vector<std::string>{"Button2", "Button1", "CheckBox1", "Edit2", "Edit1"}));

  form.TrackBar1->SetVisible(true);
  // Once visible, the slider takes its place between Edit2 and CheckBox1.
  EXPECT_EQ(tabs(Qt::NoModifier, 3), (std::vector<std::string>{"Edit2", "TrackBar1", "CheckBox1"}));
  form.TrackBar1->SetEnabled(false);
  // The last run ended on CheckBox1, so the focus is put back to the start of the chain.
  qt_driver::WidgetOf(*form.Edit1)->setFocus();
  EXPECT_EQ(tabs(Qt::NoModifier, 2), (std::vector<std::string>{"Edit2", "CheckBox1"}));

  EXPECT_EQ(qt_driver::WidgetOf(*form.GroupBox1)->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(qt_driver::WidgetOf(*form.Label1)->focusPolicy(), Qt::NoFocus);
}

TEST_F(Forms, HelpMenuOpensWithAltHAndAboutIsChosenWithA) {
  TSmallForm form(nullptr);
  ShowActive(form);
  QMenuBar* bar = qt_driver::MenuBarOf(*form.MainMenu1);
  // Stops the test here if the bar is empty, since the first action is read next.
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), "&Help");
  ASSERT_NE(bar->actions()[0]->menu(), nullptr);
  EXPECT_EQ(bar->actions()[0]->menu()->actions().size(), 1);
  EXPECT_EQ(qt_driver::ActionOf(*form.About1)->text(), "&About...");

  // Sent to the edit field and not to the bar: the shortcut must work from whichever control the
  // user is in.
  QTest::keyClick(qt_driver::WidgetOf(*form.Edit1), Qt::Key_H, Qt::AltModifier);
  // An ASSERT, because the popup is used right after; it may open only after further events.
  ASSERT_TRUE(vcl_testing::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  QWidget* popup = QApplication::activePopupWidget();
  EXPECT_EQ(popup, bar->actions()[0]->menu());
  // Without Alt, since an open menu takes the bare letter.
  QTest::keyClick(popup, Qt::Key_A);
  // The whole list is compared, so a handler that ran twice would fail too.
  EXPECT_EQ(form.calls, std::vector<std::string>{"About1Click"});
  EXPECT_TRUE(vcl_testing::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
}

TEST_F(Forms, AboutChosenFromTheMenuActionRunsItsHandler) {
  TSmallForm form(nullptr);
  // Goes round the keyboard and the popup, so a failure here points to the link between the action
  // and its handler.
  qt_driver::ActionOf(*form.About1)->trigger();
  EXPECT_EQ(form.calls, std::vector<std::string>{"About1Click"});
}

}  // namespace
