// What the files of the web widget set share: the page's elements, the one
// entry point of its events (varnick_web_event, which hands each event to
// its target), and the base of every control's peer.
//
// Modal calls (message boxes, file pickers) wait for their answer through
// platform::web::Await, so the window's handlers run as they do on the
// desktop. While one waits, the page's input goes nowhere: the box is
// modal, and a second handler may not start in the middle of the first.
#include "vcl/web/WebControl.h"

#include <emscripten.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/utf8.h"
#include "platform/web_files.h"
#include "vcl/Text.h"

namespace vcl::web {

val Document() { return val::global("document"); }

val Make(const char* tag, const char* className) {
  val element = Document().call<val>("createElement", std::string(tag));
  if (className) element.set("className", std::string(className));
  return element;
}

void Style(const val& element, const char* property, const std::string& value) {
  element["style"].call<void>("setProperty", std::string(property), value);
}

std::string Px(int value) { return std::to_string(value) + "px"; }

void SetAttribute(const val& element, const char* name, const std::string& value) {
  element.call<void>("setAttribute", std::string(name), value);
}

void SetAttribute(const val& element, const char* name, const val& value) {
  element.call<void>("setAttribute", std::string(name), value);
}

std::map<int, EventTarget*>& Targets() {
  static std::map<int, EventTarget*> targets;
  return targets;
}

int Register(EventTarget* target) {
  static int next = 1;
  Targets()[next] = target;
  return next++;
}

std::string ElementId(int id) { return std::string(kElementIdPrefix) + std::to_string(id); }

int TargetOfElementId(const std::string& elementId) {
  if (!elementId.starts_with(kElementIdPrefix)) return 0;
  return std::atoi(elementId.c_str() + kElementIdPrefix.size());
}

peers::ApplicationSink*& ApplicationSinkOf() {
  static peers::ApplicationSink* sink = nullptr;
  return sink;
}

namespace {

// Makes the page call varnick_web_event for each of the event types on the
// element, with the target's number.
EM_JS(void, varnick_listen, (emscripten::EM_VAL element, int id, const char* types), {
  const node = Emval.toValue(element);
  for (const type of UTF8ToString(types).split(' ')) {
    node.addEventListener(type, function(event) {
      if (!Module.varnickEnded) Module._varnick_web_event(id, Emval.toHandle(event));
    });
  }
});

}  // namespace

void Listen(const val& element, int id, const char* types) { varnick_listen(element.as_handle(), id, types); }

}  // namespace vcl::web

extern "C" EMSCRIPTEN_KEEPALIVE void varnick_web_event(int id, emscripten::EM_VAL handle) {
  const emscripten::val event = emscripten::val::take_ownership(handle);
  using namespace vcl::web;
  const auto found = Targets().find(id);
  if (found == Targets().end()) return;
  if (platform::web::Waiting()) {
    // A modal call waits: the page takes no input meanwhile.
    const std::string type = event["type"].as<std::string>();
    if (type != "focus" && type != "blur" && event["cancelable"].as<bool>()) event.call<void>("preventDefault");
    return;
  }
  try {
    found->second->HandleEvent(event["type"].as<std::string>(), event);
  } catch (...) {
    // Every handler of the class library catches its own failures; one that
    // escapes the widget set's glue is shown as the system shows it.
    if (ApplicationSinkOf()) ApplicationSinkOf()->HandleException();
  }
  platform::web::RemoveUnwrittenTargets();
}

namespace vcl::web {

using namespace vcl::peers;

WebControl::WebControl(val element) : element_(std::move(element)), id_(Register(this)) {
  element_.set("id", ElementId(id_));
}

WebControl::~WebControl() {
  Targets().erase(id_);
  element_.call<void>("remove");
}

void WebControl::SetParent(ControlPeer* parent) {
  if (auto* web = dynamic_cast<WebControl*>(parent)) {
    web->ClientArea().call<void>("appendChild", element_);
  } else {
    element_.call<void>("remove");
  }
}

void WebControl::SetBounds(const Rect& bounds) {
  Style(element_, "left", Px(bounds.left));
  Style(element_, "top", Px(bounds.top));
  Style(element_, "width", Px(bounds.width));
  Style(element_, "height", Px(bounds.height));
}

void WebControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Inner().set("disabled", !enabled);
  element_["classList"].call<void>("toggle", std::string("varnick-disabled"), !enabled);
}

void WebControl::SetVisible(bool visible) { Style(element_, "display", visible ? "" : "none"); }

void WebControl::SetFont(const FontSpec& font) {
  if (font.name) Style(element_, "font-family", "\"" + *font.name + "\", \"Microsoft Sans Serif\", Tahoma, Arial, \"Liberation Sans\", sans-serif");
  if (font.height) {
    Style(element_, "font-size", Px(*font.height));
  } else if (font.pointSize) {
    Style(element_, "font-size", std::to_string(*font.pointSize) + "pt");
  }
  if (font.style) {
    Style(element_, "font-weight", (*font.style & fsBold) ? "bold" : "normal");
    Style(element_, "font-style", (*font.style & fsItalic) ? "italic" : "normal");
    std::string decoration;
    if (*font.style & fsUnderline) decoration += " underline";
    if (*font.style & fsStrikeOut) decoration += " line-through";
    Style(element_, "text-decoration", decoration.empty() ? "none" : decoration);
  }
  if (font.color && font.color->kind == TextColor::Kind::Rgb) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(font.color->rgb & 0xFFFFFF));
    Style(element_, "color", colour);
  }
}

void WebControl::SetFocusPolicy(FocusPolicy policy) {
  policy_ = policy;
  Inner().set("tabIndex", policy == FocusPolicy::TabAndClick ? tabIndex_ : -1);
}

void WebControl::SetTabIndex(int index) {
  tabIndex_ = index;
  if (policy_ == FocusPolicy::TabAndClick) Inner().set("tabIndex", index);
}

void WebControl::SetAccessibleName(const std::string& name) {
  SetAttribute(Inner(), "aria-label", name);
}

void WebControl::HandleEvent(const std::string& type, const val& event) {
  // A control that takes no focus keeps the focus where it is.
  if (type == "mousedown" && policy_ == FocusPolicy::None) event.call<void>("preventDefault");
}

char32_t ShowCaption(val element, const std::string& caption, bool accessKey) {
  element.set("textContent", std::string());
  const char32_t key = accessKey ? text::AccessKey(caption) : 0;
  if (!key) {
    element.set("textContent", accessKey ? text::StripAccessKey(caption) : caption);
    return 0;
  }
  // The key's mark is the first '&' that is not doubled; the key is the
  // character after it, underlined.
  std::size_t mark = 0;
  while (caption[mark] != '&' || caption[mark + 1] == '&') mark += caption[mark] == '&' ? 2 : 1;
  std::size_t after = mark + 1;
  platform::DecodeUtf8(caption, after);
  element.call<void>("append", text::StripAccessKey(caption.substr(0, mark)));
  val underlined = Make("u");
  underlined.set("textContent", caption.substr(mark + 1, after - mark - 1));
  element.call<void>("append", underlined);
  element.call<void>("append", text::StripAccessKey(caption.substr(after)));
  return key < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(key))) : key;
}

}  // namespace vcl::web
