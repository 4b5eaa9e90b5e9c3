// The driver of the rule tests over the web widget set, in headless
// Chromium. The user's actions are real input: the page sends them to
// itself over the DevTools protocol (Input.dispatchMouseEvent,
// Input.dispatchKeyEvent, Input.insertText), so the browser delivers them as
// it delivers a person's, trusted and with their default actions. What the
// controls show is read back from the page's elements, and accessible names
// from Chromium's accessibility tree.
//
// The runner (tests/support/run_in_chromium.py) gives the page the address
// of the browser's DevTools socket and the page's own target.
#include <emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "driver.h"
#include "vcl/Text.h"
#include "web/web_elements.h"

using emscripten::val;

namespace vcl_rules {

namespace {

// The page's connection to the DevTools socket, opened on first use; each
// command's promise settles with its result, or with {error} (never
// rejects, so that the awaiting C++ caller always gets a value).
EM_JS(void, varnick_install_devtools, (), {
  if (Module.varnickDevTools) return;
  let socket = null;
  let next = 0;
  const waiting = new Map();
  function connect() {
    const query = new URLSearchParams(location.search);
    const url = 'ws://' + query.get('devtools') + '/devtools/page/' + query.get('target');
    return new Promise(function(resolve) {
      socket = new WebSocket(url);
      socket.onopen = function() { resolve(true); };
      socket.onerror = function() { resolve(false); };
      socket.onmessage = function(message) {
        const reply = JSON.parse(message.data);
        const done = waiting.get(reply.id);
        if (done) { waiting.delete(reply.id); done(reply.error ? {error: reply.error.message} : reply.result); }
      };
    });
  }
  let opened = null;
  Module.varnickDevTools = async function(method, params) {
    if (!opened) opened = connect();
    if (!await opened) return {error: 'no DevTools socket'};
    return new Promise(function(resolve) {
      const id = ++next;
      waiting.set(id, resolve);
      socket.send(JSON.stringify({id: id, method: method, params: params || {}}));
    });
  };
  // Message boxes answered as a person would, in order, as each appears;
  // each one shown is recorded.
  Module.varnickBoxes = {answers: [], shown: []};
  new MutationObserver(function() {
    // Only boxes the test asked to answer (AnswerBoxes).
    if (!Module.varnickBoxes.armed) return;
    const box = document.querySelector('dialog.varnick-box[open]:not([data-seen])');
    if (!box) return;
    box.setAttribute('data-seen', '1');
    const icon = box.querySelector('.varnick-icon');
    Module.varnickBoxes.shown.push({
      text: box.querySelector('.varnick-text').textContent,
      caption: box.querySelector('#varnick-box-caption').textContent,
      icon: icon ? icon.getAttribute('aria-label') : 'None',
      yesNo: box.querySelector('button[value=yes]') !== null
    });
    const answer = Module.varnickBoxes.answers.shift() || 'Ok';
    setTimeout(function() {
      const target = answer === 'No' ? box.querySelector('button[value=no]')
                   : answer === 'ClosedByWindow' ? box.querySelector('button[value=closed]') : null;
      if (target) {
        const r = target.getBoundingClientRect();
        const at = {x: r.left + r.width / 2, y: r.top + r.height / 2, button: 'left', clickCount: 1};
        Module.varnickDevTools('Input.dispatchMouseEvent', Object.assign({type: 'mousePressed'}, at)).then(function() {
          Module.varnickDevTools('Input.dispatchMouseEvent', Object.assign({type: 'mouseReleased'}, at));
        });
      } else {
        // Yes and OK are the default button, which has the focus: Enter.
        const enter = {key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: String.fromCharCode(13)};
        Module.varnickDevTools('Input.dispatchKeyEvent', Object.assign({type: 'keyDown'}, enter)).then(function() {
          Module.varnickDevTools('Input.dispatchKeyEvent', Object.assign({type: 'keyUp'}, enter));
        });
      }
    }, 0);
  }).observe(document.body, {subtree: true, childList: true, attributes: true, attributeFilter: ['open']});
});

// UTF-8 bytes as the page's text, decoded as the browser decodes UTF-8: a
// malformed sequence becomes one U+FFFD, as in every other widget set.
val PageText(const std::string& utf8) {
  const val bytes = val(emscripten::typed_memory_view(utf8.size(), reinterpret_cast<const unsigned char*>(utf8.data())));
  return val::global("TextDecoder").new_().call<val>("decode", bytes.call<val>("slice"));
}

val DevTools(const std::string& method, const val& params = val::object()) {
  const val result = val::module_property("varnickDevTools")(method, params).await();
  if (!result["error"].isUndefined()) {
    throw std::runtime_error("DevTools " + method + ": " + result["error"].as<std::string>());
  }
  return result;
}

// Lets the page run what is waiting (timers of 0 ms, posted calls) first.
void Settle() {
  val::global("Promise").new_(val::global("setTimeout").call<val>("bind", val::null())).await();
}

val Element(const vcl::TControl& control) {
  const val element = web_testing::ElementOf(control);
  if (element.isUndefined()) throw std::logic_error("control of another widget set: " + control.Name());
  return element;
}

// The box the control sits in: for a check box, its label around the box.
val Placed(const vcl::TControl& control) { return Element(control).call<val>("closest", std::string(".varnick-control, .varnick-window")); }

// Makes an element reachable by the mouse and keyboard while a test works
// with it, as a person works only with a window on the screen: a window the
// test never showed is put on the page for the while (its form is not told,
// as nothing of the window changes but its display), and a menu that is in
// no window is put into a bar of its own. Everything goes back afterwards.
class Reachable {
 public:
  explicit Reachable(val element) {
    val top = element;
    while (!top["parentElement"].isNull()) top = top["parentElement"];
    if (!top.strictlyEquals(val::global("document")["documentElement"])) {
      val::global("document")["body"].call<void>("append", top);
      added_ = top;
    }
    const val window = element.call<val>("closest", std::string(".varnick-window"));
    if (!window.isNull() && window["style"]["display"].as<std::string>() == "none") {
      window["style"].set("display", std::string(""));
      window_ = window;
    }
    // Tests place controls over each other; the one worked with is on top.
    const val placed = element.call<val>("closest", std::string(".varnick-control"));
    if (!placed.isNull()) {
      placed["style"].set("zIndex", std::string("1"));
      raised_ = placed;
    }
  }
  ~Reachable() {
    if (!raised_.isUndefined()) raised_["style"].set("zIndex", std::string(""));
    if (!window_.isUndefined()) window_["style"].set("display", std::string("none"));
    if (!added_.isUndefined()) added_.call<void>("remove");
  }
  Reachable(const Reachable&) = delete;
  Reachable& operator=(const Reachable&) = delete;

