// Shared by the class library's tests: hooks that answer message boxes and
// record them, and forms that are shown and active for simulated input.
#pragma once

#include "vcl/qt/QtWidgetSet.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "vcl/vcl.h"

namespace vcl_testing {

struct BoxCall {
  std::string text;
  std::string caption;
  unsigned flags;
};

// Every test starts with empty hooks, and message boxes recorded instead of
// shown: a box of the real kind would wait for a user that is not there.
class VclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::Hooks() = vcl::UiHooks{};
    vcl::Hooks().messageBox = [this](const vcl::AnsiString& text, const vcl::AnsiString& caption, unsigned flags) {
      boxes.push_back({text, caption, flags});
      return answer;
    };
  }
  void TearDown() override { vcl::Hooks() = vcl::UiHooks{}; }

  std::vector<BoxCall> boxes;
  int answer = vcl::IDOK;
};

// A form whose window is shown and active, so that keys and shortcuts reach
// its controls as they would on a screen.
inline std::unique_ptr<vcl::TForm> MakeForm(int clientWidth = 400, int clientHeight = 200) {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(clientHeight);
  return form;
}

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
  QWidget* window = vcl::qt::WidgetOf(form);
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
