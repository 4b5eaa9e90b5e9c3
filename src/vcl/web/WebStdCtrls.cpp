// The standard controls on the page: the button, the check box, the edit
// box, the label and the group box, each on its HTML element.
#include <emscripten.h>

#include <string>

#include "vcl/Text.h"
#include "vcl/web/WebControl.h"

namespace vcl::web {
namespace {

using namespace vcl::peers;

// The width and height of a text in the font the element shows, measured
// on a canvas of the page's own, in one call from the program. Asking the
// page for an element's font makes it work out the styles of the whole
// window, and a form being loaded measures each label after each of its
// properties; so the page is asked once for each way of coming to a font:
// the element and its parents, each with its tag, its classes and the fonts
// it was given (varnickFonts, WebControl.cpp). The page's style sheet picks
// fonts by nothing else.
EM_JS(void, varnick_text_extent, (emscripten::EM_VAL element, const char* text, int length, int* extent), {
  if (!Module.varnickMeasure) {
    Module.varnickMeasure = document.createElement("canvas").getContext("2d");
    Module.varnickFontsSeen = new Map();
    Module.varnickExtents = new Map();
  }
  const context = Module.varnickMeasure;
  const node = Emval.toValue(element);
  let font = "11px sans-serif";
  if (node.isConnected) {
    let way = "";
    for (let at = node; at.parentNode; at = at.parentNode) way += at.tagName + "." + at.className + "{" + (at.varnickFonts || "") + "}";
    font = Module.varnickFontsSeen.get(way);
    if (font === undefined) {
      font = getComputedStyle(node).font || "11px sans-serif";
      if (Module.varnickFontsSeen.size >= 500) Module.varnickFontsSeen.clear();
      Module.varnickFontsSeen.set(way, font);
    }
  }
  // The same text in the same font is measured once. Both maps are emptied
  // at five hundred entries: a label may show ever new texts.
  const shown = UTF8Decoder.decode(HEAPU8.subarray(text, text + length));
  const measure = font + "\n" + shown;
  let size = Module.varnickExtents.get(measure);
  if (size === undefined) {
    if (context.varnickFont !== font) {
      context.font = font;
      context.varnickFont = font;
    }
    const metrics = context.measureText(shown);
    size = [Math.ceil(metrics.width), Math.ceil(metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent)];
    if (Module.varnickExtents.size >= 500) Module.varnickExtents.clear();
    Module.varnickExtents.set(measure, size);
  }
  HEAP32[extent >> 2] = size[0];
  HEAP32[(extent >> 2) + 1] = size[1];
});

class WebButton : public WebControl, public ButtonPeer {
 public:
  explicit WebButton(ButtonSink& sink) : WebControl(Make("button", "varnick-control")), sink_(sink) {
    SetText(Outer(), "type", "button");
    Listen("click keydown mousedown");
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
      const bool modified = event["shiftKey"].as<bool>() || event["ctrlKey"].as<bool>() || event["altKey"].as<bool>();
      sink_.EnterPressed(modified, event["repeat"].as<bool>());
    }
  }

 private:
  ButtonSink& sink_;
};

class WebCheckBox : public WebControl, public CheckBoxPeer {
 public:
  explicit WebCheckBox(CheckBoxSink& sink)
      : WebControl(Make("label", "varnick-control varnick-check")), sink_(sink), input_(Make("input")),
        caption_(Make("span")) {
    SetText(input_, "type", "checkbox");
    Append(Outer(), input_);
    Append(Outer(), caption_);
    Listen("change mousedown");
  }
  const val& Inner() const override { return input_; }
  void SetCaption(const std::string& caption) override { accessKey_ = ShowCaption(caption_, caption, true); }
  void SetChecked(bool checked) override { SetFlag(input_, "checked", checked); }
  bool AccessKeyPressed() override {
    sink_.AccessKeyPressed();
    return true;
  }
  void HandleEvent(const std::string& type, const val& event) override {
    WebControl::HandleEvent(type, event);
    if (type == "change") sink_.UserToggled(input_["checked"].as<bool>());
  }

