#include "vcl/Controls.h"

#include <algorithm>
#include <climits>
#include <limits>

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

std::string Trimmed(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  std::size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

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
    peer_->SetBounds(bounds_);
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
  if (peer_) peer_->SetBounds(bounds_);
  BoundsChanged();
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

void TWinControl::TabChainChanged() {
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  top->TabChainOfWindowChanged();
}

void TWinControl::NotifyFontChanged() {
  TControl::NotifyFontChanged();
  for (TControl* child : controls_) child->NotifyFontChanged();
}

// ---------------------------------------------------------------------------
// TGroupBox

const ClassInfo& TGroupBox::StaticClass() {
  static const ClassInfo info{"TGroupBox", &TWinControl::StaticClass(), &CreateComponent<TGroupBox>, {}, {}};
  return info;
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
  auto peer = WidgetSet::Current().CreateGroupBox();
  box_ = peer.get();
  SetPeer(std::move(peer));
  SetFocusable(false);
  SetTabStop(false);
}

void TGroupBox::SetCaption(const AnsiString& caption) {
  TControl::SetCaption(caption);
  // Shown as it stands: the status line shows paths, and an '&' in a path
  // is a character like any other. It is one line: a line break in a path
  // shows as a space.
  std::string line = text::DisplayText(caption);
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  box_->SetCaption(line);
}

// ---------------------------------------------------------------------------
// TLabel

namespace {

void SetLabelFocusControl(TLabel& label, const std::string& name, const PropValue& value) {
  const std::string& target = props::IdentValue(name, value);
  TComponent* component = label.Owner() ? label.Owner()->FindComponent(target) : nullptr;
  auto* control = dynamic_cast<TWinControl*>(component);
  if (!control) props::ThrowBadValue(name, value);
  label.SetFocusControl(control);
}

}  // namespace

const ClassInfo& TLabel::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TLabel",
                              &TControl::StaticClass(),
                              &CreateComponent<TLabel>,
                              {Custom<TLabel>("FocusControl", SetLabelFocusControl),
                               Property("AutoSize", &TLabel::SetAutoSize)},
                              {}};
  return info;
}

TLabel::TLabel(TComponent* owner) : TControl(owner) {
  auto peer = WidgetSet::Current().CreateLabel(*this);
  label_ = peer.get();
  SetPeer(std::move(peer));
}

void TLabel::SetCaption(const AnsiString& caption) {
  TControl::SetCaption(caption);
  ShowCaption();
}

void TLabel::ShowCaption() {
  const std::string shown = text::DisplayText(Caption());
  // With a focus control the '&' marks its access key; without one the
  // marks would show, so they go.
  label_->SetCaption(focusControl_ ? shown : text::StripAccessKey(shown), focusControl_ != nullptr);
  if (focusControl_ && focusControl_->Peer())
    focusControl_->Peer()->SetAccessibleName(Trimmed(text::StripAccessKey(shown)));
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  const peers::Size size = label_->TextExtent(text::StripAccessKey(text::DisplayText(Caption())));
  SetBounds(Left(), Top(), size.width, size.height);
}

void TLabel::SetFocusControl(TWinControl* control) {
  if (focusControl_) RemoveFreeNotification(focusControl_);
  focusControl_ = control;
  if (focusControl_) FreeNotification(focusControl_);
  label_->SetFocusControl(focusControl_ ? focusControl_->Peer() : nullptr);
  ShowCaption();
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TControl::Notification(component, operation);
  if (operation != TOperation::opRemove || component != focusControl_) return;
  focusControl_ = nullptr;
  label_->SetFocusControl(nullptr);
  // Without a focus control the label shows no access key, so its marks go.
  ShowCaption();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustSize();
}

void TLabel::PropertySet(const std::string&) {
  // A size, caption or font from the description gives way to the
  // caption's own size while AutoSize is on.
  AdjustSize();
}

void TLabel::AccessKeyPressed() {
  // The access key takes the focus to the control the label names.
  if (focusControl_ && focusControl_->TakesInput()) focusControl_->SetFocus(true);
}

// ---------------------------------------------------------------------------
// TEdit

namespace {

void SetEditText(TEdit& edit, const std::string& name, const PropValue& value) {
  edit.SetText(props::StringValue(name, value));
}

}  // namespace

