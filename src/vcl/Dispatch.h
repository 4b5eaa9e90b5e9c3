// The failure guard: everything that comes from the widget set's event loop
// runs inside it, and a failure that reaches it is shown in the standard
// exception box.
#pragma once

#include <functional>

#include "vcl/Classes.h"
#include "vcl/Exception.h"

namespace vcl {

// Runs a handler for something that came from the widget set's event loop
// (a user action, a tick of a system timer) inside the failure guard. This is
// the outermost dispatch of all that follows from it: a failure in the
// handler, or in an event that a setter raises inside it, ends the handler
// where it stands and is shown in the standard exception box once; nothing
// escapes into the widget set's loop. The handler runs from a copy, so it may
// rebind or clear its own event.
void InvokeGuarded(const TNotifyEvent& handler, TObject* sender);

// Raises an event from code (a setter, Click). Inside a dispatch the handler
// is a plain call, so that its failure unwinds through the setter to the
// dispatch; outside of any, the event is a dispatch of its own.
void RaiseEvent(const TNotifyEvent& handler, TObject* sender);

// Marks code that catches failures itself, such as the start-up steps, as a
// dispatch: events raised inside it unwind to its own catch.
class TDispatchScope {
 public:
  TDispatchScope();
  ~TDispatchScope();
  TDispatchScope(const TDispatchScope&) = delete;
  TDispatchScope& operator=(const TDispatchScope&) = delete;
};

// The text that the standard exception box shows for a message: a full stop
// is added when the message is not empty and its last character's code is
// greater than that of '.'.
AnsiString ExceptionBoxText(const AnsiString& message);

// The failure in flight, called inside a catch, as the exception box shows
// it: an Exception of ours with its message, any other standard exception
// with what(), anything else with an empty message.
Exception CurrentFailure();

// Shows a failure in the standard exception box, through FailureBox while it
// is set (the application sets it to its own box), else in a box with no
// caption; should the box itself fail, on standard error.
void ShowFailure(const Exception& failure);
std::function<void(const Exception&)>& FailureBox();

}  // namespace vcl
