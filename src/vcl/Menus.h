// The menu bar and its items.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Classes.h"

class QAction;
class QMenuBar;

namespace vcl {

class TMenuItem;

class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;
  void Add(TMenuItem* item);
  const std::vector<TMenuItem*>& Items() const { return items_; }
  // The bar that shows the menu; a form installs it above its client area.
  // For tests and for the library itself.
  QMenuBar* MenuBar() const;

 private:
  friend class TMenuItem;
  std::vector<TMenuItem*> items_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  TNotifyEvent OnClick;
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  void Add(TMenuItem* item);
  const std::vector<TMenuItem*>& Items() const { return items_; }
  // Chooses the item as the user would.
  void Click();
  void SetProperty(const std::string& name, const PropValue& value) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;
  // The action that stands for the item in its menu or menu bar. For tests
  // and for the library itself.
  QAction* Action() const;

 private:
  friend class TMainMenu;
  void Detach();
  AnsiString caption_;
  std::vector<TMenuItem*> items_;
  TMainMenu* parentMenu_ = nullptr;
  TMenuItem* parentItem_ = nullptr;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vcl
