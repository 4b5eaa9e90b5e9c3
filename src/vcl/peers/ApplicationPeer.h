// The application's peer: the widget set's event loop and its program-wide
// settings.
#pragma once

#include <functional>
#include <string>

#include "vcl/peers/ImagePeer.h"

namespace vcl::peers {

class ApplicationSink {
 public:
  // A failure escaped into the widget set's event handling: show it.
  virtual void HandleException() = 0;

 protected:
  ~ApplicationSink() = default;
};

class ApplicationPeer {
 public:
  virtual ~ApplicationPeer() = default;
  // The name the desktop shows for the program.
  virtual void SetTitle(const std::string& title) = 0;
  // Every window's icon; false when the system could not make one of it.
  virtual bool SetIcon(const IndexedImage& image) = 0;
  // Runs the event loop until Terminate.
  virtual void Run() = 0;
  virtual void Terminate() = 0;
  // Has the event loop run `call` after the events already waiting, as it
  // handles an event of the system: inside a modal loop too, and a failure
  // escaping it goes to HandleException.
  virtual void Post(std::function<void()> call) = 0;
  // Handles the events that are waiting, and returns.
  virtual void ProcessMessages() = 0;
};

}  // namespace vcl::peers
