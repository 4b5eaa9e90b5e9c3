// The menu bar and its items.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/peers/MenuPeer.h"

namespace vcl {

class TMenuItem;

class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  void Add(TMenuItem* item);
  const std::vector<TMenuItem*>& Items() const { return items_; }
  // The bar that shows the menu; a form installs it above its client area.
  peers::MainMenuPeer* Peer() const { return peer_.get(); }

 private:
  friend class TMenuItem;
  std::vector<TMenuItem*> items_;
  std::unique_ptr<peers::MainMenuPeer> peer_;
};

class TMenuItem : public TComponent, public peers::MenuItemSink {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  TNotifyEvent OnClick;
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  void Add(TMenuItem* item);
  const std::vector<TMenuItem*>& Items() const { return items_; }
  // Chooses the item as the user would.
  void Click();
  // The native item; for widget sets' own tests and the library itself.
  peers::MenuItemPeer* Peer() const { return peer_.get(); }

  // From the peer.
  void UserChose() override;

 private:
  friend class TMainMenu;
  void Detach();
  AnsiString caption_;
  std::vector<TMenuItem*> items_;
  TMainMenu* parentMenu_ = nullptr;
  TMenuItem* parentItem_ = nullptr;
  std::unique_ptr<peers::MenuItemPeer> peer_;
};

}  // namespace vcl
