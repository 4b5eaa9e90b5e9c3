// Menus on the page (WebMenus.h).
#include "vcl/web/WebMenus.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "vcl/Text.h"

namespace vcl::web {

using namespace vcl::peers;

// The item is one holder with its button in it, and later its menu too, so that both move and go
// together when the holder is appended or removed.
WebMenuItem::WebMenuItem(MenuItemSink& sink) : sink_(sink), holder_(Make("div")), button_(Make("button")) {
  id_ = Register(this);
  SetText(button_, "type", "button");
  SetText(button_, "id", ElementId(id_));
  SetAttribute(button_, "role", "menuitem");
  // A desktop's menus are not in the Tab key's chain: Alt, F10 and the
  // access keys reach them.
  SetNumber(button_, "tabIndex", -1);
  Append(holder_, button_);
  Listen(button_, id_, "click keydown");
}

// The links are cut on both sides, so that neither the parent's list nor a child that outlives
// this item keeps a pointer to it.
WebMenuItem::~WebMenuItem() {
  Targets().erase(id_);
  if (parent_) std::erase(parent_->items_, this);
  for (WebMenuItem* item : items_) item->parent_ = nullptr;
  holder_.call<void>("remove");
}

void WebMenuItem::Add(MenuItemPeer& item) {
  // The menu is made with the first child. An undefined menu_ thus marks an item that is chosen,
  // not opened; once made, it stays even when Remove takes the last child.
  if (menu_.isUndefined()) {
    menu_ = Make("div", "varnick-menu");
    SetAttribute(menu_, "role", "menu");
    SetFlag(menu_, "hidden", true);
    SetAttribute(button_, "aria-haspopup", "menu");
    Append(holder_, menu_);
  }
  auto& web = static_cast<WebMenuItem&>(item);
  Append(menu_, web.holder_);
  web.parent_ = this;
  items_.push_back(&web);
}

void WebMenuItem::Remove(MenuItemPeer& item) {
  auto& web = static_cast<WebMenuItem&>(item);
  web.holder_.call<void>("remove");
  web.parent_ = nullptr;
  std::erase(items_, &web);
}

bool WebMenuItem::ChooseByKey(char32_t letter) {
  for (WebMenuItem* item : items_) {
    // A key_ of 0 means no access key and never matches. The first match wins, and its click takes
    // the same way as the mouse's.
    if (item->key_ && item->key_ == letter) {
      item->button_.call<void>("click");
      return true;
    }
  }
  return false;
}

void WebMenuItem::HandleEvent(const std::string& type, const val& event) {
  if (type == "keydown") {
    const std::string key = event["key"].as<std::string>();
    if (key == "Escape") {
      CloseMenus();
      GiveFocusBack();
      return;
    }
    if (event["ctrlKey"].as<bool>() || event["metaKey"].as<bool>()) return;
    // In an open menu, an item's access key chooses it, with Alt or without.
    if (parent_ && !parent_->menu_["hidden"].as<bool>()) {
      const std::u32string characters = text::Characters(key);
      // Named keys such as "Enter" or "ArrowDown" have several characters and are left to the
      // browser.
      if (characters.size() != 1) return;
      char32_t letter = characters[0];
      if (letter < 0x80) letter = static_cast<char32_t>(std::tolower(static_cast<int>(letter)));
      if (parent_->ChooseByKey(letter)) {
        event.call<void>("preventDefault");
        // Otherwise the key would bubble on to the window, whose handler would look for the same
        // letter among the bar's titles.
        event.call<void>("stopPropagation");
      }
      return;
    }
    // On a title of the bar, the arrow down opens its menu.
    if (key == "ArrowDown" && !menu_.isUndefined() && menu_["hidden"].as<bool>()) {
      event.call<void>("preventDefault");
      button_.call<void>("click");
    }
    return;
  }
  if (type != "click") return;
  if (!menu_.isUndefined()) {
    // Read before CloseMenus, which hides this menu too: a shown menu gives false here and stays
    // hidden, a hidden one gives true and is shown.
    const bool open = menu_["hidden"].as<bool>();
    CloseMenus();
    menu_.set("hidden", !open);
    if (open) {
      // Where the focus was before the menu, to go back to when it closes.
      KeepFocusBefore();
      // An item that opens a menu reports its opening, so that a handler can prepare it.
      sink_.UserChose();
      const val first = menu_.call<val>("querySelector", std::string("button"));
      if (!first.isNull()) first.call<void>("focus");
    }
    return;
  }
  // The menus close and the focus returns before the sink is told, so that a box its handler opens
  // notes the control, not a hidden menu button, as the place to go back to.
  CloseMenus();
  GiveFocusBack();
  sink_.UserChose();
}

// One value shared by all items and the bar; null means there is nothing to go back to.
val& WebMenuItem::FocusBefore() {
  static val before = val::null();
  return before;
}

void WebMenuItem::KeepFocusBefore() {
  const val before = val::module_property("varnickLastFocus");
  if (!before.isUndefined()) FocusBefore() = before;
}

void WebMenuItem::GiveFocusBack() {
  if (!FocusBefore().isNull()) FocusBefore().call<void>("focus");
  // Cleared once used, so that a later call does not pull the focus to an old place.
  FocusBefore() = val::null();
}

void WebMenuItem::CloseMenus() {
  // The search covers the whole page, whichever window a menu is in. Its result is a fixed list,
  // so hiding one menu does not shift the rest.
  const val open = Document().call<val>("querySelectorAll", std::string(".varnick-menu:not([hidden])"));
  const int count = open["length"].as<int>();
  for (int k = 0; k < count; ++k) open[k].set("hidden", true);
}

namespace {

// A click anywhere but on a menu closes the open menus, as on a desktop.
EM_JS(void, varnick_install_menus, (), {
  if (Module.varnickMenus) return;
  Module.varnickMenus = true;
  document.addEventListener('mousedown', function(event) {
    // A press on the bar is left to the click that follows: were an open menu hidden here, that
    // click would find it hidden and open it again.
    if (event.target.closest && event.target.closest('[role=menubar]')) return;
    document.querySelectorAll('.varnick-menu:not([hidden])').forEach(function(menu) { menu.hidden = true; });
  }, true);
});

}  // namespace

WebMainMenu::WebMainMenu() : bar_(Make("div", "varnick-menubar")) {
  SetAttribute(bar_, "role", "menubar");
  varnick_install_menus();
}

// Puts the focus on the first title without opening its menu. The earlier focus is kept first, for
// Escape to return to.
void WebMainMenu::Enter() {
  if (items_.empty()) return;
  WebMenuItem::CloseMenus();
  WebMenuItem::KeepFocusBefore();
  items_.front()->Button().call<void>("focus");
}

// No parent is set for a title, and by that WebMenuItem's key handling tells it from an item
// inside a menu.
void WebMainMenu::Add(MenuItemPeer& item) {
  auto& web = static_cast<WebMenuItem&>(item);
  Append(bar_, web.Holder());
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
