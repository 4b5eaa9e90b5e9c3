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

namespace {

EM_JS(emscripten::EM_VAL, varnick_make, (const char* tag, const char* className), {
  const element = document.createElement(UTF8ToString(tag));
  if (className) element.className = UTF8ToString(className);
  return Emval.toHandle(element);
});

// An element keeps the font it was given, as one text in varnickFonts: what
// a label measuring its text needs to know of its own font and its parents'
// (WebStdCtrls.cpp).
EM_JS(void, varnick_style, (emscripten::EM_VAL element, const char* property, const char* value), {
  const node = Emval.toValue(element);
  const name = UTF8ToString(property);
  const text = UTF8ToString(value);
  node.style.setProperty(name, text);
  if (name.startsWith("font")) {
    const given = node.varnickFontGiven || (node.varnickFontGiven = {});
    given[name] = text;
    node.varnickFonts = Object.keys(given).sort().map(function(key) { return key + ":" + given[key]; }).join(";");
  }
});

EM_JS(void, varnick_place, (emscripten::EM_VAL element, int left, int top, int width, int height), {
  const style = Emval.toValue(element).style;
  style.setProperty('left', left + 'px');
  style.setProperty('top', top + 'px');
  style.setProperty('width', width + 'px');
  style.setProperty('height', height + 'px');
});

EM_JS(void, varnick_set_attribute, (emscripten::EM_VAL element, const char* name, const char* value), {
  Emval.toValue(element).setAttribute(UTF8ToString(name), UTF8ToString(value));
});

// A text of `length` bytes of UTF-8, which may hold a null character.
EM_JS(void, varnick_set_text, (emscripten::EM_VAL element, const char* property, const char* value, int length), {
  Emval.toValue(element)[UTF8ToString(property)] = UTF8Decoder.decode(HEAPU8.subarray(value, value + length));
});

EM_JS(void, varnick_set_number, (emscripten::EM_VAL element, const char* property, double value), {
  Emval.toValue(element)[UTF8ToString(property)] = value;
});

EM_JS(void, varnick_set_flag, (emscripten::EM_VAL element, const char* property, bool value), {
  Emval.toValue(element)[UTF8ToString(property)] = !!value;
});

// The caption's text: `before` and `after` plain, `key` underlined (when
// not empty); `length` gives each its length in bytes.
EM_JS(void, varnick_show_caption, (emscripten::EM_VAL element, const char* before, const char* key, const char* after,
                                   const int* length), {
  const node = Emval.toValue(element);
  const text = function(start, k) { return UTF8Decoder.decode(HEAPU8.subarray(start, start + HEAP32[(length >> 2) + k])); };
  node.textContent = "";
  if (!HEAP32[(length >> 2) + 1]) {
    node.textContent = text(before, 0);
    return;
  }
  const underlined = document.createElement('u');
  underlined.textContent = text(key, 1);
  node.append(text(before, 0), underlined, text(after, 2));
});

// Enables or disables the element the user works with, and greys the one
// that is placed.
EM_JS(void, varnick_enable, (emscripten::EM_VAL inner, emscripten::EM_VAL outer, bool enabled), {
  Emval.toValue(inner).disabled = !enabled;
  Emval.toValue(outer).classList.toggle('varnick-disabled', !enabled);
});

EM_JS(void, varnick_append, (emscripten::EM_VAL parent, emscripten::EM_VAL child), {
  Emval.toValue(parent).append(Emval.toValue(child));
});

}  // namespace

val Document() { return val::global("document"); }

val Make(const char* tag, const char* className) { return val::take_ownership(varnick_make(tag, className)); }

void Style(const val& element, const char* property, const std::string& value) {
  varnick_style(element.as_handle(), property, value.c_str());
}

std::string Px(int value) { return std::to_string(value) + "px"; }

void Place(const val& element, int left, int top, int width, int height) {
  varnick_place(element.as_handle(), left, top, width, height);
}

void SetAttribute(const val& element, const char* name, const std::string& value) {
  varnick_set_attribute(element.as_handle(), name, value.c_str());
}

void SetAttribute(const val& element, const char* name, const val& value) {
  element.call<void>("setAttribute", std::string(name), value);
}

void SetText(const val& element, const char* property, const std::string& value) {
  varnick_set_text(element.as_handle(), property, value.data(), static_cast<int>(value.size()));
}

void SetNumber(const val& element, const char* property, double value) {
  varnick_set_number(element.as_handle(), property, value);
}

void SetFlag(const val& element, const char* property, bool value) {
  varnick_set_flag(element.as_handle(), property, value);
}

void Append(const val& parent, const val& child) { varnick_append(parent.as_handle(), child.as_handle()); }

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
  SetText(element_, "id", ElementId(id_));
}

WebControl::~WebControl() {
  Targets().erase(id_);
  element_.call<void>("remove");
}

void WebControl::SetParent(ControlPeer* parent) {
  if (auto* web = dynamic_cast<WebControl*>(parent)) {
    Append(web->ClientArea(), element_);
  } else {
    element_.call<void>("remove");
  }
}

void WebControl::SetBounds(const Rect& bounds) { Place(element_, bounds.left, bounds.top, bounds.width, bounds.height); }

void WebControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  varnick_enable(Inner().as_handle(), element_.as_handle(), enabled);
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
  SetNumber(Inner(), "tabIndex", policy == FocusPolicy::TabAndClick ? tabIndex_ : -1);
}

void WebControl::SetTabIndex(int index) {
  tabIndex_ = index;
  if (policy_ == FocusPolicy::TabAndClick) SetNumber(Inner(), "tabIndex", index);
}

void WebControl::SetAccessibleName(const std::string& name) {
  SetAttribute(Inner(), "aria-label", name);
}

void WebControl::HandleEvent(const std::string& type, const val& event) {
  // A control that takes no focus keeps the focus where it is.
  if (type == "mousedown" && policy_ == FocusPolicy::None) event.call<void>("preventDefault");
}

char32_t ShowCaption(const val& element, const std::string& caption, bool accessKey) {
  const char32_t key = accessKey ? text::AccessKey(caption) : 0;
  if (!key) {
    const std::string shown = accessKey ? text::StripAccessKey(caption) : caption;
    const int length[3] = {static_cast<int>(shown.size()), 0, 0};
    varnick_show_caption(element.as_handle(), shown.data(), nullptr, nullptr, length);
    return 0;
  }
  // The key's mark is the first '&' that is not doubled; the key is the
  // character after it, underlined.
  std::size_t mark = 0;
  while (caption[mark] != '&' || caption[mark + 1] == '&') mark += caption[mark] == '&' ? 2 : 1;
  std::size_t after = mark + 1;
  platform::DecodeUtf8(caption, after);
  const std::string before = text::StripAccessKey(caption.substr(0, mark));
  const std::string underlined = caption.substr(mark + 1, after - mark - 1);
  const std::string rest = text::StripAccessKey(caption.substr(after));
  const int length[3] = {static_cast<int>(before.size()), static_cast<int>(underlined.size()),
                         static_cast<int>(rest.size())};
  varnick_show_caption(element.as_handle(), before.data(), underlined.data(), rest.data(), length);
  return key < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(key))) : key;
}

}  // namespace vcl::web
