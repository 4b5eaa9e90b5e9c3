#include "vcl/Controls.h"

#include <algorithm>

#include "platform/ansi.h"
#include "vcl/Dispatch.h"
#include "vcl/Properties.h"
#include "vcl/Text.h"
#include "vcl/peers/WidgetSet.h"

namespace vcl {

using peers::TextColor;
using peers::WidgetSet;

namespace {

// ---------------------------------------------------------------------------
// Font properties

constexpr std::pair<const char*, int> kCharsets[] = {
    {"DEFAULT_CHARSET", 1}, {"ANSI_CHARSET", 0}, {"SYMBOL_CHARSET", 2}, {"OEM_CHARSET", 255}};

constexpr std::pair<const char*, int> kPitches[] = {{"fpDefault", 0}, {"fpVariable", 1}, {"fpFixed", 2}};

constexpr std::pair<const char*, unsigned> kFontStyles[] = {{"fsBold", peers::fsBold},
                                                            {"fsItalic", peers::fsItalic},
                                                            {"fsUnderline", peers::fsUnderline},
                                                            {"fsStrikeOut", peers::fsStrikeOut}};

constexpr TextColor Fixed(std::uint32_t rgb) { return {TextColor::Kind::Rgb, rgb}; }
constexpr TextColor System(TextColor::Kind kind) { return {kind, 0}; }

// The colour names a description may use. System colours follow the
// platform; the fixed ones are the usual sixteen.
const std::pair<const char*, TextColor> kColors[] = {
    {"clWindowText", System(TextColor::Kind::System)},
    {"clBtnText", System(TextColor::Kind::System)},
    {"clWindow", System(TextColor::Kind::Window)},
    {"clBtnFace", System(TextColor::Kind::ButtonFace)},
    {"clHighlightText", System(TextColor::Kind::HighlightText)},
    {"clHighlight", System(TextColor::Kind::Highlight)},
    {"clGrayText", System(TextColor::Kind::GrayText)},
    {"clBlack", Fixed(0x000000)},
    {"clMaroon", Fixed(0x800000)},
    {"clGreen", Fixed(0x008000)},
    {"clOlive", Fixed(0x808000)},
    {"clNavy", Fixed(0x000080)},
    {"clPurple", Fixed(0x800080)},
    {"clTeal", Fixed(0x008080)},
    {"clGray", Fixed(0x808080)},
    {"clSilver", Fixed(0xC0C0C0)},
    {"clRed", Fixed(0xFF0000)},
    {"clLime", Fixed(0x00FF00)},
    {"clYellow", Fixed(0xFFFF00)},
    {"clBlue", Fixed(0x0000FF)},
    {"clFuchsia", Fixed(0xFF00FF)},
    {"clAqua", Fixed(0x00FFFF)},
    {"clWhite", Fixed(0xFFFFFF)},
};

template <class Change>
void ChangeFont(TControl& control, Change change) {
  TFontSpec font = control.Font();
  change(font);
  control.SetFont(font);
}

void SetFontColor(TControl& control, const std::string& name, const PropValue& value) {
  TextColor color;
  if (value.kind == PropValue::Kind::Integer) {
    // A TColor number: 0x00BBGGRR.
    const auto bgr = static_cast<std::uint32_t>(value.integer);
    color = Fixed((bgr & 0xFF) << 16 | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
  } else {
    color = props::Lookup<TextColor>(name, value, kColors);
  }
  ChangeFont(control, [&](TFontSpec& f) { f.color = color; });
}

void SetFontHeight(TControl& control, const std::string& name, const PropValue& value) {
  const int height = props::IntValue(name, value);
  if (height == 0) props::ThrowBadValue(name, value);
  // A negative height is the character's; a positive one is the whole
  // cell, of which the character is about 11/13.
  const int character = height < 0 ? -height : std::max(1, height * 11 / 13);
  ChangeFont(control, [&](TFontSpec& f) {
    f.height = character;
    f.pointSize.reset();
  });
}

void SetFontSize(TControl& control, const std::string& name, const PropValue& value) {
  const int points = props::IntValue(name, value);
  if (points <= 0) props::ThrowBadValue(name, value);
  ChangeFont(control, [&](TFontSpec& f) {
    f.pointSize = points;
    f.height.reset();
  });
}

void SetFontName(TControl& control, const std::string& name, const PropValue& value) {
  const std::string& family = props::StringValue(name, value);
  ChangeFont(control, [&](TFontSpec& f) { f.name = family; });
}

void SetFontStyle(TControl& control, const std::string& name, const PropValue& value) {
  const unsigned style = props::LookupSet<unsigned>(name, value, kFontStyles);
  ChangeFont(control, [&](TFontSpec& f) { f.style = style; });
}

// Text reaches the widget set as Unicode; the character set of the font has
// nothing left to select, and the pitch follows the family. Both are checked.
void CheckCharset(TControl&, const std::string& name, const PropValue& value) {
  props::Lookup<int>(name, value, kCharsets);
}
void CheckPitch(TControl&, const std::string& name, const PropValue& value) {
  props::Lookup<int>(name, value, kPitches);
}

// Only labels follow their content; for the rest the description's size is
// already the one the control has.
void CheckAutoSize(TControl&, const std::string& name, const PropValue& value) { props::BoolValue(name, value); }


}  // namespace

// ---------------------------------------------------------------------------
// TControl

const ClassInfo& TControl::StaticClass() {
  using namespace props;
  static const ClassInfo info{
      "TControl",
      &TComponent::StaticClass(),
      nullptr,
      {
          Property("Left", &TControl::SetLeft),
          Property("Top", &TControl::SetTop),
          Property("Width", &TControl::SetWidth),
          Property("Height", &TControl::SetHeight),
          Property("Caption", &TControl::SetCaption),
          Property("Visible", &TControl::SetVisible),
          Property("Enabled", &TControl::SetEnabled),
          Property("ParentFont", &TControl::SetParentFont),
          Custom<TControl>("AutoSize", CheckAutoSize),
          Custom<TControl>("Font.Charset", CheckCharset),
          Custom<TControl>("Font.Color", SetFontColor),
          Custom<TControl>("Font.Height", SetFontHeight),
          Custom<TControl>("Font.Size", SetFontSize),
          Custom<TControl>("Font.Name", SetFontName),
          Custom<TControl>("Font.Style", SetFontStyle),
          Custom<TControl>("Font.Pitch", CheckPitch),
      },
      {}};
  return info;
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  // Whoever refers to this control lets go while its native control stands.
  SendFreeNotifications();
  if (TWinControl* parent = parent_) {
    std::erase(parent->controls_, this);
    parent_ = nullptr;
    parent->TabChainChanged();
  }
  peer_.reset();
}

void TControl::SetPeer(std::unique_ptr<peers::ControlPeer> peer) {
  peer_ = std::move(peer);
  // Only windowed controls take the focus; they say how once their peer is set.
  peer_->SetFocusPolicy(peers::FocusPolicy::None);
  peer_->SetEnabled(enabled_);
  ApplyVisible();
}

void TControl::ApplyVisible() {
  if (!peer_) return;
  // A control without a parent is no window of its own.
  peer_->SetVisible(visible_ && (parent_ || IsTopLevel()));
}

bool TControl::TakesInput() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  TWinControl* const previous = parent_;
  if (parent_) std::erase(parent_->controls_, this);
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
  if (peer_) {
    peer_->SetParent(parent_ ? parent_->Peer() : nullptr);
    PlacePeer();
    ApplyVisible();
  }
  // The font now comes from another parent.
  NotifyFontChanged();
  // The chain of the Tab key runs through the controls of the window.
  if (previous) previous->TabChainChanged();
  if (parent_) parent_->TabChainChanged();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const auto limit = [](int value, int smallest, int largest) {
    value = std::max(value, smallest);
    return largest > 0 ? std::min(value, largest) : value;
  };
  bounds_ = {left, top, limit(std::max(0, width), smallest_.width, largest_.width),
             limit(std::max(0, height), smallest_.height, largest_.height)};
  PlacePeer();
  BoundsChanged();
}

void TControl::PlacePeer() {
  if (!peer_) return;
  // The window the control is on, or, while a description is loaded and its
  // container not yet placed, the form that owns it.
  const TWinControl* top = parent_;
  while (top && top->Parent()) top = top->Parent();
  if (top && top->PlacesControlsLater()) return;
  if (const auto* owner = dynamic_cast<const TWinControl*>(Owner()); owner && owner->PlacesControlsLater()) return;
  peer_->SetBounds(bounds_);
}

void TControl::SetSizeLimits(peers::Size smallest, peers::Size largest) {
  smallest_ = {std::max(0, smallest.width), std::max(0, smallest.height)};
  largest_ = {std::max(0, largest.width), std::max(0, largest.height)};
  if (peer_) peer_->SetSizeLimits(smallest_, largest_);
  SetBounds(bounds_.left, bounds_.top, bounds_.width, bounds_.height);
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (peer_) peer_->SetEnabled(enabled);
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  ApplyVisible();
}

void TControl::SetCaption(const AnsiString& caption) { caption_ = caption; }

void TControl::SetFont(const TFontSpec& font) {
  font_ = font;
  if (peer_) peer_->SetFont(font_);
  NotifyFontChanged();
}

void TControl::SetParentFont(bool parentFont) {
  // Setting a font of its own already cut the tie to the parent's font.
  if (!parentFont) return;
  TFontSpec inherited;
  inherited.color = font_.color;
  SetFont(inherited);
}

void TControl::NotifyFontChanged() { FontChanged(); }

// ---------------------------------------------------------------------------
// TWinControl

const ClassInfo& TWinControl::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TWinControl",
                              &TControl::StaticClass(),
                              nullptr,
                              {Property("TabOrder", &TWinControl::SetTabOrder),
                               Property("TabStop", &TWinControl::SetTabStop)},
                              {}};
  return info;
}

