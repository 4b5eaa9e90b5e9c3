#include "vcl/StdCtrls.h"

#include <algorithm>

#include "platform/ansi.h"
#include "vcl/Dispatch.h"
#include "vcl/Properties.h"
#include "vcl/Text.h"
#include "vcl/peers/WidgetSet.h"

namespace vcl {

using peers::WidgetSet;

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
    focusControl_->Peer()->SetAccessibleName(text::Trimmed(text::StripAccessKey(shown)));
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

peers::EditAnswer TEdit::UserEdited(const std::string& text, std::size_t caret) {
  const std::size_t typed = text::CharacterCount(text);
  const std::size_t afterCaret = typed - std::min(caret, typed);
  const auto answer = [&] {
    if (text_ == text) return peers::EditAnswer{text_, caret};
    const std::size_t kept = text::CharacterCount(text_);
    return peers::EditAnswer{text_, kept - std::min(afterCaret, kept)};
  };
  // A box that takes no input keeps what it has.
  if (!TakesInput()) return answer();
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
  return answer();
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

namespace {

// The classes of this unit that a window description can name.
[[maybe_unused]] const bool kRegistered = (RegisterClasses({&TGroupBox::StaticClass(), &TLabel::StaticClass(), &TEdit::StaticClass(), &TButton::StaticClass(), &TCheckBox::StaticClass()}), true);

}  // namespace

}  // namespace vcl
