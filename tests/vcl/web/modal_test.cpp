// What only the web widget set has to make true: a modal box waits for its
// answer while the page's event loop goes on, so the widget set itself must
// keep the page's input and the timers' ticks from running a second handler
// in the middle of the first.
#include <emscripten.h>
#include <emscripten/val.h>

#include <chrono>

#include "driver.h"
#include "web/web_elements.h"

namespace {

using namespace vcl;
using emscripten::val;

// When the box appears: the button behind it is clicked, and the box is
// answered (OK) only once the page's own timer of the same 1 ms period has
// fired `periods` times, so that the running timer's periods have passed
// meanwhile.
EM_JS(void, varnick_click_then_answer, (emscripten::EM_VAL buttonHandle, int periods), {
  const button = Emval.toValue(buttonHandle);
  const watch = new MutationObserver(function() {
    const box = document.querySelector('dialog.varnick-box[open]');
    if (!box) return;
    watch.disconnect();
    button.click();
    let fired = 0;
    const timer = setInterval(function() {
      if (++fired < periods) return;
      clearInterval(timer);
      box.querySelector('button[value=ok]').click();
    }, 1);
  });
  watch.observe(document.body, {subtree: true, childList: true, attributes: true, attributeFilter: ['open']});
});

class WebModal : public vcl_rules::RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    Hooks() = UiHooks{};  // the widget set's own boxes and timers
  }
};

TEST_F(WebModal, ABoxKeepsClicksAndTicksFromRunningUntilItIsAnswered) {
  auto form = vcl_rules::MakeForm();
  auto* button = vcl_rules::Place<TButton>(*form);
  int clicks = 0, ticks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  driver.ShowActive(*form);
  TTimer timer(nullptr);
  timer.SetInterval(1);
  timer.SetOnTimer([&](TObject*) { ++ticks; });

  varnick_click_then_answer(web_testing::ElementOf(*button).as_handle(), 20);
  timer.SetEnabled(true);
  EXPECT_EQ(MessageBox("Wait", "Varnick", MB_OK), IDOK);
  EXPECT_EQ(clicks, 0) << "the click behind the box ran a handler";
  EXPECT_EQ(ticks, 0) << "a tick ran while the box waited";

  // Afterwards both run again.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ticks == 0 && std::chrono::steady_clock::now() < deadline) {
    val::global("Promise").new_(val::global("setTimeout").call<val>("bind", val::null())).await();
  }
  EXPECT_GT(ticks, 0);
  timer.SetEnabled(false);
  driver.Click(*button);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
