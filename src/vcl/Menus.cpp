#include "vcl/Menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/QtSupport.h"

namespace vcl {

struct TMainMenu::Impl {
  // The bar goes into a form's window, which deletes it if it goes first.
  QPointer<QMenuBar> bar;
};

struct TMenuItem::Impl {
  QAction* action = nullptr;
  // Made once the item gets items of its own; it then opens as a menu.
  QMenu* menu = nullptr;
};

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>()) {
  impl_->bar = new QMenuBar;
  // Menus keep the system's font, not the font of the window they are in:
  // every attribute of the application's font is set on the bar itself.
  QFont font = QApplication::font();
  font.setResolveMask(QFont::AllPropertiesResolved);
  impl_->bar->setFont(font);
}

TMainMenu::~TMainMenu() {
  for (TMenuItem* item : items_) item->parentMenu_ = nullptr;
  items_.clear();
  delete impl_->bar.data();
}

QMenuBar* TMainMenu::MenuBar() const { return impl_->bar.data(); }

void TMainMenu::Add(TMenuItem* item) {
  if (!item || item->parentMenu_ == this) return;
  item->Detach();
  items_.push_back(item);
  item->parentMenu_ = this;
  if (impl_->bar) impl_->bar->addAction(item->Action());
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>()) {
  impl_->action = new QAction;
  // A chosen command; items that open a menu are not triggered.
  QObject::connect(impl_->action, &QAction::triggered, impl_->action, [this] { InvokeGuarded(OnClick, this); });
}

TMenuItem::~TMenuItem() {
  Detach();
  for (TMenuItem* item : items_) item->parentItem_ = nullptr;
  items_.clear();
  delete impl_->action;  // leaves every menu and bar it is in
  delete impl_->menu;
}

QAction* TMenuItem::Action() const { return impl_->action; }

void TMenuItem::Detach() {
  if (parentMenu_) {
    std::erase(parentMenu_->items_, this);
    if (QMenuBar* bar = parentMenu_->MenuBar()) bar->removeAction(impl_->action);
    parentMenu_ = nullptr;
  }
  if (parentItem_) {
    std::erase(parentItem_->items_, this);
    if (parentItem_->impl_->menu) parentItem_->impl_->menu->removeAction(impl_->action);
    parentItem_ = nullptr;
  }
}

void TMenuItem::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  // The menu makes an access key of the '&' in the text.
  impl_->action->setText(detail::DisplayText(caption));
  if (impl_->menu) impl_->menu->setTitle(impl_->action->text());
}

void TMenuItem::Add(TMenuItem* item) {
  if (!item || item == this || item->parentItem_ == this) return;
  item->Detach();
  if (!impl_->menu) {
    impl_->menu = new QMenu;
    impl_->menu->setTitle(impl_->action->text());
    impl_->action->setMenu(impl_->menu);
    // An item that opens a menu reports its click as the menu opens, so that
    // a handler can prepare the commands in it.
    QObject::connect(impl_->menu, &QMenu::aboutToShow, impl_->menu, [this] { InvokeGuarded(OnClick, this); });
  }
  items_.push_back(item);
  item->parentItem_ = this;
  impl_->menu->addAction(item->Action());
}

void TMenuItem::Click() {
  if (impl_->action->isEnabled()) InvokeGuarded(OnClick, this);
}

void TMenuItem::SetProperty(const std::string& name, const PropValue& value) {
  if (name == "Caption")
    SetCaption(detail::StringValue(name, value));
  else
    TComponent::SetProperty(name, value);
}

void TMenuItem::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name == "OnClick")
    OnClick = std::move(handler);
  else
    TComponent::SetEvent(name, std::move(handler));
}

}  // namespace vcl
