// The class library's failures, free of any toolkit: they are the class
// library's own reports, raised by its rules (TBitmap::SaveToFile turns the bitmap
// writer's outcome into EFCreateError or EWriteError).
//
// Exception carries the message that the standard exception box shows; the
// derived classes only name the kind of failure.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace vcl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A stream's file could not be created: "Cannot create file <path>".
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

// A stream's write did not complete: "Stream write error".
class EWriteError : public Exception {
 public:
  using Exception::Exception;
};

// The system refused a resource such as a timer.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace vcl
