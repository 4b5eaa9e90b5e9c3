// Menus on the page (WebMenus.h).
#include "vcl/web/WebMenus.h"

#include <algorithm>
#include <memory>

namespace vcl::web {

using namespace vcl::peers;

WebMenuItem::WebMenuItem(MenuItemSink& sink) : sink_(sink), holder_(Make("div")), button_(Make("button")) {
  id_ = Register(this);
  button_.set("type", std::string("button"));
  button_.set("id", ElementId(id_));
  SetAttribute(button_, "role", "menuitem");
  holder_.call<void>("append", button_);
  Listen(button_, id_, "click keydown");
}

WebMenuItem::~WebMenuItem() {
  Targets().erase(id_);
  holder_.call<void>("remove");
}

void WebMenuItem::Add(MenuItemPeer& item) {
  if (menu_.isUndefined()) {
    menu_ = Make("div", "varnick-menu");
    SetAttribute(menu_, "role", "menu");
    menu_.set("hidden", true);
    SetAttribute(button_, "aria-haspopup", "menu");
    holder_.call<void>("append", menu_);
  }
  menu_.call<void>("append", static_cast<WebMenuItem&>(item).holder_);
}

void WebMenuItem::HandleEvent(const std::string& type, const val& event) {
  if (type == "keydown" && event["key"].as<std::string>() == "Escape") {
    CloseMenus();
    GiveFocusBack();
    return;
  }
  if (type != "click") return;
  if (!menu_.isUndefined()) {
    const bool open = menu_["hidden"].as<bool>();
    CloseMenus();
    menu_.set("hidden", !open);
    if (open) {
      // Where the focus was before the menu, to go back to when it closes.
      const val before = val::module_property("varnickLastFocus");
      if (!before.isUndefined()) FocusBefore() = before;
      // An item that opens a menu reports its opening, so that a handler can prepare it.
      sink_.UserChose();
      const val first = menu_.call<val>("querySelector", std::string("button"));
      if (!first.isNull()) first.call<void>("focus");
    }
    return;
  }
  CloseMenus();
  GiveFocusBack();
  sink_.UserChose();
}

val& WebMenuItem::FocusBefore() {
  static val before = val::null();
  return before;
}

void WebMenuItem::GiveFocusBack() {
  if (!FocusBefore().isNull()) FocusBefore().call<void>("focus");
  FocusBefore() = val::null();
}

void WebMenuItem::CloseMenus() {
  const val open = Document().call<val>("querySelectorAll", std::string(".varnick-menu:not([hidden])"));
  const int count = open["length"].as<int>();
  for (int k = 0; k < count; ++k) open[k].set("hidden", true);
}

WebMainMenu::WebMainMenu() : bar_(Make("div", "varnick-menubar")) {
  SetAttribute(bar_, "role", "menubar");
}

void WebMainMenu::Add(MenuItemPeer& item) {
  auto& web = static_cast<WebMenuItem&>(item);
  bar_.call<void>("append", web.Holder());
  items_.push_back(&web);
}

void WebMainMenu::Remove(MenuItemPeer& item) {
  auto& web = static_cast<WebMenuItem&>(item);
  web.Holder().call<void>("remove");
  std::erase(items_, &web);
}

bool WebMainMenu::AccessKey(char32_t letter) {
  for (WebMenuItem* item : items_) {
    if (item->Key() == letter) {
      item->Button().call<void>("click");
      return true;
    }
  }
  return false;
}

std::unique_ptr<MainMenuPeer> MakeMainMenu() { return std::make_unique<WebMainMenu>(); }
std::unique_ptr<MenuItemPeer> MakeMenuItem(MenuItemSink& sink) { return std::make_unique<WebMenuItem>(sink); }

}  // namespace vcl::web
