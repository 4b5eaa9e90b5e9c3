// The window's native controls on Qt (offscreen): QTest's key and mouse
// events, read-back from the widgets.
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "native.h"
#include "vcl/qt/QtWidgetSet.h"

namespace window_testing::native {

void ShowActive(vcl::TForm& form) {
  form.Show();
  QApplication::setActiveWindow(vcl::qt::WidgetOf(form)->window());
}

int PressKey(vcl::TWinControl& control, Key key) {
  QWidget* widget = vcl::qt::WidgetOf(control);
  widget->setFocus();
  const Qt::Key qtKey = key == Key::Left       ? Qt::Key_Left
                        : key == Key::Right    ? Qt::Key_Right
                        : key == Key::PageUp   ? Qt::Key_PageUp
                                               : Qt::Key_PageDown;
  QTest::keyClick(widget, qtKey);
  return 1;
}

void PressAccessKey(vcl::TForm& form, char letter) {
  QTest::keyClick(vcl::qt::WidgetOf(form)->window(), letter, Qt::AltModifier);
}

void ClickBesideThumb(vcl::TTrackBar& bar) {
  // Near the right end of the channel: after the thumb wherever it stands
  // short of Max.
  QWidget* slider = vcl::qt::WidgetOf(bar);
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 11, slider->height() / 2));
}

void ClickButton(vcl::TButton& button) { QTest::mouseClick(vcl::qt::WidgetOf(button), Qt::LeftButton); }

void Type(vcl::TEdit& edit, const std::string& utf8) {
  auto* line = qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(edit));
  line->setFocus();
  line->end(false);
  QTest::keyClicks(line, QString::fromStdString(utf8));
}

void Paste(vcl::TEdit& edit, const std::string& utf8) {
  auto* line = qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(edit));
  QApplication::clipboard()->setText(QString::fromStdString(utf8));
  line->setFocus();
  line->end(false);
  line->paste();
}

std::string AccessibleName(const vcl::TControl& control) {
  return vcl::qt::WidgetOf(control)->accessibleName().toStdString();
}

std::optional<std::string> WhyAccessibleNamesCannotBeRead() { return std::nullopt; }

std::string ShownCaption(const vcl::TControl& control) {
  const QWidget* widget = vcl::qt::WidgetOf(control);
  // The frame draws its caption by hand, from the text it gives screen
  // readers; other widgets show their text property.
  if (qobject_cast<const QGroupBox*>(widget)) return widget->accessibleName().toStdString();
  return widget->property("text").toString().toStdString();
}

bool TakesFocus(const vcl::TControl& control) { return vcl::qt::WidgetOf(control)->focusPolicy() != Qt::NoFocus; }

bool HasFixedSize(vcl::TForm& form) {
  const QWidget* window = vcl::qt::WidgetOf(form)->window();
  return window->minimumSize() == window->maximumSize() && window->size() == window->minimumSize();
}

}  // namespace window_testing::native