const ClassInfo& TEdit::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TEdit",
                              &TWinControl::StaticClass(),
                              &CreateComponent<TEdit>,
                              {Custom<TEdit>("Text", SetEditText), Property("MaxLength", &TEdit::SetMaxLength)},
                              {}};
  return info;
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  auto peer = WidgetSet::Current().CreateEdit(*this);
  edit_ = peer.get();
  SetPeer(std::move(peer));
  ApplyFocusPolicy();
}

AnsiString TEdit::Text() const { return platform::Utf8ToAnsi(text_); }

void TEdit::SetText(const AnsiString& text) { Accept(platform::AnsiToUtf8(text), true); }

void TEdit::SetMaxLength(int length) {
  maxLength_ = std::max(0, length);
  edit_->SetMaxLength(maxLength_);
  const std::string before = text_;
  Accept(text_, false);
  if (text_ != before) edit_->SetText(text_);
}

namespace {

// The bytes a character takes in the header's code page: the limits count
// bytes, and on a double-byte page a character may take two. A character the
// page lacks is stored as '?', one byte.
std::size_t ByteCost(char32_t c) { return std::max<std::size_t>(1, platform::EncodeCharacter(c).size()); }

std::size_t ByteCost(const std::u32string& characters, std::size_t from, std::size_t to) {
  std::size_t cost = 0;
  for (std::size_t k = from; k < to; ++k) cost += ByteCost(characters[k]);
  return cost;
}

// How many characters from `from` on fit in `room` bytes; never half a one.
std::size_t CharactersThatFit(const std::u32string& characters, std::size_t from, std::size_t to, std::size_t room) {
  std::size_t count = 0;
  for (std::size_t k = from; k < to; ++k) {
    const std::size_t cost = ByteCost(characters[k]);
    if (cost > room) break;
    room -= cost;
    ++count;
  }
  return count;
}

}  // namespace

void TEdit::Accept(std::string text, bool mirror) {
  if (maxLength_ > 0) {
    const std::u32string characters = text::Characters(text);
    const std::size_t fit = CharactersThatFit(characters, 0, characters.size(), static_cast<std::size_t>(maxLength_));
    if (fit < characters.size()) text = text::FirstCharacters(text, fit);
  }
  text_ = std::move(text);
  if (mirror) edit_->SetText(text_);
}

std::string TEdit::UserEdited(const std::string& text) {
  // A box that takes no input keeps what it has.
  if (!TakesInput()) return text_;
  std::u32string now = text::Characters(text);
  for (char32_t& c : now)
    if (platform::EncodeCharacter(c).empty()) c = static_cast<char32_t>(platform::kUnencodableReplacement);
  // The limit counts bytes of the code page (one a character on a
  // single-byte page, so then it counts characters).
  const auto limit = static_cast<std::size_t>(maxLength_);
  if (limit > 0 && ByteCost(now, 0, now.size()) > limit) {
    // What the user put in lies between what stayed at the start of the
    // text and what stayed at its end; only that is cut, to the room left,
    // and never inside a character.
    const std::u32string before = text::Characters(text_);
    std::size_t start = 0;
    while (start < before.size() && start < now.size() && before[start] == now[start]) ++start;
    std::size_t end = 0;
    while (end < before.size() - start && end < now.size() - start &&
           before[before.size() - 1 - end] == now[now.size() - 1 - end])
      ++end;
    const std::size_t inserted = now.size() - start - end;
    const std::size_t kept = ByteCost(now, 0, start) + ByteCost(now, now.size() - end, now.size());
    const std::size_t room = kept < limit ? limit - kept : 0;
    const std::size_t fit = CharactersThatFit(now, start, start + inserted, room);
    now.erase(start + fit, inserted - fit);
    const std::size_t whole = CharactersThatFit(now, 0, now.size(), limit);
    if (whole < now.size()) now.resize(whole);
  }
  text_ = text::Utf8(now);
  return text_;
}

// ---------------------------------------------------------------------------
// TButton

const ClassInfo& TButton::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TButton", &TWinControl::StaticClass(), &CreateComponent<TButton>, {},
                              {Event("OnClick", &TButton::OnClick)}};
  return info;
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  auto peer = WidgetSet::Current().CreateButton(*this);
  button_ = peer.get();
  SetPeer(std::move(peer));
  ApplyFocusPolicy();
}

void TButton::Click() {
  if (TakesInput()) RaiseEvent(OnClick, this);
}

void TButton::SetCaption(const AnsiString& caption) {
  TControl::SetCaption(caption);
  button_->SetCaption(text::DisplayText(caption));
}

void TButton::UserClicked() {
  if (TakesInput()) InvokeGuarded(OnClick, this);
}

