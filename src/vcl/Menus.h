// The menu bar and its items.
#pragma once

#include "vcl/Classes.h"

namespace vcl {

class TMenuItem;

class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;
  void Add(TMenuItem* item);
  const std::vector<TMenuItem*>& Items() const { return items_; }

 private:
  std::vector<TMenuItem*> items_;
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

 private:
  AnsiString caption_;
  std::vector<TMenuItem*> items_;
};

}  // namespace vcl
