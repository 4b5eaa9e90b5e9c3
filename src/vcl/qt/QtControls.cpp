// The part of every Qt peer of a control that QtControl.h declares: one
// widget, placed into its parent's client area, mirroring what every control
// hands it (bounds, enabled, visible, font, focus, accessible name).
#include <QApplication>
#include <QSignalBlocker>

#include <optional>

#include "vcl/qt/QtControl.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl::qt {


// Qt deletes child widgets along with their parent, so the peers of controls placed inside this
// one must be destroyed or moved elsewhere first.
QtControl::~QtControl() { delete widget_; }

void QtControl::SetParent(peers::ControlPeer* parent) {
  // Reparenting moves a widget to (0, 0) of its new parent, so the geometry is put back
  // afterwards. It also hides the widget, which stays hidden until SetVisible(true).
  const QRect geometry = widget_->geometry();
  // A null parent, or a peer that is no QtControl, leaves the widget parentless, as a window of
  // its own.
  auto* container = dynamic_cast<QtControl*>(parent);
  widget_->setParent(container ? container->ClientArea() : nullptr);
  widget_->setGeometry(geometry);
}

void QtControl::SetBounds(const peers::Rect& bounds) {
  widget_->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

void QtControl::SetEnabled(bool enabled) {
  // Signals the widget itself would emit during the change are dropped, so nothing connected to
  // them takes it for a user's action.
  const QSignalBlocker blocker(widget_);
  widget_->setEnabled(enabled);
}

void QtControl::SetVisible(bool visible) {
  const QSignalBlocker blocker(widget_);
  widget_->setVisible(visible);
}

namespace {

void ApplyTextColor(QWidget* widget, const peers::TextColor& color) {
  std::optional<QColor> fixed;
  switch (color.kind) {
    case peers::TextColor::Kind::System: break;
    case peers::TextColor::Kind::Rgb: fixed = QColor(QRgb(color.rgb)); break;
    case peers::TextColor::Kind::Window: fixed = widget->palette().color(QPalette::Base); break;
    case peers::TextColor::Kind::ButtonFace: fixed = widget->palette().color(QPalette::Button); break;
    case peers::TextColor::Kind::Highlight: fixed = widget->palette().color(QPalette::Highlight); break;
    case peers::TextColor::Kind::HighlightText: fixed = widget->palette().color(QPalette::HighlightedText); break;
    case peers::TextColor::Kind::GrayText: fixed = widget->palette().color(QPalette::PlaceholderText); break;
  }
  QPalette palette = widget->palette();
  // The system's text colours go back in, so that a colour set earlier does
  // not outlive a later setting of the system's own.
  const QPalette system = QApplication::palette(widget);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    if (fixed) {
      // Without a group, setColor covers all three, so a fixed colour stays the same on a disabled
      // widget.
      palette.setColor(role, *fixed);
      continue;
    }
    // Copied group by group, so that disabled text gets its own brush back.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setBrush(group, role, system.brush(group, role));
  }
  widget->setPalette(palette);
}

}  // namespace

void QtControl::SetFont(const peers::FontSpec& wanted) {
  // The colour is not part of this test: a spec with only a colour takes the parent's font and is
  // still coloured below.
  if (!wanted.name && !wanted.height && !wanted.pointSize && !wanted.style) {
    // Nothing of its own: the parent's font.
    widget_->setFont(QFont());
  } else {
    QFont font = widget_->font();
    if (wanted.name) {
      InstallFontSubstitutes();
      font.setFamily(FromUtf8(*wanted.name));
    }
    // A height of 13 becomes 12 pixels. If a point size is given too, it wins, because setting it
    // discards the pixel size.
    if (wanted.height) font.setPixelSize(PixelSizeForCharacterHeight(*wanted.height));
    if (wanted.pointSize) font.setPointSize(*wanted.pointSize);
    if (wanted.style) {
      font.setBold(*wanted.style & peers::fsBold);
      font.setItalic(*wanted.style & peers::fsItalic);
      font.setUnderline(*wanted.style & peers::fsUnderline);
      font.setStrikeOut(*wanted.style & peers::fsStrikeOut);
    }
    widget_->setFont(font);
  }
  // The palette is rebuilt only for a colour that differs from the last spec's; color_ starts
  // empty, so the first one is applied.
  if (wanted.color && wanted.color != color_) ApplyTextColor(widget_, *wanted.color);
  color_ = wanted.color;
}

void QtControl::SetFocusPolicy(peers::FocusPolicy policy) {
  switch (policy) {
    case peers::FocusPolicy::None: widget_->setFocusPolicy(Qt::NoFocus); break;
    case peers::FocusPolicy::Click: widget_->setFocusPolicy(Qt::ClickFocus); break;
    case peers::FocusPolicy::TabAndClick: widget_->setFocusPolicy(Qt::StrongFocus); break;
  }
}

void QtControl::SetAccessibleName(const std::string& name) { widget_->setAccessibleName(FromUtf8(name)); }

void QtControl::SetSizeLimits(peers::Size smallest, peers::Size largest) {
  widget_->setMinimumSize(smallest.width, smallest.height);
  // Zero or less means no upper limit, separately for each side: 300 by 0 caps only the width.
  widget_->setMaximumSize(largest.width > 0 ? largest.width : QWIDGETSIZE_MAX,
                          largest.height > 0 ? largest.height : QWIDGETSIZE_MAX);
}

void QtControl::SetFocus(bool byAccessKey) {
  if (byAccessKey) {
    widget_->setFocus(Qt::ShortcutFocusReason);
    // Many styles draw the focus frame only while the window has this attribute, which Qt itself
    // sets on Tab but not on a setFocus call.
    widget_->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  } else {
    widget_->setFocus(Qt::OtherFocusReason);
  }
}
}  // namespace vcl::qt