TWinControl::~TWinControl() {
  // The controls on this one come off it first, so that taking down this
  // native control never takes theirs; they stay until their owner goes.
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

void TWinControl::SetTabOrder(int order) {
  tabOrder_ = order;
  TabChainChanged();
}

void TWinControl::SetTabStop(bool tabStop) {
  tabStop_ = tabStop;
  ApplyFocusPolicy();
}

void TWinControl::SetFocusable(bool focusable) {
  focusable_ = focusable;
  ApplyFocusPolicy();
}

void TWinControl::ApplyFocusPolicy() {
  if (!Peer()) return;
  Peer()->SetFocusPolicy(!focusable_ ? peers::FocusPolicy::None
                         : tabStop_  ? peers::FocusPolicy::TabAndClick
                                     : peers::FocusPolicy::Click);
}

void TWinControl::SetFocus(bool byKeyboard) {
  if (Peer() && focusable_) Peer()->SetFocus(byKeyboard);
}

void TWinControl::PlaceControls() {
  for (TControl* child : controls_) {
    if (child->peer_) child->peer_->SetBounds(child->bounds_);
    if (auto* container = dynamic_cast<TWinControl*>(child)) container->PlaceControls();
  }
}

void TWinControl::TabChainChanged() {
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  top->TabChainOfWindowChanged();
}

void TWinControl::NotifyFontChanged() {
  TControl::NotifyFontChanged();
  for (TControl* child : controls_) child->NotifyFontChanged();
}

}  // namespace vcl
