// Shared by the class library's tests on Qt, beside the fixture of every
// widget set (RuleTest, driver.h): forms shown and active for simulated
// input, and waiting for what Qt's loop brings about.
#pragma once

#include "vcl/qt/QtControl.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "qt_driver.h"
#include "vcl/vcl.h"

namespace vcl_rules {

// While set, the Qt driver leaves the dialogs that open to the test, which
// drives Qt's own dialogs itself (qt_driver.cpp).
void LeaveDialogsToTheTest(bool leave);

}  // namespace vcl_rules

namespace vcl_testing {

// Lets Qt deliver events until `done` holds; for conditions that a short
// timer period or a posted event brings about. False if it does not hold
// within timeoutMs of real time, however slowly the loop turns (a turn of
// the loop may take far longer than a millisecond under the sanitizers).
template <class Predicate>
bool WaitFor(Predicate done, int timeoutMs = 5000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(1);
  }
  return true;
}

inline void ShowActive(vcl::TForm& form) {
  form.Show();
  QWidget* window = qt_driver::WidgetOf(form);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The form's protected loader, for descriptions written in the tests.
class TestForm : public vcl::TForm {
 public:
  using vcl::TForm::TForm;
  using vcl::TForm::InitInheritedComponent;
};

}  // namespace vcl_testing