 private:
  val added_ = val::undefined();
  val window_ = val::undefined();
  val raised_ = val::undefined();
};

struct Point {
  double x;
  double y;
};

Point Centre(const val& element) {
  const val r = element.call<val>("getBoundingClientRect");
  return {r["left"].as<double>() + r["width"].as<double>() / 2, r["top"].as<double>() + r["height"].as<double>() / 2};
}

void Mouse(const char* type, Point at, int buttons = 1) {
  val params = val::object();
  params.set("type", std::string(type));
  params.set("x", at.x);
  params.set("y", at.y);
  params.set("button", std::string(buttons ? "left" : "none"));
  params.set("buttons", buttons);
  params.set("clickCount", 1);
  DevTools("Input.dispatchMouseEvent", params);
}

void ClickAt(Point at) {
  Mouse("mousePressed", at);
  Mouse("mouseReleased", at);
}

struct KeyName {
  const char* key;
  const char* code;
  int virtualKey;
  const char* text;  // what the key types, if anything
};

KeyName NameOf(Key key, bool keypad) {
  switch (key) {
    case Key::Space: return {" ", "Space", 32, " "};
    case Key::Return: return {"Enter", "Enter", 13, "\r"};
    case Key::Enter: return {"Enter", keypad ? "NumpadEnter" : "Enter", 13, "\r"};
    case Key::Escape: return {"Escape", "Escape", 27, nullptr};
    case Key::Left: return {"ArrowLeft", "ArrowLeft", 37, nullptr};
    case Key::Right: return {"ArrowRight", "ArrowRight", 39, nullptr};
    case Key::PageUp: return {"PageUp", "PageUp", 33, nullptr};
    case Key::PageDown: return {"PageDown", "PageDown", 34, nullptr};
    case Key::Home: return {"Home", "Home", 36, nullptr};
    case Key::End: return {"End", "End", 35, nullptr};
    case Key::Tab: return {"Tab", "Tab", 9, nullptr};
  }
  return {"", "", 0, nullptr};
}

constexpr int kAlt = 1;
constexpr int kShift = 8;

void SendKey(const KeyName& name, int modifiers, bool autoRepeat, bool keypad) {
  val down = val::object();
  down.set("type", std::string(name.text ? "keyDown" : "rawKeyDown"));
  down.set("key", std::string(name.key));
  down.set("code", std::string(name.code));
  down.set("windowsVirtualKeyCode", name.virtualKey);
  down.set("modifiers", modifiers);
  down.set("autoRepeat", autoRepeat);
  if (keypad) down.set("location", 3);
  if (name.text) {
    down.set("text", std::string(name.text));
    down.set("unmodifiedText", std::string(name.text));
  }
  DevTools("Input.dispatchKeyEvent", down);
  if (autoRepeat) return;  // a key held down: the first press stands for the rest
  val up = val::object();
  up.set("type", std::string("keyUp"));
  up.set("key", std::string(name.key));
  up.set("code", std::string(name.code));
  up.set("windowsVirtualKeyCode", name.virtualKey);
  up.set("modifiers", modifiers);
  if (keypad) up.set("location", 3);
  DevTools("Input.dispatchKeyEvent", up);
}

// The caption as the class library gave it: the underlined letter marks
// the access key, and a plain '&' stood as "&&" beside it.
std::string CaptionOf(const val& element) {
  const bool marked = element.call<bool>("hasAttribute", std::string("data-access-key")) ||
                      !element.call<val>("querySelector", std::string("u")).isNull();
  const val nodes = element["childNodes"];
  std::string caption;
  const int count = nodes["length"].as<int>();
  for (int k = 0; k < count; ++k) {
    const val node = nodes[k];
    std::string text = node["textContent"].as<std::string>();
    if (marked) {
      std::string escaped;
      for (const char c : text) escaped += c == '&' ? std::string("&&") : std::string(1, c);
      text = escaped;
    }
    if (node["nodeName"].as<std::string>() == "U") caption += "&";
    caption += text;
  }
  return caption;
}

vcl::peers::BoxIcon IconNamed(const std::string& name) {
  using vcl::peers::BoxIcon;
  if (name == "Error") return BoxIcon::Error;
  if (name == "Warning") return BoxIcon::Warning;
  if (name == "Question") return BoxIcon::Question;
  if (name == "Information") return BoxIcon::Information;
  return BoxIcon::None;
}

class WebDriver : public Driver {
 public:
  WebDriver() {
    varnick_install_devtools();
    // Focus as in a window that is in front, although headless.
    val focus = val::object();
    focus.set("enabled", true);
    DevTools("Emulation.setFocusEmulationEnabled", focus);
  }

