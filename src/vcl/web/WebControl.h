// The web widget set: the class library's peers as elements of the page
// (HTML controls in a window-like box), built to WebAssembly. Only
// src/vcl/web touches the page's document; everything here is glue, no rule
// of the class library.
//
// What the files of the set share: making elements, the one entry point of
// the page's events (each peer is a numbered target that the page's
// listeners call back), the base of every control's peer, and the functions
// that make each kind of peer for the factory (WebWidgetSet.cpp).
#pragma once

#include <emscripten/val.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vcl/peers/WidgetSet.h"

namespace vcl::web {

using emscripten::val;

// The page's document; a new element of it with the given class names; a
// style property of an element; a length in CSS pixels.
//
// The helpers below each reach the page in one call from the program: the
// window is built of some hundred elements and settings at start, and a
// call through val costs several crossings between the program and the
// page (the name, each argument, each handle made and freed).
val Document();
val Make(const char* tag, const char* className = nullptr);
void Style(const val& element, const char* property, const std::string& value);
std::string Px(int value);
// Places an element: its left, top, width and height in CSS pixels.
void Place(const val& element, int left, int top, int width, int height);
// An attribute of an element.
void SetAttribute(const val& element, const char* name, const std::string& value);
void SetAttribute(const val& element, const char* name, const val& value);
// A property of an element that holds a text (its id, type, textContent).
void SetText(const val& element, const char* property, const std::string& value);
// A property of an element that holds a number (tabIndex, width) or a flag
// (disabled, checked, hidden).
void SetNumber(const val& element, const char* property, double value);
void SetFlag(const val& element, const char* property, bool value);
// Puts `child` at the end of `parent`'s children.
void Append(const val& parent, const val& child);

// What the page's listeners call back: a peer, the application or a timer.
class EventTarget {
 public:
  virtual ~EventTarget() = default;
  virtual void HandleEvent(const std::string& type, const val& event) = 0;
};

// The targets by their numbers; a new target's number.
std::map<int, EventTarget*>& Targets();
int Register(EventTarget* target);
// The id of the element of target `id` (the prefix and the number), and the
// number back from such an id (0, which no target has, for any other).
inline constexpr std::string_view kElementIdPrefix = "varnick-";
std::string ElementId(int id);
int TargetOfElementId(const std::string& elementId);
// Makes the page call the target numbered `id` for each of the event types
// (separated by spaces) on the element.
void Listen(const val& element, int id, const char* types);
// Where a failure that escapes a handler of the glue goes: the sink of the
// running application, or null.
peers::ApplicationSink*& ApplicationSinkOf();

// The base of every control's peer: the element that is placed, and the one
// the user works with (the same, but for a check box's box in its label).
class WebControl : public virtual peers::ControlPeer, public EventTarget {
 public:
  explicit WebControl(val element);
  ~WebControl() override;
  WebControl(const WebControl&) = delete;
  WebControl& operator=(const WebControl&) = delete;

  // The outermost element, which is placed; the one the user works with.
  const val& Outer() const { return element_; }
  virtual const val& Inner() const { return element_; }
  // Where the elements of child controls go.
  virtual const val& ClientArea() const { return element_; }
  int Id() const { return id_; }

  void SetParent(peers::ControlPeer* parent) override;
  void SetBounds(const peers::Rect& bounds) override;
  void SetEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  void SetFont(const peers::FontSpec& font) override;
  void SetFocusPolicy(peers::FocusPolicy policy) override;
  // Places the control in the form's Tab order (1 first; 0 outside it).
  void SetTabIndex(int index);
  void SetAccessibleName(const std::string& name) override;
  void SetSizeLimits(peers::Size, peers::Size) override {}
  void SetFocus(bool) override { Inner().call<void>("focus"); }

  // Presses the access key `letter` (lower case) if the control shows it
  // and takes it.
  bool AccessKey(char32_t letter) { return accessKey_ && accessKey_ == letter && AccessKeyPressed(); }

  void HandleEvent(const std::string& type, const val& event) override;

 protected:
  bool enabled_ = true;
  // The letter of the caption's access key (lower case), or 0.
  char32_t accessKey_ = 0;
  virtual bool AccessKeyPressed() { return false; }
  // Hands the element's events of these types (separated by spaces) to
  // HandleEvent.
  void Listen(const char* types) { web::Listen(Inner(), id_, types); }

 private:
  val element_;
  int id_;
  peers::FocusPolicy policy_ = peers::FocusPolicy::TabAndClick;
  int tabIndex_ = 0;
};

// The caption's text with the access key's letter underlined, into
// `element`; the letter (lower case), or 0 for none.
char32_t ShowCaption(const val& element, const std::string& caption, bool accessKey);

// Draws a picture into a canvas of its size.
void DrawImage(const val& canvas, const peers::IndexedImage& image);
// Shows the program's icon in the title bar of every window, now and later.
void ShowIconInWindows(const peers::IndexedImage& image);

// Puts the page's functions for modal boxes in place (once, at start).
void InstallBoxes();

// The peers, one function for each kind, in the file of its component family.
std::unique_ptr<peers::ApplicationPeer> MakeApplication(peers::ApplicationSink& sink);
std::unique_ptr<peers::FormPeer> MakeForm(peers::FormSink& sink);
std::unique_ptr<peers::ButtonPeer> MakeButton(peers::ButtonSink& sink);
std::unique_ptr<peers::CheckBoxPeer> MakeCheckBox(peers::CheckBoxSink& sink);
std::unique_ptr<peers::EditPeer> MakeEdit(peers::EditSink& sink);
std::unique_ptr<peers::LabelPeer> MakeLabel(peers::LabelSink& sink);
std::unique_ptr<peers::GroupBoxPeer> MakeGroupBox();
std::unique_ptr<peers::TrackBarPeer> MakeTrackBar(peers::TrackBarSink& sink);
std::unique_ptr<peers::ImagePeer> MakeImage();
std::unique_ptr<peers::TimerPeer> MakeTimer(peers::TimerSink& sink);
std::unique_ptr<peers::MainMenuPeer> MakeMainMenu();
std::unique_ptr<peers::MenuItemPeer> MakeMenuItem(peers::MenuItemSink& sink);
std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                     peers::FileDialogSink& sink);
peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon,
                               bool yesNo);

}  // namespace vcl::web
