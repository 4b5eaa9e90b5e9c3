#include "vcl/Dispatch.h"

#include <cstdio>

#include "vcl/Boxes.h"

namespace vcl {

namespace {

// How many dispatches are running, one inside the other (a modal dialog's
// loop inside a handler runs dispatches of its own).
int dispatchDepth = 0;

}  // namespace

AnsiString ExceptionBoxText(const AnsiString& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

Exception CurrentFailure() {
  try {
    throw;
  } catch (const Exception& failure) {
    return failure;
  } catch (const std::exception& failure) {
    return Exception(failure.what());
  } catch (...) {
    return Exception("");
  }
}

std::function<void(const Exception&)>& FailureBox() {
  static std::function<void(const Exception&)> box;
  return box;
}

void ShowFailure(const Exception& failure) {
  try {
    if (FailureBox())
      FailureBox()(failure);
    else
      MessageBox(ExceptionBoxText(failure.Message()), "", MB_OK | MB_ICONERROR);
  } catch (...) {
    // The box itself failed; the one place left to tell is the terminal.
    std::fprintf(stderr, "%s\n", ExceptionBoxText(failure.Message()).c_str());
  }
}

TDispatchScope::TDispatchScope() { ++dispatchDepth; }
TDispatchScope::~TDispatchScope() { --dispatchDepth; }

void InvokeGuarded(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  try {
    const TDispatchScope dispatch;
    // `handler` is usually the component's own event field, which the handler
    // may rebind or clear while it runs; the call must not run on a function
    // that has been destroyed under it. Handlers are bound methods whose state
    // lives in their form, so the copy behaves as the original.
    const TNotifyEvent running = handler;
    running(sender);
  } catch (...) {
    ShowFailure(CurrentFailure());
  }
}

void RaiseEvent(const TNotifyEvent& handler, TObject* sender) {
  if (dispatchDepth == 0) {
    InvokeGuarded(handler, sender);
    return;
  }
  if (!handler) return;
  const TNotifyEvent running = handler;
  running(sender);
}

}  // namespace vcl
