// The Qt peers of menus: a menu bar for the main menu, an action for each
// item (and a menu of its own once it has items). The form's peer puts the
// bar into its window.
#pragma once

#include <QAction>
#include <QMenuBar>

#include "vcl/peers/MenuPeer.h"

class QMenu;

namespace vcl::qt {

class QtMainMenu : public peers::MainMenuPeer {
 public:
  QtMainMenu();
  ~QtMainMenu() override;
  QtMainMenu(const QtMainMenu&) = delete;
  QtMainMenu& operator=(const QtMainMenu&) = delete;
  void Add(peers::MenuItemPeer& item) override;
  void Remove(peers::MenuItemPeer& item) override;

  QMenuBar* const bar;
};

class QtMenuItem : public peers::MenuItemPeer {
 public:
  explicit QtMenuItem(peers::MenuItemSink& sink);
  ~QtMenuItem() override;
  QtMenuItem(const QtMenuItem&) = delete;
  QtMenuItem& operator=(const QtMenuItem&) = delete;
  void SetCaption(const std::string& caption) override;
  void Add(peers::MenuItemPeer& item) override;
  void Remove(peers::MenuItemPeer& item) override;

 private:
  peers::MenuItemSink& sink_;

 public:
  QAction* const action;

 private:
  QMenu* menu_ = nullptr;
};

}  // namespace vcl::qt
