// The Win32 peers of menus: the window's menu bar, and an item of a menu
// for each menu item (with a menu of its own once it has items). The form's
// peer shows the bar in its window and passes the menus' messages on.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "vcl/peers/MenuPeer.h"

namespace vcl::win32 {

class Win32MenuItem;

// Menu items by command id, and by the menu they open.
std::map<UINT, Win32MenuItem*>& ItemsById();
std::map<HMENU, Win32MenuItem*>& ItemsByMenu();

class Win32MainMenu : public peers::MainMenuPeer {
 public:
  Win32MainMenu() : bar(CreateMenu()) {}
  ~Win32MainMenu() override;
  Win32MainMenu(const Win32MainMenu&) = delete;
  Win32MainMenu& operator=(const Win32MainMenu&) = delete;
  void Add(peers::MenuItemPeer& item) override;
  void Remove(peers::MenuItemPeer& item) override;
  // The window whose bar this is, to redraw after a change.
  HWND shownIn = nullptr;
  const HMENU bar;
};

class Win32MenuItem : public peers::MenuItemPeer {
 public:
  explicit Win32MenuItem(peers::MenuItemSink& sink);
  ~Win32MenuItem() override;
  Win32MenuItem(const Win32MenuItem&) = delete;
  Win32MenuItem& operator=(const Win32MenuItem&) = delete;
  void SetCaption(const std::string& caption) override;
  void Add(peers::MenuItemPeer& peer) override;
  void Remove(peers::MenuItemPeer& peer) override;

  // Puts the item at the end of `container` (the bar `bar`, or a menu of
  // another item: bar null), out of wherever it was.
  void InsertInto(HMENU container, Win32MainMenu* bar);
  void TakeOut();
  void Chosen() { sink_.UserChose(); }
  // The menu the item opens (null when it opens none), as WM_INITMENUPOPUP
  // names it.
  HMENU SubMenu() const { return menu_; }
  // The bar this item is in goes away.
  void ForgetBar(const Win32MainMenu* bar);

  // The command id, as WM_COMMAND carries it.
  UINT id = 0;

 private:
  void Redraw();
  peers::MenuItemSink& sink_;
  std::wstring caption_;
  HMENU container_ = nullptr;
  Win32MainMenu* bar_ = nullptr;
  HMENU menu_ = nullptr;
};

}  // namespace vcl::win32
