// What the tests of the Qt widget set (and the window tests on it) read the
// native widgets by: each found from the peer that a component holds, the
// handle the seam already gives. The widget set itself keeps no such hook.
#pragma once

class QAction;
class QMenuBar;
class QWidget;

namespace vcl {
class TControl;
class TForm;
class TMainMenu;
class TMenuItem;
}  // namespace vcl

namespace qt_driver {

// The widget that shows a control (null for a control of another widget set).
QWidget* WidgetOf(const vcl::TControl& control);
// The widget that a form's controls go into.
QWidget* ClientAreaOf(const vcl::TForm& form);
// The bar that shows a menu, and the action that stands for a menu item.
QMenuBar* MenuBarOf(const vcl::TMainMenu& menu);
QAction* ActionOf(const vcl::TMenuItem& item);

}  // namespace qt_driver