void TButton::AccessKeyPressed() {
  // The access key presses the button at once, like a click.
  UserClicked();
}

bool TButton::EnterPressed(bool modified, bool autoRepeat) {
  // Never a default button: Return and Enter press it only while it has the
  // focus, as Space does, and only without Shift, Ctrl or Alt.
  if (modified) return false;
  if (!autoRepeat) UserClicked();
  return true;
}

// ---------------------------------------------------------------------------
// TCheckBox

const ClassInfo& TCheckBox::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TCheckBox", &TWinControl::StaticClass(), &CreateComponent<TCheckBox>,
                              {Property("Checked", &TCheckBox::SetChecked)},
                              {Event("OnClick", &TCheckBox::OnClick)}};
  return info;
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
  auto peer = WidgetSet::Current().CreateCheckBox(*this);
  box_ = peer.get();
  SetPeer(std::move(peer));
  ApplyFocusPolicy();
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  box_->SetChecked(checked);
  RaiseEvent(OnClick, this);
}

void TCheckBox::SetCaption(const AnsiString& caption) {
  TControl::SetCaption(caption);
  box_->SetCaption(text::DisplayText(caption));
}

void TCheckBox::UserToggled(bool checked) {
  if (!TakesInput()) {
    box_->SetChecked(checked_);
    return;
  }
  if (checked == checked_) return;
  checked_ = checked;
  InvokeGuarded(OnClick, this);
}

void TCheckBox::AccessKeyPressed() {
  // The access key turns the box over, as a click would; the focus stays.
  if (!TakesInput()) return;
  checked_ = !checked_;
  box_->SetChecked(checked_);
  InvokeGuarded(OnClick, this);
}

// ---------------------------------------------------------------------------
// TTrackBar

namespace {

constexpr std::pair<const char*, TTrackBarOrientation> kOrientations[] = {
    {"trHorizontal", TTrackBarOrientation::trHorizontal}, {"trVertical", TTrackBarOrientation::trVertical}};
constexpr std::pair<const char*, TTickMark> kTickMarks[] = {
    {"tmBottomRight", TTickMark::tmBottomRight}, {"tmTopLeft", TTickMark::tmTopLeft}, {"tmBoth", TTickMark::tmBoth}};
constexpr std::pair<const char*, TTickStyle> kTickStyles[] = {
    {"tsNone", TTickStyle::tsNone}, {"tsAuto", TTickStyle::tsAuto}, {"tsManual", TTickStyle::tsManual}};

}  // namespace

const ClassInfo& TTrackBar::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TTrackBar",
                              &TWinControl::StaticClass(),
                              &CreateComponent<TTrackBar>,
                              {Property("Min", &TTrackBar::SetMin), Property("Max", &TTrackBar::SetMax),
                               Property("Position", &TTrackBar::SetPosition),
                               Property("LineSize", &TTrackBar::SetLineSize),
                               Property("PageSize", &TTrackBar::SetPageSize),
                               Property("Frequency", &TTrackBar::SetFrequency),
                               Enum("Orientation", &TTrackBar::SetOrientation, kOrientations),
                               Enum("TickMarks", &TTrackBar::SetTickMarks, kTickMarks),
                               Enum("TickStyle", &TTrackBar::SetTickStyle, kTickStyles)},
                              {Event("OnChange", &TTrackBar::OnChange)}};
  return info;
}

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
  auto peer = WidgetSet::Current().CreateTrackBar(*this);
  bar_ = peer.get();
  SetPeer(std::move(peer));
  bar_->SetRange(range_);
  MirrorTicks();
  ApplyFocusPolicy();
}

void TTrackBar::UserScrolled(peers::ScrollAction, int position) {
  // Every scroll action counts, even one that leaves the position as it was
  // (a key at the end, the end of a drag).
  if (!TakesInput()) {
    bar_->SetRange(range_);
    return;
  }
  range_.position = std::clamp(position, range_.min, range_.max);
  InvokeGuarded(OnChange, this);
}

void TTrackBar::MirrorTicks() {
  // Manual ticks would be set one by one; without any, only the ends remain,
  // which the slider's own ends show already.
  peers::TickMarks marks = peers::TickMarks::None;
  if (style_ == TTickStyle::tsAuto) {
    switch (marks_) {
      case TTickMark::tmBottomRight: marks = peers::TickMarks::BottomRight; break;
      case TTickMark::tmTopLeft: marks = peers::TickMarks::TopLeft; break;
      case TTickMark::tmBoth: marks = peers::TickMarks::Both; break;
    }
  }
  const peers::TickState ticks{orientation_ == TTrackBarOrientation::trVertical, marks, TickInterval()};
  // The slider is told only of a change: a new position alone changes nothing.
  if (ticksShown_ && ticks == shownTicks_) return;
  bar_->SetTicks(ticks);
  shownTicks_ = ticks;
  ticksShown_ = true;
}

