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
  void Remove(peers::MenuItemPeer& item) override;
  void HandleEvent(const std::string& type, const val& event) override;

  // The letter of the caption's access key (lower case), or 0.
  char32_t Key() const { return key_; }
  const val& Holder() const { return holder_; }
  const val& Button() const { return button_; }

  // Closes every open menu; gives the focus back to where it was before a
  // menu opened, or the menu bar took it.
  static void CloseMenus();
  static void GiveFocusBack();
  // Keeps where the focus is now, to give it back later.
  static void KeepFocusBefore();

 private:
  static val& FocusBefore();
  // Chooses the item of this item's menu that shows `letter` as its access key.
  bool ChooseByKey(char32_t letter);

  peers::MenuItemSink& sink_;
  val holder_;
  val button_;
  val menu_ = val::undefined();
  WebMenuItem* parent_ = nullptr;
  std::vector<WebMenuItem*> items_;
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
  // Alt alone or F10: the focus goes to the bar's first title, as a desktop
  // highlights its menu bar.
  void Enter();

 private:
  val bar_;
  std::vector<WebMenuItem*> items_;
};

}  // namespace vcl::web
