// The window on the page: a box with a title bar, the menu bar and the
// client area the controls are placed in.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/web_files.h"
#include "vcl/Text.h"
#include "vcl/web/WebControl.h"
#include "vcl/web/WebMenus.h"

namespace vcl::web {
namespace {

using namespace vcl::peers;

std::optional<IndexedImage>& ApplicationIcon() {
  static std::optional<IndexedImage> icon;
  return icon;
}

// The options of focus() that leave the page where it is scrolled.
const val& FocusWithoutScrolling() {
  static const val options = [] {
    val options = val::object();
    options.set("preventScroll", true);
    return options;
  }();
  return options;
}

std::vector<class WebForm*>& Forms() {
  static std::vector<WebForm*> forms;
  return forms;
}

class WebForm : public WebControl, public FormPeer {
 public:
  explicit WebForm(FormSink& sink)
      : WebControl(Make("div", "varnick-window")), sink_(sink), title_(Make("div", "varnick-titlebar")),
        icon_(Make("canvas")), caption_(Make("span")), client_(Make("div", "varnick-client")) {
    SetAttribute(Outer(), "role", "application");
    SetNumber(icon_, "width", IndexedImage::kSide);
    SetNumber(icon_, "height", IndexedImage::kSide);
    SetAttribute(icon_, "aria-hidden", "true");
    const std::string captionId = ElementId(Id()) + "-caption";
    SetText(caption_, "id", captionId);
    SetAttribute(Outer(), "aria-labelledby", captionId);
    Append(title_, icon_);
    Append(title_, caption_);
    Append(Outer(), title_);
    Append(Outer(), client_);
    Style(Outer(), "display", "none");
    Append(Document()["body"], Outer());
    ShowIcon();
    Listen("keydown keyup dragover drop");
    Forms().push_back(this);
  }
  ~WebForm() override { std::erase(Forms(), this); }

  const val& ClientArea() const override { return client_; }
  void ShowIcon() {
    if (ApplicationIcon()) DrawImage(icon_, *ApplicationIcon());
  }

  void SetParent(ControlPeer*) override {}
  void SetBounds(const Rect& bounds) override {
    Style(Outer(), "left", Px(bounds.left));
    Style(Outer(), "top", Px(bounds.top));
  }
  void SetVisible(bool visible) override {
    if (visible && !visible_) {
      sink_.AboutToShow();
      Style(Outer(), "display", "");
      // Only a window on the page has a size to centre by.
      if (centred_) Centre();
    } else if (!visible) {
      Style(Outer(), "display", "none");
    }
    visible_ = visible;
  }
  void SetCaption(const std::string& caption) override { SetText(caption_, "textContent", caption); }
  void SetClientSize(Size size) override {
    Style(client_, "width", Px(size.width));
    Style(client_, "height", Px(size.height));
  }
  void SetFrame(const WindowFrame&) override {}
  void SetColor(WindowColor color) override {
    Style(client_, "background", color == WindowColor::Window ? "#ffffff" : "");
  }
  // Only a window on the page has a size to centre by: a hidden one is
  // centred when it is shown.
  void CentreOnScreen() override {
    centred_ = true;
    if (visible_) Centre();
  }
  void SetMenu(MainMenuPeer* menu) override {
    if (menu_) menu_->Bar().call<void>("remove");
    menu_ = static_cast<WebMainMenu*>(menu);
    if (menu_) Outer().call<void>("insertBefore", menu_->Bar(), client_);
  }
  void SetTabChain(const std::vector<ControlPeer*>& chain) override {
    int index = 1;
    for (ControlPeer* peer : chain) {
      if (auto* web = dynamic_cast<WebControl*>(peer)) web->SetTabIndex(index++);
    }
  }
  void Activate(bool) override {
    const val active = Document()["activeElement"];
    // As a desktop's window comes to the front: the page does not scroll to it.
    if (active.isNull() || !Outer().call<bool>("contains", active)) Outer().call<void>("focus", FocusWithoutScrolling());
  }
  void Close() override {
    if (!visible_) return;
    SetVisible(false);
    sink_.Closed();
  }

  void HandleEvent(const std::string& type, const val& event) override {
    if (type == "dragover" || type == "drop") {
      DragAndDrop(type, event);
      return;
    }
    if (type != "keydown" && type != "keyup") return;
    const std::string key = event["key"].as<std::string>();
    if (MenuBarKey(type, key, event)) return;
    if (type != "keydown") return;
    if (key == "Tab" && !event["altKey"].as<bool>() && !event["ctrlKey"].as<bool>()) {
      if (WrapTab(event["shiftKey"].as<bool>())) event.call<void>("preventDefault");
      return;
    }
    const bool onBar = menu_ && menu_->Bar().call<bool>("contains", Document()["activeElement"]);
    if ((!event["altKey"].as<bool>() && !onBar) || event["ctrlKey"].as<bool>()) return;
    const std::u32string characters = text::Characters(key);
    if (characters.size() != 1) return;
    char32_t letter = characters[0];
    if (letter < 0x80) letter = static_cast<char32_t>(std::tolower(static_cast<int>(letter)));
    event.call<void>("preventDefault");
    // On the menu bar, a title's letter alone opens its menu.
    if (onBar) {
      menu_->AccessKey(letter);
      return;
    }
    // The first control in the window, in the page's order, that shows the
    // letter as its access key takes it; then the menu bar.
    const val all = client_.call<val>("querySelectorAll", "[id^=" + std::string(kElementIdPrefix) + "]");
    const int count = all["length"].as<int>();
    for (int k = 0; k < count; ++k) {
      const std::string id = all[k]["id"].as<std::string>();
      const auto found = Targets().find(TargetOfElementId(id));
      auto* control = found == Targets().end() ? nullptr : dynamic_cast<WebControl*>(found->second);
      if (control && control->AccessKey(letter)) return;
    }
    if (menu_) menu_->AccessKey(letter);
  }

