// The peers of the menu bar and its items.
#pragma once

#include <string>

namespace vcl::peers {

class MenuItemSink {
 public:
  // The user chose the item (a command), or opened it (an item with a menu
  // of its own reports its opening, so that a handler can prepare it).
  virtual void UserChose() = 0;

 protected:
  ~MenuItemSink() = default;
};

class MenuItemPeer {
 public:
  virtual ~MenuItemPeer() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // Appends `item` to the menu this item opens (made on the first).
  virtual void Add(MenuItemPeer& item) = 0;
  virtual void Remove(MenuItemPeer& item) = 0;
};

class MainMenuPeer {
 public:
  virtual ~MainMenuPeer() = default;
  virtual void Add(MenuItemPeer& item) = 0;
  virtual void Remove(MenuItemPeer& item) = 0;
};

}  // namespace vcl::peers
