// The Qt peers of menus: the window's menu bar, and an action for each item.
#include <QApplication>
#include <QMenu>

#include "vcl/qt/QtControl.h"
#include "vcl/qt/QtMenus.h"

namespace vcl::qt {

QtMainMenu::QtMainMenu() : bar(new QMenuBar) {
  // Menus keep the system's font, not the font of the window they are in:
  // every attribute of the application's font is set on the bar itself.
  QFont font = QApplication::font();
  font.setResolveMask(QFont::AllPropertiesResolved);
  bar->setFont(font);
}

QtMainMenu::~QtMainMenu() { delete bar; }

void QtMainMenu::Add(peers::MenuItemPeer& item) { bar->addAction(static_cast<QtMenuItem&>(item).action); }
void QtMainMenu::Remove(peers::MenuItemPeer& item) { bar->removeAction(static_cast<QtMenuItem&>(item).action); }

QtMenuItem::QtMenuItem(peers::MenuItemSink& sink) : sink_(sink), action(new QAction) {
  // A chosen command; items that open a menu are not triggered.
  QObject::connect(action, &QAction::triggered, action, [this] { sink_.UserChose(); });
}

QtMenuItem::~QtMenuItem() {
  delete action;  // leaves every menu and bar it is in
  delete menu_;
}

void QtMenuItem::SetCaption(const std::string& caption) {
  // The menu makes an access key of the '&' in the text.
  action->setText(FromUtf8(caption));
  if (menu_) menu_->setTitle(action->text());
}

void QtMenuItem::Add(peers::MenuItemPeer& item) {
  if (!menu_) {
    menu_ = new QMenu;
    menu_->setTitle(action->text());
    action->setMenu(menu_);
    // An item that opens a menu reports its opening as a click.
    QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] { sink_.UserChose(); });
  }
  menu_->addAction(static_cast<QtMenuItem&>(item).action);
}

void QtMenuItem::Remove(peers::MenuItemPeer& item) {
  if (menu_) menu_->removeAction(static_cast<QtMenuItem&>(item).action);
}

std::unique_ptr<peers::MainMenuPeer> MakeMainMenu() { return std::make_unique<QtMainMenu>(); }
std::unique_ptr<peers::MenuItemPeer> MakeMenuItem(peers::MenuItemSink& sink) {
  return std::make_unique<QtMenuItem>(sink);
}

}  // namespace vcl::qt