  void BeginTest() override {
    Settle();
    val boxes = val::module_property("varnickBoxes");
    boxes.set("armed", false);
    boxes.set("answers", val::array());
    boxes.set("shown", val::array());
    scrolls_.clear();
  }

  std::optional<std::string> Lacks(Capability capability) override {
    switch (capability) {
      case Capability::FakeTextMetrics: return kSystemTextMetrics;
      case Capability::TypedFilePaths:
      case Capability::EmptyDialogFolder:
        return "a browser's file pickers take no typed path and show no set-up that a page could read back, and "
               "no test can answer them (the dialog's rules are checked on the fake, Qt and Win32 widget sets)";
      case Capability::NullCharacterPaste: return "a text input of the page holds no null character";
      case Capability::FileDrops:
        return "a page takes dropped files from the disk only, not by a path of the test's memory file system "
               "(the page test drops one)";
      case Capability::LineBreaksInEdit:
        return "a text input of the page drops carriage returns and line feeds from its value";
      default: return std::nullopt;
    }
  }

  // The web widget set follows Windows.
  bool PageUpMovesTowardsMin() override { return true; }

  void ShowActive(vcl::TForm& form) override {
    form.Show();
    DevTools("Page.bringToFront");
  }

  bool ShownChecked(const vcl::TCheckBox& box) override { return Element(box)["checked"].as<bool>(); }
  int ShownPosition(const vcl::TTrackBar& bar) override { return Element(bar)["valueAsNumber"].as<int>(); }
  int ShownMin(const vcl::TTrackBar& bar) override { return std::stoi(Element(bar)["min"].as<std::string>()); }
  int ShownMax(const vcl::TTrackBar& bar) override { return std::stoi(Element(bar)["max"].as<std::string>()); }
  std::string ShownText(const vcl::TEdit& edit) override { return Element(edit)["value"].as<std::string>(); }
  bool ShownEnabled(const vcl::TControl& control) override {
    const val element = Element(control);
    if (!element["disabled"].isUndefined()) return !element["disabled"].as<bool>();
    return !Placed(control)["classList"].call<bool>("contains", std::string("varnick-disabled"));
  }
  bool ShownVisible(const vcl::TControl& control) override {
    // Shown itself, inside its window; the window may be hidden still.
    val element = Placed(control);
    if (element["classList"].call<bool>("contains", std::string("varnick-window"))) {
      return element["style"]["display"].as<std::string>() != "none";
    }
    for (;;) {
      if (element["style"]["display"].as<std::string>() == "none") return false;
      element = element["parentElement"];
      if (element.isNull()) return false;  // in no window
      if (element["classList"].call<bool>("contains", std::string("varnick-window"))) return true;
    }
  }
  std::string ShownCaption(const vcl::TControl& control) override {
    const val placed = Placed(control);
    if (placed["classList"].call<bool>("contains", std::string("varnick-window"))) {
      return placed.call<val>("querySelector", std::string(".varnick-titlebar span"))["textContent"].as<std::string>();
    }
    if (placed["classList"].call<bool>("contains", std::string("varnick-group"))) {
      return placed.call<val>("querySelector", std::string(".varnick-caption"))["textContent"].as<std::string>();
    }
    if (placed["classList"].call<bool>("contains", std::string("varnick-check"))) {
      return CaptionOf(placed.call<val>("querySelector", std::string("span")));
    }
    return CaptionOf(placed);
  }
  vcl::peers::Rect ShownBounds(const vcl::TControl& control) override {
    const val placed = Placed(control);
    // Laid out, as on the screen; a hidden control where it would be.
    Reachable reachable(placed);
    if (placed["offsetParent"].isNull()) {
      const val style = placed["style"];
      const auto px = [&](const char* side) { return std::atoi(style[side].as<std::string>().c_str()); };
      return {px("left"), px("top"), px("width"), px("height")};
    }
    return {placed["offsetLeft"].as<int>(), placed["offsetTop"].as<int>(), placed["offsetWidth"].as<int>(),
            placed["offsetHeight"].as<int>()};
  }
  std::string ShownProgramName() override { return val::global("document")["title"].as<std::string>(); }
  std::string AccessibleName(const vcl::TControl& control) override {
    // As Chromium's accessibility tree names the element.
    Reachable reachable(Element(control));
    const val document = DevTools("DOM.getDocument");
    val query = val::object();
    query.set("nodeId", document["root"]["nodeId"]);
    query.set("selector", "#" + Element(control)["id"].as<std::string>());
    const val node = DevTools("DOM.querySelector", query);
    val ask = val::object();
    ask.set("nodeId", node["nodeId"]);
    ask.set("fetchRelatives", false);
    const val tree = DevTools("Accessibility.getPartialAXTree", ask);
    const val name = tree["nodes"][0]["name"];
    return name.isUndefined() ? std::string() : name["value"].as<std::string>();
  }
  bool HasFocus(const vcl::TWinControl& control) override {
    return Element(control).strictlyEquals(val::global("document")["activeElement"]);
  }

