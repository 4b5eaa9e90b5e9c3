// The part that every Qt peer of a control shares: one widget, owned by the
// peer, placed into its parent's client area.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "vcl/peers/WidgetSet.h"

namespace vcl::qt {

class QtControl : public virtual peers::ControlPeer {
 public:
  explicit QtControl(QWidget* widget) : widget_(widget) {}
  ~QtControl() override;
  QtControl(const QtControl&) = delete;
  QtControl& operator=(const QtControl&) = delete;

  QWidget* Widget() const { return widget_; }
  // Where the widgets of child controls go.
  virtual QWidget* ClientArea() const { return widget_; }

  void SetParent(peers::ControlPeer* parent) override;
  void SetBounds(const peers::Rect& bounds) override;
  void SetEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  void SetFont(const peers::FontSpec& font) override;
  void SetFocusPolicy(peers::FocusPolicy policy) override;
  void SetAccessibleName(const std::string& name) override;
  void SetSizeLimits(peers::Size smallest, peers::Size largest) override;
  void SetFocus(bool byAccessKey) override;

 private:
  QWidget* widget_;
  std::optional<peers::TextColor> color_;
};

}  // namespace vcl::qt
