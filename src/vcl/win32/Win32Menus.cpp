// The Win32 peers of the menu bar and its items.
#include <windows.h>

#include <map>

#include "vcl/win32/Win32Control.h"
#include "vcl/win32/Win32Menus.h"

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
  // Each item directly in this bar drops its handle to it, so a later TakeOut or destructor does
  // not call RemoveMenu on a destroyed menu.
  for (auto& entry : ItemsById()) entry.second->ForgetBar(this);
  // Detached first, because DestroyMenu must not take a menu that a window still shows.
  if (shownIn) ::SetMenu(shownIn, nullptr);
  DestroyMenu(bar);
}

void Win32MainMenu::Add(peers::MenuItemPeer& item) { static_cast<Win32MenuItem&>(item).InsertInto(bar, this); }
void Win32MainMenu::Remove(peers::MenuItemPeer& item) { static_cast<Win32MenuItem&>(item).TakeOut(); }

Win32MenuItem::Win32MenuItem(peers::MenuItemSink& sink) : sink_(sink) {
  static UINT next = 1000;  // above IDOK and friends, which the dialog manager sends
  id = next++;
  ItemsById()[id] = this;
}

Win32MenuItem::~Win32MenuItem() {
  // Taking the entry out leaves menu_ alive, so the DestroyMenu below is its single release.
  if (container_) RemoveMenu(container_, id, MF_BYCOMMAND);
  ItemsById().erase(id);
  if (menu_) {
    ItemsByMenu().erase(menu_);
    DestroyMenu(menu_);
  }
}

void Win32MenuItem::SetCaption(const std::string& caption) {
  caption_ = DisplayWide(caption);
  // Outside a container the caption is only stored; InsertInto hands it over later.
  if (!container_) return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = caption_.data();
  SetMenuItemInfoW(container_, id, FALSE, &info);
  Redraw();
}

void Win32MenuItem::Add(peers::MenuItemPeer& peer) {
  // The popup is made with the first child, so an item without children stays a plain command. An
  // entry already in a container gets the popup here; otherwise InsertInto attaches it.
  if (!menu_) {
    menu_ = CreatePopupMenu();
    ItemsByMenu()[menu_] = this;
    if (container_) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_SUBMENU;
      info.hSubMenu = menu_;
      SetMenuItemInfoW(container_, id, FALSE, &info);
    }
  }
  static_cast<Win32MenuItem&>(peer).InsertInto(menu_, nullptr);
}

void Win32MenuItem::Remove(peers::MenuItemPeer& peer) { static_cast<Win32MenuItem&>(peer).TakeOut(); }

void Win32MenuItem::InsertInto(HMENU container, Win32MainMenu* bar) {
  // Leaving the old place comes before the count is taken, so adding an item again moves it to the
  // end: of three items in one container, the first leaves, the count is 2, and it goes in at
  // position 2, the last.
  TakeOut();
  container_ = container;
  bar_ = bar;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | (menu_ ? MIIM_SUBMENU : 0);
  info.fType = MFT_STRING;
  info.wID = id;
  info.dwTypeData = caption_.data();
  info.hSubMenu = menu_;
  InsertMenuItemW(container_, static_cast<UINT>(GetMenuItemCount(container_)), TRUE, &info);
  Redraw();
}

void Win32MenuItem::TakeOut() {
  if (!container_) return;
  RemoveMenu(container_, id, MF_BYCOMMAND);  // keeps the item's own menu
  // Must run before bar_ is cleared, since Redraw finds the window through it.
  Redraw();
  container_ = nullptr;
  bar_ = nullptr;
}

void Win32MenuItem::ForgetBar(const Win32MainMenu* bar) {
  if (bar_ != bar) return;
  bar_ = nullptr;
  container_ = nullptr;
}

void Win32MenuItem::Redraw() {
  // The system does not repaint a changed bar by itself. Items in popups have a null bar_ and need
  // no redraw here.
  if (bar_ && bar_->shownIn) DrawMenuBar(bar_->shownIn);
}

std::unique_ptr<peers::MainMenuPeer> MakeMainMenu() { return std::make_unique<Win32MainMenu>(); }
std::unique_ptr<peers::MenuItemPeer> MakeMenuItem(peers::MenuItemSink& sink) {
  return std::make_unique<Win32MenuItem>(sink);
}

}  // namespace vcl::win32