  void Click(vcl::TControl& control) override {
    Reachable reachable(Element(control));
    ClickAt(Centre(Element(control)));
    Settle();
  }

  void PressKey(vcl::TWinControl& control, KeyPress key) override {
    Reachable reachable(Element(control));
    control.SetFocus();
    Watch(control);
    SendKey(NameOf(key.key, key.keypad), key.shift ? kShift : 0, key.autoRepeat, key.keypad);
    Settle();
  }

  void PressAccessKey(vcl::TForm& form, char letter) override {
    Reachable reachable(Element(form));
    // The keys go to the window that has the focus.
    const val active = val::global("document")["activeElement"];
    if (active.isNull() || !Element(form).call<bool>("contains", active)) {
      Element(form).set("tabIndex", -1);
      Element(form).call<void>("focus");
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const std::string key(1, lower);
    const std::string code = std::string("Key") + upper;
    SendKey(KeyName{key.c_str(), code.c_str(), upper, nullptr}, kAlt, false, false);
    Settle();
  }

  void ClickBesideThumb(vcl::TTrackBar& bar, bool after) override {
    Watch(bar);
    Reachable reachable(Element(bar));
    const val r = Element(bar).call<val>("getBoundingClientRect");
    const double x = after ? r["right"].as<double>() - 2 : r["left"].as<double>() + 2;
    ClickAt({x, r["top"].as<double>() + r["height"].as<double>() / 2});
    Settle();
  }

  void DragThumb(vcl::TTrackBar& bar, int position, bool release) override {
    Watch(bar);
    const val element = Element(bar);
    Reachable reachable(element);
    const val r = element.call<val>("getBoundingClientRect");
    const double y = r["top"].as<double>() + r["height"].as<double>() / 2;
    const int min = ShownMin(bar), max = ShownMax(bar);
    const auto xOf = [&](int at) {
      const double span = std::max(1, max - min);
      return r["left"].as<double>() + 8 + (r["width"].as<double>() - 16) * (at - min) / span;
    };
    Mouse("mousePressed", {xOf(ShownPosition(bar)), y});
    Mouse("mouseMoved", {xOf(position), y});
    if (release) Mouse("mouseReleased", {xOf(position), y});
    Settle();
  }

  int TakeScrollNotifications(const vcl::TTrackBar& bar) override {
    const val element = Element(bar);
    const std::string id = element["id"].as<std::string>();
    const auto found = scrolls_.find(id);
    if (found == scrolls_.end()) return 0;
    const int count = found->second["count"].as<int>();
    found->second.set("count", 0);
    return count;
  }

  void Type(vcl::TEdit& edit, const std::string& utf8) override {
    const val element = Element(edit);
    Reachable reachable(element);
    edit.SetFocus();
    for (const char32_t c : vcl::text::Characters(utf8)) {
      const int end = element["value"]["length"].as<int>();
      element.call<void>("setSelectionRange", end, end);
      val params = val::object();
      params.set("text", PageText(vcl::text::Utf8(std::u32string(1, c))));
      DevTools("Input.insertText", params);
    }
    Settle();
  }

  void Paste(vcl::TEdit& edit, const std::string& utf8, std::optional<int> at) override {
    const val element = Element(edit);
    Reachable reachable(element);
    edit.SetFocus();
    const std::u32string characters = vcl::text::Characters(element["value"].as<std::string>());
    const std::size_t place = at ? std::min(characters.size(), static_cast<std::size_t>(*at)) : characters.size();
    const int units = val(vcl::text::Utf8(characters.substr(0, place)))["length"].as<int>();
    element.call<void>("setSelectionRange", units, units);
    // The whole text in one input, as a paste gives it.
    val params = val::object();
    params.set("text", PageText(utf8));
    DevTools("Input.insertText", params);
    Settle();
  }

  std::optional<int> ShownCaret(const vcl::TEdit& edit) override {
    const val element = Element(edit);
    const int units = element["selectionEnd"].as<int>();
    const std::string before = element["value"].call<val>("slice", 0, units).as<std::string>();
    return static_cast<int>(vcl::text::Characters(before).size());
  }

  void ChooseMenuItem(vcl::TMenuItem& item) override {
    Reachable reachable(web_testing::ElementOf(item));
    ClickAt(Centre(web_testing::ElementOf(item)));
    Settle();
  }

  void DeliverFailingEvent(const std::function<void()>& fail) override {
    // As an event of the page: a call the event loop runs.
    vcl::Application->Post(fail);
    Settle();
  }

  void AnswerBoxes(const std::vector<vcl::peers::BoxAnswer>& answers) override {
    val list = val::array();
    for (const auto answer : answers) {
      using vcl::peers::BoxAnswer;
      list.call<void>("push", std::string(answer == BoxAnswer::Yes   ? "Yes"
                                          : answer == BoxAnswer::No  ? "No"
                                          : answer == BoxAnswer::Ok  ? "Ok"
                                                                     : "ClosedByWindow"));
    }
    val boxes = val::module_property("varnickBoxes");
    boxes.set("answers", list);
    boxes.set("shown", val::array());
    boxes.set("armed", true);
  }
  void AnswerFileDialog(const std::vector<std::string>&) override {}
  vcl::peers::FileDialogSetup LastFileDialog() override { return {}; }
  std::vector<std::string> FileDialogWarnings() override { return {}; }
  bool LastFileDialogOwnedBy(const vcl::TForm&) override { return false; }
  std::vector<ShownBox> ShownBoxes() override {
    std::vector<ShownBox> shown;
    const val list = val::module_property("varnickBoxes")["shown"];
    const int count = list["length"].as<int>();
    for (int k = 0; k < count; ++k) {
      const val box = list[k];
      shown.push_back({box["text"].as<std::string>(), box["caption"].as<std::string>(),
                       IconNamed(box["icon"].as<std::string>()), box["yesNo"].as<bool>()});
    }
    return shown;
  }

 private:
  // Counts the slider's notifications as the user's input makes them: a
  // key that moves it, a click beside the thumb, each move of a drag and
  // its end, a wheel step.
  void Watch(const vcl::TControl& control) {
    const val element = Element(control);
    if (element["type"].isUndefined() || element["type"].as<std::string>() != "range") return;
    const std::string id = element["id"].as<std::string>();
    if (scrolls_.count(id)) return;
    val counter = val::object();
    counter.set("count", 0);
    scrolls_.emplace(id, counter);
    varnick_watch_slider(element.as_handle(), counter.as_handle());
  }

  static void varnick_watch_slider(emscripten::EM_VAL element, emscripten::EM_VAL counter);

  std::map<std::string, val> scrolls_;
};

EM_JS(void, varnick_watch_slider_js, (emscripten::EM_VAL elementHandle, emscripten::EM_VAL counterHandle), {
  const element = Emval.toValue(elementHandle);
  const counter = Emval.toValue(counterHandle);
  let dragging = false;
  const keys = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End'];
  element.addEventListener('keydown', function(e) { if (keys.includes(e.key)) counter.count++; });
  element.addEventListener('pointerdown', function(e) {
    if (e.defaultPrevented) counter.count++; else dragging = true;
  });
  element.addEventListener('input', function() { if (dragging) counter.count++; });
  element.addEventListener('pointerup', function() { if (dragging) { dragging = false; counter.count++; } });
  element.addEventListener('wheel', function() { counter.count++; });
});

void WebDriver::varnick_watch_slider(emscripten::EM_VAL element, emscripten::EM_VAL counter) {
  varnick_watch_slider_js(element, counter);
}

}  // namespace

Driver& TheDriver() {
  static WebDriver driver;
  return driver;
}

}  // namespace vcl_rules