int TTrackBar::TickInterval() const {
  const long long span = static_cast<long long>(range_.max) - range_.min;
  const int length = orientation_ == TTrackBarOrientation::trVertical ? Height() : Width();
  const long long gaps = span / frequency_;
  if (length <= 0 || gaps * kTickSpacing <= length) return frequency_;
  // As many ticks as fit, every n-th of them, n as small as that allows.
  const long long fit = std::max(1, length / kTickSpacing);
  const long long n = (gaps + fit - 1) / fit;
  return static_cast<int>(std::min<long long>(frequency_ * n, std::numeric_limits<int>::max()));
}

void TTrackBar::SetRange(int min, int max, int position) {
  if (max < min) return;  // such a range is refused as a whole
  const int clamped = std::clamp(position, min, max);
  const bool changed = clamped != range_.position;
  range_.min = min;
  range_.max = max;
  range_.position = clamped;
  bar_->SetRange(range_);
  MirrorTicks();
  if (changed) RaiseEvent(OnChange, this);
}

void TTrackBar::SetMin(int value) { SetRange(value, range_.max, range_.position); }
void TTrackBar::SetMax(int value) { SetRange(range_.min, value, range_.position); }
void TTrackBar::SetPosition(int value) { SetRange(range_.min, range_.max, value); }

void TTrackBar::SetLineSize(int size) {
  range_.lineSize = std::max(1, size);
  bar_->SetRange(range_);
}

void TTrackBar::SetPageSize(int size) {
  range_.pageSize = std::max(1, size);
  bar_->SetRange(range_);
}

void TTrackBar::SetFrequency(int frequency) {
  frequency_ = std::max(1, frequency);
  MirrorTicks();
}

void TTrackBar::SetOrientation(TTrackBarOrientation orientation) {
  orientation_ = orientation;
  MirrorTicks();
}

void TTrackBar::SetTickMarks(TTickMark marks) {
  marks_ = marks;
  MirrorTicks();
}

void TTrackBar::SetTickStyle(TTickStyle style) {
  style_ = style;
  MirrorTicks();
}

// ---------------------------------------------------------------------------
// TImage

struct ImageProperties {
  static void PictureData(TImage& image, const std::string& name, const PropValue& value) {
    if (value.kind != PropValue::Kind::Bytes) props::ThrowBadValue(name, value);
    image.picture_->Bitmap()->LoadFromBytes(value.bytes);
    image.picture_->Changed();
  }
  template <int peers::Size::*dimension, bool largest>
  static void Constraint(TImage& image, const std::string& name, const PropValue& value) {
    const int size = props::IntValue(name, value);
    // 0 (or less) is no limit for a largest size, and nothing for a smallest.
    (largest ? image.largest_ : image.smallest_).*dimension = std::max(0, size);
    image.SetSizeLimits(image.smallest_, image.largest_);
  }
};

const ClassInfo& TImage::StaticClass() {
  using namespace props;
  using S = peers::Size;
  static const ClassInfo info{
      "TImage",
      &TControl::StaticClass(),
      &CreateComponent<TImage>,
      {Custom<TImage>("Picture.Data", ImageProperties::PictureData),
       Custom<TImage>("Constraints.MinWidth", ImageProperties::Constraint<&S::width, false>),
       Custom<TImage>("Constraints.MinHeight", ImageProperties::Constraint<&S::height, false>),
       Custom<TImage>("Constraints.MaxWidth", ImageProperties::Constraint<&S::width, true>),
       Custom<TImage>("Constraints.MaxHeight", ImageProperties::Constraint<&S::height, true>)},
      {}};
  return info;
}

TImage::TImage(TComponent* owner) : TControl(owner), picture_(std::make_unique<TPicture>()) {
  auto peer = WidgetSet::Current().CreateImage();
  image_ = peer.get();
  SetPeer(std::move(peer));
  image_->ShowImage(IndexedImageOf(*picture_->Bitmap()));
  picture_->OnChange = [this] { image_->ShowImage(IndexedImageOf(*picture_->Bitmap())); };
}

TImage::~TImage() { picture_->OnChange = nullptr; }

}  // namespace vcl
