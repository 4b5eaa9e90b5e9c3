/*
 * Keeps a tree of menus and items in step with a parallel tree of native peers. Add and Detach
 * change both sides together: the items_ list with the parent pointer, and the peer of the parent.
 * An item hangs under one parent at most, a menu or another item, because Add detaches it first.
 * Parents do not delete their items; a dying parent only detaches them.
 */
#include "vcl/Menus.h"

#include <algorithm>

#include "vcl/Dispatch.h"
#include "vcl/Properties.h"
#include "vcl/Text.h"
#include "vcl/peers/WidgetSet.h"

namespace vcl {

const ClassInfo& TMainMenu::StaticClass() {
  static const ClassInfo info{"TMainMenu", &TComponent::StaticClass(), &CreateComponent<TMainMenu>, {}, {}};
  return info;
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), peer_(peers::WidgetSet::Current().CreateMainMenu()) {}

TMainMenu::~TMainMenu() {
  // A form that shows this menu lets go of its bar while the bar stands.
  SendFreeNotifications();
  while (!items_.empty()) items_.back()->Detach();
  // Released last, since each Detach in the loop above still calls Remove on this peer.
  peer_.reset();
}

void TMainMenu::Add(TMenuItem* item) {
  // Adding an item again to the same menu changes nothing, so it keeps its place.
  if (!item || item->parentMenu_ == this) return;
  item->Detach();
  items_.push_back(item);
  item->parentMenu_ = this;
  peer_->Add(*item->peer_);
}

const ClassInfo& TMenuItem::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TMenuItem",
                              &TComponent::StaticClass(),
                              &CreateComponent<TMenuItem>,
                              {Property("Caption", &TMenuItem::SetCaption)},
                              {Event("OnClick", &TMenuItem::OnClick)}};
  return info;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), peer_(peers::WidgetSet::Current().CreateMenuItem(*this)) {}

TMenuItem::~TMenuItem() {
  // Must run while peer_ exists, because the parent's peer is handed *peer_ to remove.
  Detach();
  while (!items_.empty()) items_.back()->Detach();
  peer_.reset();
}

void TMenuItem::Detach() {
  if (parentMenu_) {
    // Erasing the item here is also what lets the destructors' loops end: each pass shortens the
    // list they test.
    std::erase(parentMenu_->items_, this);
    parentMenu_->peer_->Remove(*peer_);
    parentMenu_ = nullptr;
  }
  if (parentItem_) {
    std::erase(parentItem_->items_, this);
    parentItem_->peer_->Remove(*peer_);
    parentItem_ = nullptr;
  }
}

void TMenuItem::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  // The menu makes an access key of the '&' in the text.
  peer_->SetCaption(text::DisplayText(caption));
}

void TMenuItem::Add(TMenuItem* item) {
  if (!item || item == this || item->parentItem_ == this) return;
  item->Detach();
  items_.push_back(item);
  item->parentItem_ = this;
  peer_->Add(*item->peer_);
}

void TMenuItem::Click() { RaiseEvent(OnClick, this); }

void TMenuItem::UserChose() { InvokeGuarded(OnClick, this); }

namespace {

// The classes of this unit that a window description can name.
[[maybe_unused]] const bool kRegistered = (RegisterClasses({&TMainMenu::StaticClass(), &TMenuItem::StaticClass()}), true);

}  // namespace

}  // namespace vcl
