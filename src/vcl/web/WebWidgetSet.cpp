// The web widget set: each peer is an element of the page, and what the user
// does to it comes back from the page's event listeners through one entry
// point (varnick_web_event), which hands it to the peer's sink.
//
// Modal calls (message boxes, file pickers) wait for their answer through
// platform::web::Await, so the window's handlers run as they do on the
// desktop. While one waits, the page's input goes nowhere: the box is
// modal, and a second handler may not start in the middle of the first.
#include "vcl/web/WebWidgetSet.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web_files.h"
#include "vcl/Controls.h"
#include "vcl/Menus.h"
#include "vcl/Text.h"
#include "vcl/peers/WidgetSet.h"

using emscripten::val;

namespace vcl::web {
namespace {

using namespace vcl::peers;

val Document() { return val::global("document"); }

// Makes an element that is not yet on the page; the caller appends it. Without a class name the
// class stays unset, as for the plain spans and inputs that live inside another element.
val Make(const char* tag, const char* className = nullptr) {
  val element = Document().call<val>("createElement", std::string(tag));
  if (className) element.set("className", std::string(className));
  return element;
}

// Sets one inline style property, named as in CSS ("font-size"). An empty value removes the inline
// property, so the style sheet's rule applies again; SetVisible and SetColor rely on this to go
// back to the default look.
void Style(const val& element, const char* property, const std::string& value) {
  element["style"].call<void>("setProperty", std::string(property), value);
}

std::string Px(int value) { return std::to_string(value) + "px"; }

// The page's look of a window and its controls, in the system's colours of
// a classic desktop, in one style sheet.
constexpr const char* kStyleSheet = R"css(
.varnick-window { position: absolute; background: #d4d0c8; border: 2px outset #ffffff;
  font: 11px "MS Sans Serif", "Microsoft Sans Serif", Tahoma, "DejaVu Sans", sans-serif; color: #000;
  user-select: none; box-sizing: content-box; }
.varnick-titlebar { height: 18px; display: flex; align-items: center; gap: 3px; padding: 0 2px;
  background: linear-gradient(to right, #0a246a, #a6caf0); color: #fff; font-weight: bold; }
.varnick-titlebar canvas { width: 16px; height: 16px; image-rendering: pixelated; }
.varnick-menubar { height: 18px; display: flex; align-items: stretch; }
.varnick-menubar > div { position: relative; }
.varnick-menubar button, .varnick-menu button { font: inherit; background: none; border: 1px solid transparent;
  padding: 0 6px; height: 18px; color: #000; }
.varnick-menubar button:hover, .varnick-menubar button:focus, .varnick-menu button:hover,
.varnick-menu button:focus { background: #0a246a; color: #fff; outline: none; }
.varnick-menu { position: absolute; left: 0; top: 18px; z-index: 10; background: #d4d0c8;
  border: 2px outset #ffffff; display: flex; flex-direction: column; min-width: 100px; }
.varnick-menu[hidden] { display: none; }
.varnick-menu button { text-align: left; }
.varnick-client { position: relative; overflow: hidden; }
.varnick-client .varnick-control { position: absolute; box-sizing: border-box; margin: 0; font: inherit; }
.varnick-group { border: 2px groove #ffffff; }
.varnick-group > .varnick-caption { position: absolute; left: 6px; top: -8px; padding: 0 2px;
  background: #d4d0c8; white-space: nowrap; overflow: hidden; }
.varnick-group > .varnick-inside { position: absolute; left: -2px; top: -2px; }
.varnick-label { white-space: pre; overflow: hidden; }
.varnick-disabled { color: #808080; text-shadow: 1px 1px #ffffff; }
button.varnick-control { background: #d4d0c8; border: 2px outset #ffffff; padding: 0; }
button.varnick-control:active { border-style: inset; }
input.varnick-control[type=text] { border: 2px inset #ffffff; background: #fff; padding: 0 2px; }
label.varnick-check { display: flex; align-items: center; gap: 4px; white-space: nowrap; }
label.varnick-check input { margin: 0; }
input[type=range].varnick-control { padding: 0; }
canvas.varnick-control { image-rendering: pixelated; }
.varnick-control:focus-visible, .varnick-check:focus-within { outline: 1px dotted #000; outline-offset: -4px; }
.varnick-ended { position: absolute; left: 0; right: 0; top: 40%; text-align: center; color: #fff;
  font: 14px "MS Sans Serif", "Microsoft Sans Serif", Tahoma, "DejaVu Sans", sans-serif; }
dialog.varnick-box { padding: 0; border: 2px outset #ffffff; background: #d4d0c8; min-width: 200px;
  font: 11px "MS Sans Serif", "Microsoft Sans Serif", Tahoma, "DejaVu Sans", sans-serif; }
dialog.varnick-box::backdrop { background: transparent; }
dialog.varnick-box .varnick-body { display: flex; gap: 12px; padding: 12px; align-items: flex-start; }
dialog.varnick-box .varnick-icon { font-size: 24px; line-height: 32px; width: 32px; text-align: center; }
dialog.varnick-box .varnick-text { white-space: pre-wrap; max-width: 480px; padding-top: 8px; }
dialog.varnick-box .varnick-titlebar form { display: contents; }
dialog.varnick-box .varnick-close { min-width: 0; width: 16px; height: 14px; padding: 0; line-height: 10px;
  font: bold 11px sans-serif; background: #d4d0c8; border: 2px outset #ffffff; }
dialog.varnick-box > form { display: flex; justify-content: center; gap: 6px; padding: 0 12px 12px; }
dialog.varnick-box > form button { min-width: 75px; height: 23px; font: inherit; }
)css";

// ---------------------------------------------------------------------------
// The entry point of the page's events

class EventTarget {
 public:
  virtual ~EventTarget() = default;
  virtual void HandleEvent(const std::string& type, const val& event) = 0;
};

// The objects that page events can reach, by number. The pointers are not owned: an object enters
// itself through Register and must erase its number in its destructor. Since the page holds only
// the number, an event for an object that is gone finds no entry instead of a dangling pointer.
std::map<int, EventTarget*>& Targets() {
  static std::map<int, EventTarget*> targets;
  return targets;
}

// Where failures that escape a handler are reported. WebApplication sets it in its constructor and
// clears it in its destructor, so it is null outside that object's life.
ApplicationSink* applicationSink = nullptr;

// Numbers start at 1 and are not given out twice, so a late event of a destroyed object cannot
// reach one made after it. Constructors call this with an object that is still being built; that
// works because the pointer is stored here and used when an event comes.
int Register(EventTarget* target) {
  static int next = 1;
  Targets()[next] = target;
  return next++;
}

// Makes the page call varnick_web_event for each of the event types on the
// element, with the target's number.
EM_JS(void, varnick_listen, (emscripten::EM_VAL element, int id, const char* types), {
  const node = Emval.toValue(element);
  for (const type of UTF8ToString(types).split(' ')) {
    // The listener is not taken off again when the peer goes; its number is then no longer in
    // Targets, and varnick_web_event drops the event.
    node.addEventListener(type, function(event) {
      // After the program has ended its code must not be entered again, hence the test of
      // varnickEnded. toHandle makes a new handle, which varnick_web_event takes over and
      // releases.
      if (!Module.varnickEnded) Module._varnick_web_event(id, Emval.toHandle(event));
    });
  }
});

// Several event types are given in one string, separated by single spaces. The handle is only lent
// for the call, so `element` keeps its own reference.
void Listen(const val& element, int id, const char* types) { varnick_listen(element.as_handle(), id, types); }

}  // namespace
}  // namespace vcl::web

extern "C" EMSCRIPTEN_KEEPALIVE void varnick_web_event(int id, emscripten::EM_VAL handle) {
  // Taking ownership first means the handle is released on every way out, including the early
  // returns below.
  const val event = val::take_ownership(handle);
  using namespace vcl::web;
  // The object may have been destroyed between the page's queuing of the event and its arrival
  // here.
  const auto found = Targets().find(id);
  if (found == Targets().end()) return;
  // Timer ticks and posted events come through here too, so they are held off by a waiting modal
  // call just like keys and clicks.
  if (platform::web::Waiting()) {
    // A modal call waits: the page takes no input meanwhile.
    const std::string type = event["type"].as<std::string>();
    // Cancelling keeps the browser from acting by itself on input the program does not see, such
    // as typing into a field. The objects made for ticks and posted calls have no preventDefault;
    // they carry cancelable: false so that this line passes them by.
    if (type != "focus" && type != "blur" && event["cancelable"].as<bool>()) event.call<void>("preventDefault");
    return;
  }
  try {
    found->second->HandleEvent(event["type"].as<std::string>(), event);
  } catch (...) {
    // Every handler of the class library catches its own failures; one that
    // escapes the widget set's glue is shown as the system shows it.
    if (vcl::web::applicationSink) vcl::web::applicationSink->HandleException();
  }
}

namespace vcl::web {
namespace {

// ---------------------------------------------------------------------------
// Controls

class WebControl : public virtual ControlPeer, public EventTarget {
 public:
  // Takes the element over and enters the control in Targets. The element's id is "varnick-" and
  // the control's number, for example "varnick-12"; WebForm::HandleEvent reads the number back out
  // of that id to find the control, so the prefix and its length must stay in step with it.
  explicit WebControl(val element) : element_(std::move(element)), id_(Register(this)) {
    element_.set("id", "varnick-" + std::to_string(id_));
  }
  ~WebControl() override {
    // The number goes before the element does, so that an event set off by the removal no longer
    // finds this half-destroyed object.
    Targets().erase(id_);
    element_.call<void>("remove");
  }
  // Targets holds the address of this object, so a copy would share its number and erase the entry
  // of the original.
  WebControl(const WebControl&) = delete;
  WebControl& operator=(const WebControl&) = delete;

  // The outermost element, which is placed; the one the user works with.
  val Outer() const { return element_; }
  // The two differ where the element is a wrapper: a check box is placed by its label but focused,
  // disabled and named through its input. Setters that concern the user's input must use Inner(),
  // those that concern place and look the outer element.
  virtual val Inner() const { return element_; }
  // Where the elements of child controls go.
  virtual val ClientArea() const { return element_; }
  int Id() const { return id_; }

  // A parent that is null, or a peer of another kind, takes the control off the page. appendChild
  // moves an element that already has a parent, so changing parents needs no removal first.
  void SetParent(ControlPeer* parent) override {
    if (auto* web = dynamic_cast<WebControl*>(parent)) {
      web->ClientArea().call<void>("appendChild", element_);
    } else {
      element_.call<void>("remove");
    }
  }
  // The place counts from the corner of the parent's client area, since the style sheet positions
  // controls absolutely. It also sets border-box sizing, so width and height include the border.
  void SetBounds(const Rect& bounds) override {
    Style(element_, "left", Px(bounds.left));
    Style(element_, "top", Px(bounds.top));
    Style(element_, "width", Px(bounds.width));
    Style(element_, "height", Px(bounds.height));
  }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    Inner().set("disabled", !enabled);
    element_["classList"].call<void>("toggle", std::string("varnick-disabled"), !enabled);
  }
  void SetVisible(bool visible) override { Style(element_, "display", visible ? "" : "none"); }
  // Each part of the font that is unset leaves the element's present style alone. A pixel height
  // wins over a point size when both are given.
  void SetFont(const FontSpec& font) override {
    const val style = element_["style"];
    if (font.name) Style(element_, "font-family", "\"" + *font.name + "\", \"Microsoft Sans Serif\", Tahoma, sans-serif");
    if (font.height) {
      Style(element_, "font-size", Px(*font.height));
    } else if (font.pointSize) {
      Style(element_, "font-size", std::to_string(*font.pointSize) + "pt");
    }
    if (font.style) {
      Style(element_, "font-weight", (*font.style & fsBold) ? "bold" : "normal");
      Style(element_, "font-style", (*font.style & fsItalic) ? "italic" : "normal");
      // Both flags may be set, which gives " underline line-through"; the leading space means
      // nothing in CSS. With neither flag "none" is written out, so that an earlier line goes
      // away.
      std::string decoration;
      if (*font.style & fsUnderline) decoration += " underline";
      if (*font.style & fsStrikeOut) decoration += " line-through";
      Style(element_, "text-decoration", decoration.empty() ? "none" : decoration);
    }
    if (font.color && font.color->kind == TextColor::Kind::Rgb) {
      // Eight characters hold '#', six hex digits and the final zero. The mask keeps the number to
      // six digits: 0xFF8000 becomes "#ff8000".
      char colour[8];
      std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(font.color->rgb & 0xFFFFFF));
      Style(element_, "color", colour);
    }
  }
  void SetFocusPolicy(FocusPolicy policy) override {
    policy_ = policy;
    // With -1 the Tab key passes the element by, but SetFocus can still give it the focus.
    Inner().set("tabIndex", policy == FocusPolicy::TabAndClick ? tabIndex_ : -1);
  }
  // Places the control in the form's Tab order (1 first; 0 outside it).
  void SetTabIndex(int index) {
    // The index is kept even when the policy holds the control out of the Tab order, so a later
    // SetFocusPolicy(TabAndClick) puts it in its right place. The order of the two calls does not
    // matter.
    tabIndex_ = index;
    if (policy_ == FocusPolicy::TabAndClick) Inner().set("tabIndex", index);
  }
  void SetAccessibleName(const std::string& name) override {
    Inner().call<void>("setAttribute", std::string("aria-label"), name);
  }
  void SetSizeLimits(Size, Size) override {}
  // The flag tells whether an access key brought the focus here; it makes no difference except in
  // WebEdit, which selects its text.
  void SetFocus(bool) override { Inner().call<void>("focus"); }

  // Presses the access key `letter` (lower case) if the control shows it
  // and takes it.
  bool AccessKey(char32_t letter) { return accessKey_ && accessKey_ == letter && AccessKeyPressed(); }

  // The button, check box, edit and track bar call this before their own handling, and listen for
  // mousedown for its sake alone. The browser moves the focus as its default action on mousedown,
  // so cancelling that is enough.
  void HandleEvent(const std::string& type, const val& event) override {
    // A control that takes no focus keeps the focus where it is.
    if (type == "mousedown" && policy_ == FocusPolicy::None) event.call<void>("preventDefault");
  }

 protected:
  bool enabled_ = true;

 private:
  val element_;
  int id_;
  FocusPolicy policy_ = FocusPolicy::TabAndClick;
  int tabIndex_ = 0;

 protected:
  // The letter of the caption's access key (lower case), or 0.
  char32_t accessKey_ = 0;
  // False means the key was not taken, and the window goes on looking for another control that
  // shows the same letter.
  virtual bool AccessKeyPressed() { return false; }
};

// The caption's text with the access key's letter underlined, into
// `element`; the letter (lower case), or 0 for none.
char32_t ShowCaption(val element, const std::string& caption, bool accessKey) {
  // Emptied first because the branch with a key appends its pieces instead of replacing the
  // content; without this a second caption would follow the first.
  element.set("textContent", std::string());
  if (!accessKey) {
    element.set("textContent", caption);
    return 0;
  }
  // Worked on as whole characters, not bytes, so that an access key outside ASCII is one element
  // and is underlined whole.
  const std::u32string characters = text::Characters(caption);
  std::u32string before;
  char32_t key = 0;
  std::size_t k = 0;
  for (; k < characters.size(); ++k) {
    // A '&' counts as a mark only when something follows it; as the last character it is shown as
    // it stands. "R&&D &Open" runs like this: "&&" puts one '&' into `before`, which grows to "R&D
    // ", then the mark before 'O' makes 'O' the key and ends the loop.
    if (characters[k] == U'&' && k + 1 < characters.size()) {
      if (characters[k + 1] == U'&') {
        before += U'&';
        ++k;
        continue;
      }
      key = characters[k + 1];
      break;
    }
    before += characters[k];
  }
  // No mark was found, so `before` holds the whole caption with its double marks made single.
  if (!key) {
    element.set("textContent", text::Utf8(before));
    return 0;
  }
  std::u32string after;
  // k is at the mark and k + 1 at the key, so the rest starts at k + 2. Here a '&' is skipped and
  // the character after it is taken, which turns "&&" into '&' and drops further single marks:
  // only the first one makes a key. "&Cut && &Paste" leaves "ut & Paste".
  for (std::size_t j = k + 2; j < characters.size(); ++j) {
    if (characters[j] == U'&' && j + 1 < characters.size()) ++j;
    after += characters[j];
  }
  element.call<void>("append", text::Utf8(before));
  val underlined = Make("u");
  underlined.set("textContent", text::Utf8(std::u32string(1, key)));
  element.call<void>("append", underlined);
  element.call<void>("append", text::Utf8(after));
  // Only ASCII letters are lowered; others are returned as written. WebForm::HandleEvent treats
  // the typed letter in the same way, and the two must agree for the comparison to work.
  return key < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(key))) : key;
}

// Mouse clicks and the space bar arrive as the browser's click, while Enter is reported separately
// with its modifiers. An access key goes to the sink, which decides what the press does.
class WebButton : public WebControl, public ButtonPeer {
 public:
  explicit WebButton(ButtonSink& sink) : WebControl(Make("button", "varnick-control")), sink_(sink) {
    // A button element is a submit button unless told otherwise.
    Outer().set("type", std::string("button"));
    Listen(Outer(), Id(), "click keydown mousedown");
  }
  void SetCaption(const std::string& caption) override { accessKey_ = ShowCaption(Outer(), caption, true); }
  bool AccessKeyPressed() override {
    sink_.AccessKeyPressed();
    return true;
  }
  void HandleEvent(const std::string& type, const val& event) override {
    WebControl::HandleEvent(type, event);
    if (type == "click") {
      sink_.UserClicked();
    } else if (type == "keydown" && event["key"].as<std::string>() == "Enter") {
      // Enter is the button's own affair, not the browser's click.
      event.call<void>("preventDefault");
      // Shift, Ctrl and Alt are reported as one flag, and a held key as a repeat, so that the sink
      // can tell a plain first press from the others.
      const bool modified = event["shiftKey"].as<bool>() || event["ctrlKey"].as<bool>() || event["altKey"].as<bool>();
      sink_.EnterPressed(modified, event["repeat"].as<bool>());
    }
  }

 private:
  ButtonSink& sink_;
};

// The outer label wraps the real input and the caption, so the browser toggles the box for a click
// on the caption as well. Events are listened for on the input, where the change is reported
// either way.
class WebCheckBox : public WebControl, public CheckBoxPeer {
 public:
  explicit WebCheckBox(CheckBoxSink& sink)
      : WebControl(Make("label", "varnick-control varnick-check")), sink_(sink), input_(Make("input")),
        caption_(Make("span")) {
    input_.set("type", std::string("checkbox"));
    Outer().call<void>("append", input_);
    Outer().call<void>("append", caption_);
    Listen(input_, Id(), "change mousedown");
  }
  val Inner() const override { return input_; }
  void SetCaption(const std::string& caption) override { accessKey_ = ShowCaption(caption_, caption, true); }
  // Setting the property from code raises no change event, so the sink does not hear of its own
  // setting as if the user had made it.
  void SetChecked(bool checked) override { input_.set("checked", checked); }
  bool AccessKeyPressed() override {
    sink_.AccessKeyPressed();
    return true;
  }
  void HandleEvent(const std::string& type, const val& event) override {
    WebControl::HandleEvent(type, event);
    // By the time of the change event the box already has its new state, so this reports the state
    // after the toggle.
    if (type == "change") sink_.UserToggled(input_["checked"].as<bool>());
  }

 private:
  CheckBoxSink& sink_;
  val input_;
  val caption_;
};

// A text field whose sink has the last word: the browser applies the user's edit first, then
// UserEdited returns the text to keep, and the field is put right if that differs.
class WebEdit : public WebControl, public EditPeer {
 public:
  explicit WebEdit(EditSink& sink) : WebControl(Make("input", "varnick-control")), sink_(sink) {
    Outer().set("type", std::string("text"));
    Outer().set("spellcheck", false);
    Outer().call<void>("setAttribute", std::string("autocomplete"), std::string("off"));
    Listen(Outer(), Id(), "input mousedown");
  }
  // Setting the value from code raises no input event, so this does not come back through
  // UserEdited.
  void SetText(const std::string& text) override { Outer().set("value", text); }
  void SetFocus(bool byAccessKey) override {
    WebControl::SetFocus(byAccessKey);
    // Coming by access key selects the whole text, so that typing replaces it; other ways of
    // focusing leave the selection alone.
    if (byAccessKey) Outer().call<void>("select");
  }
  void HandleEvent(const std::string& type, const val& event) override {
    WebControl::HandleEvent(type, event);
    if (type != "input") return;
    const std::string typed = Outer()["value"].as<std::string>();
    // Lengths are asked of the page, not of `typed`, because the browser counts the caret in
    // UTF-16 units and the string here is UTF-8 bytes.
    const int length = Outer()["value"]["length"].as<int>();
    // The caret is remembered by its distance from the end, as that survives the dropping of
    // characters before it. With "12a34" and the caret just after the 'a' (3), the distance is 2;
    // if the sink keeps "1234", the caret goes to 4 - 2 = 2, again between '2' and '3'.
    const int fromEnd = length - Outer()["selectionEnd"].as<int>();
    const std::string kept = sink_.UserEdited(typed);
    // An accepted edit leaves the field untouched, as writing the value back could move the caret.
    if (kept == typed) return;
    Outer().set("value", kept);
    // A kept text shorter than the remembered distance would give a negative place, so it stops at
    // the start.
    const int caret = std::max(0, Outer()["value"]["length"].as<int>() - fromEnd);
    Outer().call<void>("setSelectionRange", caret, caret);
  }

 private:
  EditSink& sink_;
};

// A range input whose keys, wheel and clicks beside the thumb are handled here, so that steps
// follow lineSize and pageSize; only dragging the thumb is left to the browser. state_ holds the
// position last set or reported, and every move of the user's ends in UserScrolled with the action
// that caused it.
class WebTrackBar : public WebControl, public TrackBarPeer {
 public:
  explicit WebTrackBar(TrackBarSink& sink) : WebControl(Make("input", "varnick-control")), sink_(sink) {
    Outer().set("type", std::string("range"));
    Outer().set("step", 1);
    Listen(Outer(), Id(), "keydown pointerdown pointerup input change wheel mousedown");
  }
  // The value must be set after the limits, because the browser forces it into the range in force
  // at that moment: going from a maximum of 10 to 100 with position 50, the value set first would
  // end as 10. The ticks depend on the range and are made anew.
  void SetRange(const TrackBarState& state) override {
    state_ = state;
    Outer().set("min", state.min);
    Outer().set("max", state.max);
    Outer().set("value", state.position);
    ShowTicks();
  }
  void SetTicks(const TickState& ticks) override {
    ticks_ = ticks;
    ShowTicks();
  }
  void HandleEvent(const std::string& type, const val& event) override {
    WebControl::HandleEvent(type, event);
    if (type == "keydown") {
      const std::string key = event["key"].as<std::string>();
      // The desktop's steps: a line for an arrow, a page for Page Up and
      // Down (Page Up towards the minimum, as on Windows), the ends for
      // Home and End.
      std::optional<std::pair<ScrollAction, int>> move;
      if (key == "ArrowRight" || key == "ArrowDown") move = {ScrollAction::LineStep, state_.position + state_.lineSize};
      if (key == "ArrowLeft" || key == "ArrowUp") move = {ScrollAction::LineStep, state_.position - state_.lineSize};
      if (key == "PageDown") move = {ScrollAction::PageStep, state_.position + state_.pageSize};
      if (key == "PageUp") move = {ScrollAction::PageStep, state_.position - state_.pageSize};
      if (key == "Home") move = {ScrollAction::ToEnd, state_.min};
      if (key == "End") move = {ScrollAction::ToEnd, state_.max};
      // Keys without a meaning here, such as Tab, keep their effect in the browser.
      if (!move) return;
      // Otherwise the browser would step the thumb by its own amount on top of the move made here.
      event.call<void>("preventDefault");
      MoveTo(move->first, move->second);
    } else if (type == "pointerdown" && event["button"].as<int>() == 0) {
      // A press on the thumb is left to the browser, which then sends input events while the thumb
      // moves; the flag marks them as a drag until the release.
      if (OnThumb(event["offsetX"].as<double>())) {
        dragging_ = true;
        return;
      }
      // A click beside the thumb moves it a page towards the click.
      event.call<void>("preventDefault");
      Outer().call<void>("focus");
      const double thumb = ThumbCentre();
      // Right of the thumb's middle adds a page, left of it takes one away. With position 25 and a
      // page of 10, a click to the right asks for 35; MoveTo sees to the limits.
      MoveTo(ScrollAction::PageStep, state_.position + (event["offsetX"].as<double>() > thumb ? 1 : -1) * state_.pageSize);
    } else if (type == "input") {
      const int position = Outer()["valueAsNumber"].as<int>();
      // Outside a drag an input event that changes nothing is not passed on. During a drag each
      // one is, even when the thumb is still at the same position.
      if (position != state_.position || dragging_) {
        state_.position = position;
        sink_.UserScrolled(ScrollAction::Drag, position);
      }
    } else if (type == "change" || (type == "pointerup" && dragging_)) {
      // The release raises both pointerup and change, and whichever comes first ends the drag. The
      // cleared flag stops the second, so the sink gets a single DragEnd.
      if (!dragging_) return;
      dragging_ = false;
      sink_.UserScrolled(ScrollAction::DragEnd, state_.position);
    } else if (type == "wheel") {
      event.call<void>("preventDefault");
      // One line for each wheel event, however far the wheel was turned; turning down goes towards
      // the maximum.
      MoveTo(ScrollAction::Wheel, state_.position + (event["deltaY"].as<double>() > 0 ? 1 : -1) * state_.lineSize);
    }
  }

 private:
  // The common end of the moves made by code. The position is held within the range: from 95 with
  // a page of 10 and a maximum of 100 it goes to 100. The inner max keeps clamp's limits in order
  // even when the maximum lies below the minimum. Setting the value raises no input event, so the
  // sink hears of the move once, and also when the limit left the position unchanged.
  void MoveTo(ScrollAction action, int position) {
    state_.position = std::clamp(position, state_.min, std::max(state_.min, state_.max));
    Outer().set("value", state_.position);
    sink_.UserScrolled(action, state_.position);
  }
  // Where the thumb's middle is, in pixels from the element's left edge;
  // Chromium's thumb is 16 pixels wide and runs the whole width.
  double ThumbCentre() const {
    const double width = Outer()["clientWidth"].as<double>();
    // At least 1, so that a range of a single position does not divide by zero.
    const double span = std::max(1, state_.max - state_.min);
    // The middle runs from 8 pixels after the left edge to 8 before the right one. For a width of
    // 216, a range of 0 to 100 and position 25 it is 8 + 200 * 25 / 100 = 58, and OnThumb then
    // accepts 50 to 66.
    return 8 + (width - 16) * (state_.position - state_.min) / span;
  }
  bool OnThumb(double x) const { return std::abs(x - ThumbCentre()) <= 8; }
  void ShowTicks() {
    // The tick marks as the browser draws them: a list of the positions.
    if (list_.isUndefined()) {
      // Made on the first call and reused afterwards. The input finds the list by its id, which
      // carries the control's number to keep the lists of several track bars apart.
      list_ = Make("datalist");
      list_.set("id", "varnick-ticks-" + std::to_string(Id()));
      Document()["body"].call<void>("append", list_);
      Outer().call<void>("setAttribute", std::string("list"), list_["id"]);
    }
    list_.set("textContent", std::string());
    if (ticks_.marks == TickMarks::None || ticks_.frequency <= 0) return;
    // Counted in long long, because the difference of two int limits may not fit an int. A range
    // of 0 to 100 with a frequency of 25 gives 4, and the loop makes 5 marks, at 0, 25, 50, 75 and
    // 100. A remainder is cut off: 0 to 10 by 4 marks 0, 4 and 8.
    const long long count = (static_cast<long long>(state_.max) - state_.min) / ticks_.frequency;
    if (count > 200) return;  // too dense to be told apart
    for (long long k = 0; k <= count; ++k) {
      val option = Make("option");
      option.set("value", static_cast<double>(state_.min + k * ticks_.frequency));
      list_.call<void>("append", option);
    }
  }

  TrackBarSink& sink_;
  TrackBarState state_;
  TickState ticks_;
  val list_ = val::undefined();
  bool dragging_ = false;
};

class WebLabel : public WebControl, public LabelPeer {
 public:
  explicit WebLabel(LabelSink& sink) : WebControl(Make("label", "varnick-control varnick-label")), sink_(sink) {}
  void SetCaption(const std::string& caption, bool accessKey) override {
    accessKey_ = ShowCaption(Outer(), caption, accessKey);
  }
  void SetFocusControl(ControlPeer* control) override {
    // The cast gives null both for no control and for a peer that is not a WebControl; either way
    // the tie is undone. The pointer is not owned, and after this call it is only tested for null.
    focusControl_ = dynamic_cast<WebControl*>(control);
    if (focusControl_) {
      Outer().set("htmlFor", focusControl_->Inner()["id"]);
    } else {
      Outer().call<void>("removeAttribute", std::string("for"));
    }
  }
  // Measures the text as one line in the label's present font, through a canvas that is kept for
  // all labels and not put on the page. Marks in the text are measured as they stand, so the
  // caller passes the text as it is to be shown.
  Size TextExtent(const std::string& text) const override {
    static val canvas = Make("canvas");
    val context = canvas.call<val>("getContext", std::string("2d"));
    const val style = val::global("getComputedStyle")(Outer());
    std::string font = style["font"].as<std::string>();
    // The browser may give no computed font for an element that is not in the document; the size
    // here is that of the style sheet.
    if (font.empty()) font = "11px sans-serif";
    context.set("font", font);
    const val metrics = context.call<val>("measureText", text);
    // The height comes from the font's own box and not from the letters, so every text in the same
    // font is equally high.
    const double height = metrics["fontBoundingBoxAscent"].as<double>() + metrics["fontBoundingBoxDescent"].as<double>();
    // Rounded up, so that a box of this size does not cut the text: a width of 41.2 becomes 42.
    return Size{static_cast<int>(std::ceil(metrics["width"].as<double>())), static_cast<int>(std::ceil(height))};
  }
  // A label's key is there only while it names a control.
  bool AccessKeyPressed() override {
    if (!focusControl_) return false;
    sink_.AccessKeyPressed();
    return true;
  }

 private:
  LabelSink& sink_;
  WebControl* focusControl_ = nullptr;
};

// Child controls go into an inner element of their own, apart from the caption. The style sheet
// shifts it by the width of the border, so that a child's coordinates count from the outer corner
// of the box and not from inside its frame.
class WebGroupBox : public WebControl, public GroupBoxPeer {
 public:
  WebGroupBox() : WebControl(Make("div", "varnick-control varnick-group")), caption_(Make("span", "varnick-caption")),
                  inside_(Make("div", "varnick-inside")) {
    Outer().call<void>("setAttribute", std::string("role"), std::string("group"));
    // The caption's id lets the group be named by it for screen readers. It starts with the
    // control's own id, so WebForm's search, which reads the number after the prefix, arrives at
    // this same control.
    caption_.set("id", Outer()["id"].as<std::string>() + "-caption");
    Outer().call<void>("setAttribute", std::string("aria-labelledby"), caption_["id"]);
    Outer().call<void>("append", caption_);
    Outer().call<void>("append", inside_);
  }
  val ClientArea() const override { return inside_; }
  // Shown as given: a '&' in it makes no access key.
  void SetCaption(const std::string& caption) override { caption_.set("textContent", caption); }

 private:
  val caption_;
  val inside_;
};

class WebImage : public WebControl, public ImagePeer {
 public:
  WebImage() : WebControl(Make("canvas", "varnick-control")) {
    // This is the size of the canvas's bitmap. SetBounds changes only the size it is shown at, to
    // which the browser stretches the picture.
    Outer().set("width", IndexedImage::kSide);
    Outer().set("height", IndexedImage::kSide);
    Outer().call<void>("setAttribute", std::string("role"), std::string("img"));
  }
  void ShowImage(const IndexedImage& image) override { Draw(Outer(), image); }

  // Needs no WebImage, as the window's title icon and the icon of the browser's tab are drawn with
  // it too. The canvas must have a bitmap of kSide by kSide to show the whole picture.
  static void Draw(const val& canvas, const IndexedImage& image) {
    std::vector<std::uint8_t> rgba(IndexedImage::kSide * IndexedImage::kSide * 4);
    for (std::size_t k = 0; k < image.pixels.size(); ++k) {
      // Each pixel is an index into the colour table, whose entries have red in bits 16 to 23,
      // green in 8 to 15 and blue in 0 to 7. 0xFF8000 becomes the bytes 255, 128, 0, and then 255
      // for full opacity, since the table's top byte is not used.
      const std::uint32_t colour = image.colors[image.pixels[k]];
      rgba[k * 4] = static_cast<std::uint8_t>(colour >> 16);
      rgba[k * 4 + 1] = static_cast<std::uint8_t>(colour >> 8);
      rgba[k * 4 + 2] = static_cast<std::uint8_t>(colour);
      rgba[k * 4 + 3] = 255;
    }
    // The memory view points straight into the program's own memory. Building a new array from it
    // copies the bytes, so the picture does not depend on `rgba` after this.
    val bytes = val::global("Uint8ClampedArray").new_(val(emscripten::typed_memory_view(rgba.size(), rgba.data())));
    val data = val::global("ImageData").new_(bytes, IndexedImage::kSide, IndexedImage::kSide);
    canvas.call<val>("getContext", std::string("2d")).call<void>("putImageData", data, 0, 0);
  }
};

// ---------------------------------------------------------------------------
// Menus

class WebMenuItem : public MenuItemPeer, public EventTarget {
 public:
  // The holder is what a menu or the bar contains: the item's button and, once something is added
  // to the item, the menu it opens. Keeping both in one element lets the style sheet place the
  // menu at its title.
  explicit WebMenuItem(MenuItemSink& sink) : sink_(sink), holder_(Make("div")), button_(Make("button")) {
    id_ = Register(this);
    button_.set("type", std::string("button"));
    button_.set("id", "varnick-" + std::to_string(id_));
    button_.call<void>("setAttribute", std::string("role"), std::string("menuitem"));
    holder_.call<void>("append", button_);
    Listen(button_, id_, "click keydown");
  }
  ~WebMenuItem() override {
    Targets().erase(id_);
    holder_.call<void>("remove");
  }
  void SetCaption(const std::string& caption) override { key_ = ShowCaption(button_, caption, true); }
  void Add(MenuItemPeer& item) override {
    // The menu is made with the first sub-item, and its presence is what makes a click open it
    // instead of choosing the item. It stays when its last sub-item is removed.
    if (menu_.isUndefined()) {
      menu_ = Make("div", "varnick-menu");
      menu_.call<void>("setAttribute", std::string("role"), std::string("menu"));
      menu_.set("hidden", true);
      button_.call<void>("setAttribute", std::string("aria-haspopup"), std::string("menu"));
      holder_.call<void>("append", menu_);
    }
    // The cast holds because a menu and its items come from the same widget set; a peer of another
    // one must not be passed.
    menu_.call<void>("append", static_cast<WebMenuItem&>(item).holder_);
  }
  void Remove(MenuItemPeer& item) override { static_cast<WebMenuItem&>(item).holder_.call<void>("remove"); }
  void HandleEvent(const std::string& type, const val& event) override {
    if (type == "keydown" && event["key"].as<std::string>() == "Escape") {
      CloseMenus();
      GiveFocusBack();
      return;
    }
    if (type != "click") return;
    if (!menu_.isUndefined()) {
      // Read before CloseMenus, which hides this menu as well. `open` is thus true when the menu
      // was closed and is to open; a click on the title of an open menu leaves it closed.
      const bool open = menu_["hidden"].as<bool>();
      CloseMenus();
      menu_.set("hidden", !open);
      if (open) {
        // Where the focus was before the menu, to go back to when it closes.
        const val before = val::module_property("varnickLastFocus");
        // varnickLastFocus leaves out menus and boxes, so going from one open menu straight to
        // another still remembers the control in the window.
        if (!before.isUndefined()) FocusBefore() = before;
        // An item that opens a menu reports its opening, so that a handler can prepare it.
        sink_.UserChose();
        // Looked up after UserChose, since the handler may have added or removed items.
        const val first = menu_.call<val>("querySelector", std::string("button"));
        if (!first.isNull()) first.call<void>("focus");
      }
      return;
    }
    // The menus close and the focus goes back before the handler runs. A handler that opens a box
    // or moves the focus itself then works from the window's normal state, and its choice of focus
    // is not undone afterwards.
    CloseMenus();
    GiveFocusBack();
    sink_.UserChose();
  }
  char32_t Key() const { return key_; }
  const val& Holder() const { return holder_; }
  const val& Button() const { return button_; }
  // Shared by all menu items, as there is one focus on the page; null while there is nothing to go
  // back to.
  static val& FocusBefore() {
    static val before = val::null();
    return before;
  }
  static void GiveFocusBack() {
    if (!FocusBefore().isNull()) FocusBefore().call<void>("focus");
    FocusBefore() = val::null();
  }
  static void CloseMenus() {
    // The list is a fixed snapshot, so hiding an entry does not shift the ones still to come.
    const val open = Document().call<val>("querySelectorAll", std::string(".varnick-menu:not([hidden])"));
    const int count = open["length"].as<int>();
    for (int k = 0; k < count; ++k) open[k].set("hidden", true);
  }

 private:
  MenuItemSink& sink_;
  val holder_;
  val button_;
  val menu_ = val::undefined();
  int id_ = 0;
  char32_t key_ = 0;
};

class WebMainMenu : public MainMenuPeer {
 public:
  WebMainMenu() : bar_(Make("div", "varnick-menubar")) {
    bar_.call<void>("setAttribute", std::string("role"), std::string("menubar"));
  }
  ~WebMainMenu() override { bar_.call<void>("remove"); }
  void Add(MenuItemPeer& item) override {
    auto& web = static_cast<WebMenuItem&>(item);
    bar_.call<void>("append", web.Holder());
    items_.push_back(&web);
  }
  void Remove(MenuItemPeer& item) override {
    auto& web = static_cast<WebMenuItem&>(item);
    web.Holder().call<void>("remove");
    // items_ does not own its entries, so an item must be removed here before it is destroyed;
    // otherwise AccessKey would follow a dead pointer.
    std::erase(items_, &web);
  }
  const val& Bar() const { return bar_; }
  // Alt and the letter of a title opens its menu.
  bool AccessKey(char32_t letter) {
    for (WebMenuItem* item : items_) {
      if (item->Key() == letter) {
        // A click made by code takes the same way as the user's, through the listener and
        // varnick_web_event to WebMenuItem::HandleEvent, before this call returns.
        item->Button().call<void>("click");
        return true;
      }
    }
    return false;
  }

 private:
  val bar_;
  std::vector<WebMenuItem*> items_;
};

// ---------------------------------------------------------------------------
// The window

std::optional<IndexedImage>& ApplicationIcon() {
  static std::optional<IndexedImage> icon;
  return icon;
}

// The windows now alive, not owned. A window enters itself in its constructor and leaves in its
// destructor; SetIcon goes through them to redraw the title icons.
std::vector<class WebForm*>& Forms() {
  static std::vector<WebForm*> forms;
  return forms;
}

// A window is an element of the page's body with a title bar, perhaps a menu bar, and the client
// area for the controls. Keys pressed in any control inside rise to the outer element, so one
// listener there serves all access keys.
class WebForm : public WebControl, public FormPeer {
 public:
  explicit WebForm(FormSink& sink)
      : WebControl(Make("div", "varnick-window")), sink_(sink), title_(Make("div", "varnick-titlebar")),
        icon_(Make("canvas")), caption_(Make("span")), client_(Make("div", "varnick-client")) {
    Outer().call<void>("setAttribute", std::string("role"), std::string("application"));
    icon_.set("width", IndexedImage::kSide);
    icon_.set("height", IndexedImage::kSide);
    icon_.call<void>("setAttribute", std::string("aria-hidden"), std::string("true"));
    caption_.set("id", Outer()["id"].as<std::string>() + "-caption");
    Outer().call<void>("setAttribute", std::string("aria-labelledby"), caption_["id"]);
    title_.call<void>("append", icon_);
    title_.call<void>("append", caption_);
    Outer().call<void>("append", title_);
    Outer().call<void>("append", client_);
    // Made hidden, in step with visible_ being false, and put on the page at once; SetVisible
    // shows it.
    Style(Outer(), "display", "none");
    Document()["body"].call<void>("append", Outer());
    ShowIcon();
    Listen(Outer(), Id(), "keydown dragover drop");
    Forms().push_back(this);
  }
  ~WebForm() override { std::erase(Forms(), this); }

  val ClientArea() const override { return client_; }
  void ShowIcon() {
    if (ApplicationIcon()) WebImage::Draw(icon_, *ApplicationIcon());
  }

  // A window stays in the page's body; without this the inherited method would take it off the
  // page for a null parent.
  void SetParent(ControlPeer*) override {}
  // Only the place is used. The size follows from the client area set by SetClientSize, with the
  // title bar, menu bar and border around it.
  void SetBounds(const Rect& bounds) override {
    Style(Outer(), "left", Px(bounds.left));
    Style(Outer(), "top", Px(bounds.top));
  }
  void SetVisible(bool visible) override {
    if (visible && !visible_) {
      // The handler runs before anything is seen, so it can still fill or move the window.
      // visible_ is set at the end, so a call of Close from that handler returns at once.
      sink_.AboutToShow();
      Style(Outer(), "display", "");
      // Only a window on the page has a size to centre by.
      if (centred_) Centre();
    } else if (!visible) {
      Style(Outer(), "display", "none");
    }
    visible_ = visible;
  }
  void SetCaption(const std::string& caption) override { caption_.set("textContent", caption); }
  void SetClientSize(Size size) override {
    Style(client_, "width", Px(size.width));
    Style(client_, "height", Px(size.height));
  }
  void SetFrame(const WindowFrame&) override {}
  void SetColor(WindowColor color) override {
    Style(client_, "background", color == WindowColor::Window ? "#ffffff" : "");
  }
  // The wish is kept as well as carried out, because a hidden element measures 0 by 0 and would be
  // centred wrongly; SetVisible centres again once the window has a size.
  void CentreOnScreen() override { centred_ = true; Centre(); }
  void SetMenu(MainMenuPeer* menu) override {
    // The old bar is only taken off the page, as the menu belongs to the caller. The new one goes
    // in front of the client area, so it stands between title and controls. Null leaves the window
    // without a menu.
    if (menu_) menu_->Bar().call<void>("remove");
    menu_ = static_cast<WebMainMenu*>(menu);
    if (menu_) Outer().call<void>("insertBefore", menu_->Bar(), client_);
  }
  void SetTabChain(const std::vector<ControlPeer*>& chain) override {
    // The browser visits positive tab indexes in rising order, so numbering the chain from 1 makes
    // it the Tab order. Peers that are not web controls are passed over without using up a number.
    int index = 1;
    for (ControlPeer* peer : chain) {
      if (auto* web = dynamic_cast<WebControl*>(peer)) web->SetTabIndex(index++);
    }
  }
  void Activate(bool) override {
    // When the focus is already somewhere in the window it stays there, so activating does not
    // pull it away from the control in use.
    const val active = Document()["activeElement"];
    if (active.isNull() || !Outer().call<bool>("contains", active)) Outer().call<void>("focus");
  }
  void Close() override {
    // Keeps Closed from being reported twice. The window is hidden, and visible_ cleared, before
    // the sink is told, so a handler that calls Close again does no harm.
    if (!visible_) return;
    SetVisible(false);
    sink_.Closed();
  }

  void HandleEvent(const std::string& type, const val& event) override {
    if (type == "dragover" || type == "drop") {
      DragAndDrop(type, event);
      return;
    }
    // Alt alone is wanted. On Windows AltGr reports itself as Ctrl and Alt together, and the
    // characters typed with it must still reach the text field.
    if (type != "keydown" || !event["altKey"].as<bool>() || event["ctrlKey"].as<bool>()) return;
    const std::string key = event["key"].as<std::string>();
    const std::u32string characters = text::Characters(key);
    // Named keys such as "Enter" or "Alt" come as whole words; an access key is a single
    // character.
    if (characters.size() != 1) return;
    char32_t letter = characters[0];
    if (letter < 0x80) letter = static_cast<char32_t>(std::tolower(static_cast<int>(letter)));
    event.call<void>("preventDefault");
    // The first control in the window, in the page's order, that shows the
    // letter as its access key takes it; then the menu bar.
    const val all = client_.call<val>("querySelectorAll", std::string("[id^=varnick-]"));
    const int count = all["length"].as<int>();
    for (int k = 0; k < count; ++k) {
      const std::string id = all[k]["id"].as<std::string>();
      // 8 is the length of "varnick-", so "varnick-12" gives 12. atoi stops at the first character
      // that is no digit, so the caption of a group box, "varnick-7-caption", leads to control 7
      // again. An id without a number gives 0, which Register does not give out.
      const auto found = Targets().find(std::atoi(id.c_str() + 8));
      auto* control = found == Targets().end() ? nullptr : dynamic_cast<WebControl*>(found->second);
      // A control without that key, or one that declines it, such as a label that names no
      // control, lets the search go on.
      if (control && control->AccessKey(letter)) return;
    }
    if (menu_) menu_->AccessKey(letter);
  }

 private:
  // A file dragged over the window may be dropped; dropped, it is a picked
  // file of the page (with its handle, where the browser gives one, so that
  // it can be written in place).
  void DragAndDrop(const std::string& type, const val& event) {
    val transfer = event["dataTransfer"];
    if (transfer.isNull() || transfer.isUndefined()) return;
    // Dragged text or links are left to the browser.
    if (!transfer["types"].call<bool>("includes", std::string("Files"))) return;
    // Cancelling dragover is what tells the browser that a drop is allowed here; cancelling the
    // drop keeps it from opening the file in place of the page.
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
      // The wait lets the page run on, which is why `file` and the promise were both fetched
      // before it.
      if (!handle.isNull()) given = platform::web::Await(handle);
      // A handle is passed on only when it is there and stands for a file. Without one the file is
      // still taken, with undefined in place of the handle. The first file of the drop is used and
      // the method then returns.
      const bool isFile = given && !given->isNull() && given->operator[]("kind").as<std::string>() == "file";
      sink_.FileDropped(platform::web::AddPickedFile(file, isFile ? *given : val::undefined()));
      return;
    }
  }

  void Centre() {
    const val window = val::global("window");
    const int width = Outer()["offsetWidth"].as<int>();
    const int height = Outer()["offsetHeight"].as<int>();
    // Half of what the window leaves free, so 1000 pixels of page and a window of 400 give 300.
    // For a window larger than the page it stops at 0, which keeps the title bar in reach.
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
};

// ---------------------------------------------------------------------------
// Timers and the application

class WebTimer : public TimerPeer, public EventTarget {
 public:
  explicit WebTimer(TimerSink& sink) : sink_(sink), id_(Register(this)) {}
  ~WebTimer() override {
    Stop();
    Targets().erase(id_);
  }
  bool Start(unsigned milliseconds) override {
    // Starting a running timer replaces its interval; without this the old one would go on ticking
    // with nothing left to stop it by.
    Stop();
    interval_ = varnick_start_timer(id_, static_cast<int>(milliseconds));
    // The browser's interval numbers are positive, so 0 can stand for a stopped timer, here and in
    // Stop.
    return interval_ > 0;
  }
  void Stop() override {
    // Stopping a stopped timer does nothing, so the destructor and Start can call this in any
    // state.
    if (interval_ > 0) val::global("clearInterval")(interval_);
    interval_ = 0;
  }
  void HandleEvent(const std::string&, const val&) override { sink_.Tick(); }

 private:
  // A tick that comes while a modal call waits is dropped, as the page
  // takes nothing then; the next one comes a period later.
  static int varnick_start_timer(int id, int milliseconds) {
    // bind fixes the timer's number as the argument of varnickTick, and the tick comes back
    // through varnick_web_event like any other event. varnickTick is installed by WebApplication's
    // constructor, so the application must exist before a timer is started.
    return val::global("setInterval")(val::module_property("varnickTick").call<val>("bind", val::null(), id),
                                      milliseconds)
        .as<int>();
  }

  TimerSink& sink_;
  int id_;
  int interval_ = 0;
};

EM_JS(void, varnick_install_page, (const char* styleSheet), {
  const style = document.createElement('style');
  style.textContent = UTF8ToString(styleSheet);
  document.head.append(style);
  Module.varnickTick = function(id) {
    // A plain object stands in for an event; it has the two fields that varnick_web_event reads,
    // type and cancelable.
    if (!Module.varnickEnded) Module._varnick_web_event(id, Emval.toHandle({type: 'tick', cancelable: false}));
  };
  Module.varnickPosted = function(id) {
    if (!Module.varnickEnded) Module._varnick_web_event(id, Emval.toHandle({type: 'posted', cancelable: false}));
  };
  // The last control that had the focus outside menus and boxes: where the
  // focus goes back to when a menu closes.
  document.addEventListener('focusin', function(event) {
    // Focus inside menus and boxes is passed over, or closing a menu would send the focus back to
    // the menu itself.
    if (!event.target.closest('[role=menubar], [role=menu], dialog')) Module.varnickLastFocus = event.target;
  });
  // The program ended (Exit): its windows go, and the page says so, as
  // a desktop would show the program gone.
  window.addEventListener('error', function(event) {
    // Emscripten ends a program by throwing an error named ExitStatus, which arrives here when
    // nothing catches it. Other errors are left to the browser.
    if (!event.error || event.error.name !== 'ExitStatus' || Module.varnickEnded) return;
    // Set first, as the listeners and timers test it before entering the program; they stay in
    // place but do nothing from here on.
    Module.varnickEnded = true;
    event.preventDefault();
    document.querySelectorAll('.varnick-window, dialog.varnick-box').forEach(function(node) { node.remove(); });
    const ended = document.createElement('p');
    ended.className = 'varnick-ended';
    ended.setAttribute('role', 'status');
    ended.textContent = 'Varnick has ended. Reload the page to start it again.';
    document.body.append(ended);
  });
});

class WebApplication : public ApplicationPeer, public EventTarget {
 public:
  explicit WebApplication(ApplicationSink& sink) : id_(Register(this)) {
    applicationSink = &sink;
    // The style sheet and the page's listeners must go in once, even when a second application
    // object is made in the same page.
    static bool installed = false;
    if (!installed) varnick_install_page(kStyleSheet);
    installed = true;
  }
  ~WebApplication() override {
    Targets().erase(id_);
    applicationSink = nullptr;
  }
  void SetTitle(const std::string& title) override { Document().set("title", title); }
  bool SetIcon(const IndexedImage& image) override {
    // Stored before the windows are told, because ShowIcon reads it from there.
    ApplicationIcon() = image;
    for (WebForm* form : Forms()) form->ShowIcon();
    // The page's own icon in the browser's tab.
    val canvas = Make("canvas");
    canvas.set("width", IndexedImage::kSide);
    canvas.set("height", IndexedImage::kSide);
    WebImage::Draw(canvas, image);
    val link = Document().call<val>("querySelector", std::string("link[rel=icon]"));
    // An icon link the page already has is reused; otherwise one is made. It is given the picture
    // itself as a data URL, so no file has to be fetched.
    if (link.isNull()) {
      link = Make("link");
      link.set("rel", std::string("icon"));
      Document()["head"].call<void>("append", link);
    }
    link.set("href", canvas.call<val>("toDataURL"));
    return true;
  }
  // The browser runs the page's events; the program's start-up returns to
  // it and leaves everything it made in place.
  void Run() override { emscripten_exit_with_live_runtime(); }
  // Run starts no loop of its own, so there is none to stop.
  void Terminate() override {}
  void Post(std::function<void()> call) override {
    posted_.push_back(std::move(call));
    // A timeout of 0 runs the call after the present handler has returned to the browser. Each
    // post brings one event, and each event runs one call from the front of the queue.
    val::global("setTimeout")(val::module_property("varnickPosted").call<val>("bind", val::null(), id_), 0);
  }
  // The browser's own events cannot be handled from inside a call; the
  // calls posted to the loop can, in their order.
  void ProcessMessages() override {
    while (!posted_.empty()) HandleEvent("posted", val::undefined());
  }
  void HandleEvent(const std::string&, const val&) override {
    // ProcessMessages may already have run the calls whose events are still to come.
    if (posted_.empty()) return;
    // Taken out of the queue before it runs. The call may post others or run ProcessMessages
    // itself, and must then neither be found a second time nor be moved while it runs.
    std::function<void()> call = std::move(posted_.front());
    posted_.erase(posted_.begin());
    try {
      call();
    } catch (...) {
      // Caught here and not left to varnick_web_event, because ProcessMessages calls this
      // directly; a call that fails is reported and the ones after it still run. The sink is set
      // as long as this object lives.
      applicationSink->HandleException();
    }
  }

 private:
  int id_;
  std::vector<std::function<void()>> posted_;
};

// ---------------------------------------------------------------------------
// Modal boxes and file pickers

val openBox = val::null();

// Shows a modal box and waits until a button closes it; the button's value,
// or "" for Esc.
std::string RunBox(const std::string& caption, const std::string& text, BoxIcon icon,
                   const std::vector<std::pair<std::string, std::string>>& buttons, bool alert) {
  // The box is a dialog element built for this one call. Its forms use the method "dialog", so
  // pressing a button closes it and leaves the button's value as its answer, without a handler for
  // each button. Each entry of `buttons` is that value and the text shown.
  val dialog = Make("dialog", "varnick-box");
  dialog.call<void>("setAttribute", std::string("role"), std::string(alert ? "alertdialog" : "dialog"));
  val title = Make("div", "varnick-titlebar");
  val captionText = Make("span");
  captionText.set("textContent", caption);
  captionText.set("id", std::string("varnick-box-caption"));
  captionText.set("style", std::string("flex: 1"));
  title.call<void>("append", captionText);
  // The box's close button: closed so, the box answers as its window was closed.
  val closeForm = Make("form");
  closeForm.set("method", std::string("dialog"));
  val close = Make("button", "varnick-close");
  // Its own value tells the title bar's button apart from Esc, which gives an empty answer;
  // RunMessageBox answers the two differently.
  close.set("value", std::string("closed"));
  close.set("textContent", std::string("\u00d7"));
  // Out of the Tab order, and so also out of the round of buttons that varnickKeepFocus makes.
  close.set("tabIndex", -1);
  close.call<void>("setAttribute", std::string("aria-label"), std::string("Close"));
  closeForm.call<void>("append", close);
  title.call<void>("append", closeForm);
  dialog.call<void>("setAttribute", std::string("aria-labelledby"), std::string("varnick-box-caption"));
  dialog.call<void>("setAttribute", std::string("aria-describedby"), std::string("varnick-box-text"));
  dialog.call<void>("append", title);
  val body = Make("div", "varnick-body");
  if (icon != BoxIcon::None) {
    val glyph = Make("span", "varnick-icon");
    const char* symbol = icon == BoxIcon::Error ? "\u26d4" : icon == BoxIcon::Warning ? "\u26a0" : icon == BoxIcon::Question ? "\u2753" : "\u2139";
    const char* name = icon == BoxIcon::Error ? "Error" : icon == BoxIcon::Warning ? "Warning" : icon == BoxIcon::Question ? "Question" : "Information";
    glyph.set("textContent", std::string(symbol));
    glyph.call<void>("setAttribute", std::string("role"), std::string("img"));
    glyph.call<void>("setAttribute", std::string("aria-label"), std::string(name));
    body.call<void>("append", glyph);
  }
  val words = Make("div", "varnick-text");
  words.set("id", std::string("varnick-box-text"));
  // Set as text, so that characters such as '<' in a message or file name are shown and not read
  // as markup. The style sheet keeps its line breaks.
  words.set("textContent", text);
  body.call<void>("append", words);
  dialog.call<void>("append", body);
  val form = Make("form");
  form.set("method", std::string("dialog"));
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    val button = Make("button");
    button.set("value", buttons[k].first);
    button.set("textContent", buttons[k].second);
    // The first button has the focus when the box opens and so answers to Enter; callers order the
    // buttons accordingly.
    if (k == 0) button.set("autofocus", true);
    form.call<void>("append", button);
  }
  dialog.call<void>("append", form);
  Document()["body"].call<void>("append", dialog);
  // Must be read before showModal, which moves the focus into the box.
  const val before = Document()["activeElement"];
  // The promise calls the bound function with its resolve as second argument, so the dialog's
  // close event settles it. Set up before the box is shown, so that no closing can be missed.
  val closed = val::global("Promise").new_(val::module_property("varnickOnClose").call<val>("bind", val::null(), dialog));
  val::module_property("varnickKeepFocus")(dialog);
  dialog.call<void>("showModal");
  // Lets OpenBox find the box while the call below waits; it is cleared as soon as the answer is
  // there.
  openBox = dialog;
  const auto answer = platform::web::Await(closed);
  openBox = val::null();
  dialog.call<void>("remove");
  // The focus goes back where it was.
  if (!before.isNull() && !before.isUndefined()) before.call<void>("focus");
  return answer ? answer->as<std::string>() : std::string();
}

EM_JS(void, varnick_install_boxes, (), {
  // Tab and Shift+Tab go round the box's buttons: the focus stays in the
  // box while it is open, as in a desktop's modal box.
  Module.varnickKeepFocus = function(dialog) {
    dialog.addEventListener('keydown', function(event) {
      if (event.key !== 'Tab') return;
      // The title bar's close button has the tab index -1 and is left out here.
      const buttons = Array.from(dialog.querySelectorAll('button')).filter(function(b) { return b.tabIndex >= 0; });
      if (!buttons.length) return;
      const at = buttons.indexOf(document.activeElement);
      // Goes round at both ends: with three buttons Tab leads from 2 to 0, and Shift+Tab from 0 to
      // 2. When the focus is on none of them `at` is -1, and Tab takes the first button, Shift+Tab
      // the last.
      const next = event.shiftKey ? (at <= 0 ? buttons.length - 1 : at - 1) : (at + 1) % buttons.length;
      event.preventDefault();
      buttons[next].focus();
    });
  };
  Module.varnickOnClose = function(dialog, resolve) {
    // Esc closes the dialog without a button, so returnValue is still empty.
    dialog.addEventListener("close", function() { resolve(dialog.returnValue || ""); }, {once: true});
  };
});

// The accept list of a file input, from the filters' patterns ("*.gxe").
std::string AcceptList(const FileDialogSetup& setup) {
  std::string accept;
  for (const FileFilter& filter : setup.filters) {
    for (const std::string& pattern : filter.patterns) {
      // One pattern for all files lifts the restriction altogether: the empty list makes the
      // chooser offer everything.
      if (pattern == "*.*" || pattern == "*") return {};
      // The accept list wants the bare suffix, so "*.gxe" and "*.txt" become ".gxe,.txt". Patterns
      // that do not begin with "*." have no such form and are left out.
      if (pattern.starts_with("*.")) accept += (accept.empty() ? "" : ",") + pattern.substr(1);
    }
  }
  return accept;
}

// The part after the last '/', so "/a/b.gxe" gives "b.gxe". A name without a slash comes back
// whole, and an empty one stays empty.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

EM_JS(emscripten::EM_VAL, varnick_pick_with_input, (const char* accept), {
  const input = document.createElement('input');
  input.type = 'file';
  const list = UTF8ToString(accept);
  if (list) input.accept = list;
  // In the page while it is open, as the control a file chooser belongs to.
  input.hidden = true;
  document.body.append(input);
  return Emval.toHandle(new Promise(function(resolve) {
    // The promise settles with the chosen file, or with null for none. The input is taken off the
    // page on either outcome.
    input.addEventListener('change', function() { input.remove(); resolve(input.files.length ? input.files[0] : null); });
    // Without this a cancelled chooser would leave the promise open, and the program waiting on it
    // for good.
    input.addEventListener('cancel', function() { input.remove(); resolve(null); });
    input.click();
  }));
});

// An existing file chosen in the browser's open picker, with the handle to
// write it through; nothing when cancelled.
std::optional<std::string> PickExisting() {
  const auto handles = platform::web::Await(val::global("window").call<val>("showOpenFilePicker"));
  // Covers a picker that was cancelled, which yields no result, as well as an empty choice.
  if (!handles || (*handles)["length"].as<int>() == 0) return std::nullopt;
  const val handle = (*handles)[0];
  const auto file = platform::web::Await(handle.call<val>("getFile"));
  if (!file) return std::nullopt;
  return platform::web::AddPickedFile(*file, handle);
}

// Makes the peers and runs the modal calls. The peers that take a sink keep a reference or pointer
// to it, so the sink must outlive its peer. The caller owns what is returned.
class WebWidgetSet : public WidgetSet {
 public:
  std::unique_ptr<ApplicationPeer> CreateApplication(ApplicationSink& sink) override {
    // Only sets two functions on the module, so doing it again for a second application changes
    // nothing.
    varnick_install_boxes();
    return std::make_unique<WebApplication>(sink);
  }
  std::unique_ptr<FormPeer> CreateForm(FormSink& sink) override { return std::make_unique<WebForm>(sink); }
  std::unique_ptr<ButtonPeer> CreateButton(ButtonSink& sink) override { return std::make_unique<WebButton>(sink); }
  std::unique_ptr<CheckBoxPeer> CreateCheckBox(CheckBoxSink& sink) override {
    return std::make_unique<WebCheckBox>(sink);
  }
  std::unique_ptr<EditPeer> CreateEdit(EditSink& sink) override { return std::make_unique<WebEdit>(sink); }
  std::unique_ptr<TrackBarPeer> CreateTrackBar(TrackBarSink& sink) override {
    return std::make_unique<WebTrackBar>(sink);
  }
  std::unique_ptr<LabelPeer> CreateLabel(LabelSink& sink) override { return std::make_unique<WebLabel>(sink); }
  std::unique_ptr<GroupBoxPeer> CreateGroupBox() override { return std::make_unique<WebGroupBox>(); }
  std::unique_ptr<ImagePeer> CreateImage() override { return std::make_unique<WebImage>(); }
  std::unique_ptr<MainMenuPeer> CreateMainMenu() override { return std::make_unique<WebMainMenu>(); }
  std::unique_ptr<MenuItemPeer> CreateMenuItem(MenuItemSink& sink) override {
    return std::make_unique<WebMenuItem>(sink);
  }
  std::unique_ptr<TimerPeer> CreateTimer(TimerSink& sink) override { return std::make_unique<WebTimer>(sink); }

  std::optional<FileDialogChoice> RunFileDialog(const FileDialogSetup& setup, FileDialogSink& sink) override {
    const val window = val::global("window");
    // Each round asks for one file and has the sink check it. A choice without a warning is
    // returned, a cancelled one gives nothing, and after a warning the user is asked again from
    // the start.
    for (;;) {
      std::string path;
      if (!setup.save) {
        if (!window["showOpenFilePicker"].isUndefined()) {
          const auto picked = PickExisting();
          if (!picked) return std::nullopt;
          path = *picked;
        } else {
          // The promise's handle was made for this call, so it is taken over here. The temporary
          // accept string lives until the whole expression is done.
          const auto file = platform::web::Await(val::take_ownership(varnick_pick_with_input(AcceptList(setup).c_str())));
          if (!file || file->isNull()) return std::nullopt;
          path = platform::web::AddPickedFile(*file, val::undefined());
        }
      } else {
        const std::string name = BaseName(setup.fileName);
        // A browser's save picker empties an existing file the moment it is
        // chosen, before anything is written, so a file that is to be
        // written into (a header saved in place) is never chosen there: the
        // files of this page are offered first, and any other existing one
        // through the open picker.
        const std::vector<std::string> picked = platform::web::PickedPaths();
        std::vector<std::pair<std::string, std::string>> choices;
        // The button's value is the file's place in `picked`, as text. The same list is used to
        // turn the answer back into a path, so it is fetched once and not asked for again after
        // the box.
        for (std::size_t k = 0; k < picked.size(); ++k) choices.push_back({std::to_string(k), BaseName(picked[k])});
        const bool pickers = !window["showSaveFilePicker"].isUndefined();
        if (pickers) choices.push_back({"existing", "Other File..."});
        choices.push_back({"new", "New File..."});
        const std::string where =
            RunBox(setup.title.empty() ? std::string("Save As") : setup.title,
                   pickers ? "Save into a file of this page, another existing file, or a new file.\n"
                             "A new file replaces the file of that name."
                           : "Save into a file of this page, or download a new file.",
                   BoxIcon::None, choices, false);
        // Esc gives an empty answer and the title bar's button gives "closed"; both cancel the
        // whole dialog.
        if (where.empty() || where == "closed") return std::nullopt;
        if (where == "existing") {
          const auto existing = PickExisting();
          if (!existing) return std::nullopt;
          path = *existing;
        } else if (where != "new") {
          // The other values have been dealt with or begin no number, so what arrives here is a
          // place in `picked`; at() would throw on one outside it.
          path = picked.at(static_cast<std::size_t>(std::stoi(where)));
        } else if (pickers) {
          val options = val::object();
          if (!name.empty()) options.set("suggestedName", name);
          const auto handle = platform::web::Await(window.call<val>("showSaveFilePicker", options));
          if (!handle) return std::nullopt;
          path = platform::web::AddSaveTarget((*handle)["name"].as<std::string>(), *handle);
        } else {
          // Without the File System Access API the new file is a download
          // of the name the user gives.
          std::string suffix = setup.defaultSuffix;
          // The suffix is taken with or without its dot: "gxe" becomes ".gxe".
          if (!suffix.empty() && suffix.front() != '.') suffix.insert(0, ".");
          const val given = window.call<val>("prompt", std::string("Name of the new file:"),
                                             name.empty() ? "varnick" + suffix : name);
          // The prompt gives null when cancelled; an empty name is treated the same way.
          if (given.isNull() || given.as<std::string>().empty()) return std::nullopt;
          std::string typed = given.as<std::string>();
          // Added only to a name without a dot: with the suffix ".gxe", "maze" becomes "maze.gxe"
          // and "maze.bak" stays as it is.
          if (!suffix.empty() && typed.find('.') == std::string::npos) typed += suffix;
          path = platform::web::AddSaveTarget(typed, val::undefined());
        }
      }
      const std::optional<std::string> warning = sink.CheckChoice(path);
      // The filter index goes back as it came in, since the ways of choosing above do not report
      // one.
      if (!warning) return FileDialogChoice{path, setup.filterIndex};
      RunBox(setup.title.empty() ? std::string(setup.save ? "Save As" : "Open") : setup.title, *warning,
             BoxIcon::Warning, {{"ok", "OK"}}, true);
    }
  }

  BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, BoxIcon icon, bool yesNo) override {
    const std::string answer = yesNo ? RunBox(caption, text, icon, {{"yes", "Yes"}, {"no", "No"}}, true)
                                     : RunBox(caption, text, icon, {{"ok", "OK"}}, true);
    if (answer == "closed") return BoxAnswer::ClosedByWindow;
    // With a single OK button Esc counts as OK, since there is nothing else to answer.
    if (!yesNo) return BoxAnswer::Ok;
    // Esc answers No.
    return answer == "yes" ? BoxAnswer::Yes : BoxAnswer::No;
  }
};

}  // namespace

// The element the user works with, which for a check box is the input and not the label around it.
// Undefined for a control without a peer or with a peer of another kind.
val ElementOf(const TControl& control) {
  if (auto* web = dynamic_cast<WebControl*>(control.Peer())) return web->Inner();
  return val::undefined();
}

val ElementOf(const TMenuItem& item) {
  if (auto* web = dynamic_cast<WebMenuItem*>(item.Peer())) return web->Button();
  return val::undefined();
}

// Null unless RunBox is waiting for an answer.
val OpenBox() { return openBox; }

}  // namespace vcl::web

namespace vcl::peers {

// This definition is what makes a program linked with it use the web widgets. The one object is
// made on first use and holds no data of its own.
WidgetSet& WidgetSet::Current() {
  static vcl::web::WebWidgetSet set;
  return set;
}

}  // namespace vcl::peers