 private:
  CheckBoxSink& sink_;
  val input_;
  val caption_;
};

class WebEdit : public WebControl, public EditPeer {
 public:
  explicit WebEdit(EditSink& sink) : WebControl(Make("input", "varnick-control")), sink_(sink) {
    web::SetText(Outer(), "type", "text");
    SetFlag(Outer(), "spellcheck", false);
    SetAttribute(Outer(), "autocomplete", "off");
    Listen("input mousedown");
  }
  void SetText(const std::string& text) override { web::SetText(Outer(), "value", text); }
  void SetFocus(bool byAccessKey) override {
    WebControl::SetFocus(byAccessKey);
    if (byAccessKey) Outer().call<void>("select");
  }
  void HandleEvent(const std::string& type, const val& event) override {
    WebControl::HandleEvent(type, event);
    if (type != "input") return;
    // The page counts its caret in UTF-16 units, the seam in characters.
    const val value = Outer()["value"];
    const std::string typed = value.as<std::string>();
    const std::string beforeCaret = value.call<val>("slice", 0, Outer()["selectionEnd"]).as<std::string>();
    const EditAnswer answer = sink_.UserEdited(typed, text::CharacterCount(beforeCaret));
    if (answer.text == typed) return;
    web::SetText(Outer(), "value", answer.text);
    const int caret = val(text::FirstCharacters(answer.text, answer.caret))["length"].as<int>();
    Outer().call<void>("setSelectionRange", caret, caret);
  }

 private:
  EditSink& sink_;
};

class WebLabel : public WebControl, public LabelPeer {
 public:
  explicit WebLabel(LabelSink& sink) : WebControl(Make("label", "varnick-control varnick-label")), sink_(sink) {}
  void SetCaption(const std::string& caption, bool accessKey) override {
    accessKey_ = ShowCaption(Outer(), caption, accessKey);
  }
  void SetFocusControl(ControlPeer* control) override {
    focusControl_ = dynamic_cast<WebControl*>(control);
    if (focusControl_) {
      SetText(Outer(), "htmlFor", focusControl_->Inner()["id"].as<std::string>());
    } else {
      Outer().call<void>("removeAttribute", std::string("for"));
    }
  }
  Size TextExtent(const std::string& text) const override {
    int extent[2] = {0, 0};
    varnick_text_extent(Outer().as_handle(), text.data(), static_cast<int>(text.size()), extent);
    return Size{extent[0], extent[1]};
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

class WebGroupBox : public WebControl, public GroupBoxPeer {
 public:
  WebGroupBox() : WebControl(Make("div", "varnick-control varnick-group")), caption_(Make("span", "varnick-caption")),
                  inside_(Make("div", "varnick-inside")) {
    SetAttribute(Outer(), "role", "group");
    const std::string captionId = ElementId(Id()) + "-caption";
    SetText(caption_, "id", captionId);
    SetAttribute(Outer(), "aria-labelledby", captionId);
    Append(Outer(), caption_);
    Append(Outer(), inside_);
  }
  const val& ClientArea() const override { return inside_; }
  void SetCaption(const std::string& caption) override { SetText(caption_, "textContent", caption); }

 private:
  val caption_;
  val inside_;
};

}  // namespace

std::unique_ptr<ButtonPeer> MakeButton(ButtonSink& sink) { return std::make_unique<WebButton>(sink); }
std::unique_ptr<CheckBoxPeer> MakeCheckBox(CheckBoxSink& sink) { return std::make_unique<WebCheckBox>(sink); }
std::unique_ptr<EditPeer> MakeEdit(EditSink& sink) { return std::make_unique<WebEdit>(sink); }
std::unique_ptr<LabelPeer> MakeLabel(LabelSink& sink) { return std::make_unique<WebLabel>(sink); }
std::unique_ptr<GroupBoxPeer> MakeGroupBox() { return std::make_unique<WebGroupBox>(); }

}  // namespace vcl::web
