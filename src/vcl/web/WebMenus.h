// Menus on the page: a menu bar of buttons, each menu a box of buttons below
// its title that opens and closes in place.
#pragma once

#include <string>
#include <vector>

#include "vcl/web/WebControl.h"

namespace vcl::web {

// A menu item: its button in the bar or in its menu, and the menu it opens
// (when it has items of its own).
class WebMenuItem : public peers::MenuItemPeer, public EventTarget {
 public:
  explicit WebMenuItem(peers::MenuItemSink& sink);
  ~WebMenuItem() override;
  void SetCaption(const std::string& caption) override { key_ = ShowCaption(button_, caption, true); }
  void Add(peers::MenuItemPeer& item) override;
  void Remove(peers::MenuItemPeer& item) override { static_cast<WebMenuItem&>(item).holder_.call<void>("remove"); }
  void HandleEvent(const std::string& type, const val& event) override;

  // The letter of the caption's access key (lower case), or 0.
  char32_t Key() const { return key_; }
  const val& Holder() const { return holder_; }
  const val& Button() const { return button_; }

  // Closes every open menu; gives the focus back to where it was before a
  // menu opened.
  static void CloseMenus();
  static void GiveFocusBack();

 private:
  static val& FocusBefore();

  peers::MenuItemSink& sink_;
  val holder_;
  val button_;
  val menu_ = val::undefined();
  int id_ = 0;
  char32_t key_ = 0;
};

// The menu bar of a window.
class WebMainMenu : public peers::MainMenuPeer {
 public:
  WebMainMenu();
  ~WebMainMenu() override { bar_.call<void>("remove"); }
  void Add(peers::MenuItemPeer& item) override;
  void Remove(peers::MenuItemPeer& item) override;
  const val& Bar() const { return bar_; }
  // Alt and the letter of a title opens its menu.
  bool AccessKey(char32_t letter);

 private:
  val bar_;
  std::vector<WebMenuItem*> items_;
};

}  // namespace vcl::web
