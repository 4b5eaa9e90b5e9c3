// The Win32 peers of the menu bar and its items.
#include <windows.h>

#include <map>

#include "vcl/Menus.h"
#include "vcl/win32/Win32Forms.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl::win32 {

// Never destroyed, like the registry of forms: an item held by a static
// object leaves them at the program's end.
std::map<UINT, Win32MenuItem*>& ItemsById() {
  static auto* const items = new std::map<UINT, Win32MenuItem*>;
  return *items;
}

std::map<HMENU, Win32MenuItem*>& ItemsByMenu() {
  static auto* const items = new std::map<HMENU, Win32MenuItem*>;
  return *items;
}

Win32MainMenu::~Win32MainMenu() {
  // Items still in the bar keep their own menus; the bar goes alone.
  while (GetMenuItemCount(bar) > 0) RemoveMenu(bar, 0, MF_BYPOSITION);
  for (auto& entry : ItemsById()) entry.second->ForgetBar(this);
  if (shownIn) ::SetMenu(shownIn, nullptr);
  DestroyMenu(bar);
}

void Win32MainMenu::Add(peers::MenuItemPeer& item) { static_cast<Win32MenuItem&>(item).InsertInto(bar, this); }
void Win32MainMenu::Remove(peers::MenuItemPeer& item) { static_cast<Win32MenuItem&>(item).TakeOut(); }

HMENU MenuOf(const TMainMenu& menu) {
  const auto* peer = dynamic_cast<const Win32MainMenu*>(menu.Peer());
  return peer ? peer->bar : nullptr;
}

UINT CommandOf(const TMenuItem& item) {
  const auto* peer = dynamic_cast<const Win32MenuItem*>(item.Peer());
  return peer ? peer->id : 0;
}

HMENU SubMenuOf(const TMenuItem& item) {
  const auto* peer = dynamic_cast<const Win32MenuItem*>(item.Peer());
  return peer ? peer->SubMenu() : nullptr;
}

}  // namespace vcl::win32