 private:
  // A file dragged over the window may be dropped; dropped, it is a picked
  // file of the page (with its handle, where the browser gives one, so that
  // it can be written in place).
  // Tab from the window's last control goes to its first, and Shift+Tab from
  // the first to the last, as the Tab key goes round a desktop's window; true
  // when it went round.
  bool WrapTab(bool back) {
    const val all = client_.call<val>("querySelectorAll", std::string("[tabindex]"));
    std::vector<std::pair<int, val>> chain;
    for (int k = 0; k < all["length"].as<int>(); ++k) {
      const val element = all[k];
      const int index = element["tabIndex"].as<int>();
      if (index <= 0 || element["disabled"].as<bool>() || element["offsetParent"].isNull()) continue;
      chain.emplace_back(index, element);
    }
    if (chain.empty()) return false;
    std::stable_sort(chain.begin(), chain.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const val active = Document()["activeElement"];
    const val& from = back ? chain.front().second : chain.back().second;
    if (!active.strictlyEquals(from)) return false;
    (back ? chain.back().second : chain.front().second).call<void>("focus");
    return true;
  }

  // Alt pressed and let go alone, or F10, takes the focus to the menu bar;
  // true when the key was that.
  bool MenuBarKey(const std::string& type, const std::string& key, const val& event) {
    if (type == "keydown") altAlone_ = key == "Alt" && !event["repeat"].as<bool>();
    const bool modified = event["shiftKey"].as<bool>() || event["ctrlKey"].as<bool>() || event["metaKey"].as<bool>();
    const bool f10 = type == "keydown" && key == "F10" && !modified && !event["altKey"].as<bool>();
    const bool alt = type == "keyup" && key == "Alt" && altAlone_ && !modified;
    if (type == "keyup") altAlone_ = false;
    if (!menu_ || (!f10 && !alt)) return false;
    event.call<void>("preventDefault");
    menu_->Enter();
    return true;
  }

  void DragAndDrop(const std::string& type, const val& event) {
    val transfer = event["dataTransfer"];
    if (transfer.isNull() || transfer.isUndefined()) return;
    if (!transfer["types"].call<bool>("includes", std::string("Files"))) return;
    event.call<void>("preventDefault");
    if (type == "dragover") {
      transfer.set("dropEffect", std::string("copy"));
      return;
    }
    const val items = transfer["items"];
    for (int k = 0; k < items["length"].as<int>(); ++k) {
      const val item = items[k];
      if (item["kind"].as<std::string>() != "file") continue;
      // Both asked for now: the items are there only while the event is.
      const val file = item.call<val>("getAsFile");
      const val handle = item["getAsFileSystemHandle"].isUndefined() ? val::null()
                                                                      : item.call<val>("getAsFileSystemHandle");
      if (file.isNull()) return;
      std::optional<val> given;
      if (!handle.isNull()) given = platform::web::Await(handle);
      const bool isFile = given && !given->isNull() && given->operator[]("kind").as<std::string>() == "file";
      sink_.FileDropped(platform::web::AddPickedFile(file, isFile ? *given : val::undefined()));
      return;
    }
  }

  void Centre() {
    const val window = val::global("window");
    const int width = Outer()["offsetWidth"].as<int>();
    const int height = Outer()["offsetHeight"].as<int>();
    Style(Outer(), "left", Px(std::max(0, (window["innerWidth"].as<int>() - width) / 2)));
    Style(Outer(), "top", Px(std::max(0, (window["innerHeight"].as<int>() - height) / 2)));
  }

  FormSink& sink_;
  val title_;
  val icon_;
  val caption_;
  val client_;
  WebMainMenu* menu_ = nullptr;
  bool visible_ = false;
  bool centred_ = false;
  bool altAlone_ = false;  // Alt is down, and no other key came since
};

}  // namespace

void ShowIconInWindows(const IndexedImage& image) {
  ApplicationIcon() = image;
  for (WebForm* form : Forms()) form->ShowIcon();
}

std::unique_ptr<FormPeer> MakeForm(FormSink& sink) { return std::make_unique<WebForm>(sink); }

}  // namespace vcl::web
