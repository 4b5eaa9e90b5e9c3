// The seam between the class library's components and a widget set.
//
// A component reaches its native control only through a peer: one small
// interface per kind of control, each in its own header beside this one. A
// peer creates and destroys its control, mirrors the state the component
// hands it, and reports what the user does by calling the component's sink.
// Every rule (which user action raises which event, what a disabled control
// takes, what a box answers) lives in the component; a peer decides nothing.
//
// Texts cross the seam as UTF-8. The component owns its peer; destroying the
// peer destroys its native control, which by then holds no child controls
// (a container's children are taken off it first).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vcl::peers {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The colour of a font's text.
struct TextColor {
  enum class Kind {
    System,         // the system's own text colour for the kind of control
    Rgb,            // a fixed colour
    Window,         // the system's colours of other elements
    ButtonFace,
    Highlight,
    HighlightText,
    GrayText,
  };
  Kind kind = Kind::System;
  std::uint32_t rgb = 0;  // 0xRRGGBB, for Rgb
  bool operator==(const TextColor&) const = default;
};

enum FontStyle : unsigned { fsBold = 1u, fsItalic = 2u, fsUnderline = 4u, fsStrikeOut = 8u };

// The attributes of a font that a control sets itself; an attribute left
// unset is taken from the parent control's font.
struct FontSpec {
  std::optional<std::string> name;
  std::optional<int> height;  // character height in pixels
  std::optional<int> pointSize;
  std::optional<unsigned> style;  // FontStyle bits
  std::optional<TextColor> color;
  bool operator==(const FontSpec&) const = default;
};

// How a control takes the focus: not at all, by a click only, or by a click
// and by the Tab key.
enum class FocusPolicy { None, Click, TabAndClick };

class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  // Places the control into the parent's client area (null: no parent; the
  // control is then hidden).
  virtual void SetParent(ControlPeer* parent) = 0;
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetFont(const FontSpec& font) = 0;
  virtual void SetFocusPolicy(FocusPolicy policy) = 0;
  // The name that screen readers announce for the control.
  virtual void SetAccessibleName(const std::string& name) = 0;
  // Smallest and largest size; 0 in a largest dimension means no limit.
  virtual void SetSizeLimits(Size smallest, Size largest) = 0;
  // Gives the control the keyboard focus; `byAccessKey` when an access key
  // asked for it (an edit box then selects its text).
  virtual void SetFocus(bool byAccessKey) = 0;
};

}  // namespace vcl::peers
