// The system timer's peer.
#pragma once

namespace vcl::peers {

class TimerSink {
 public:
  // A period has passed.
  virtual void Tick() = 0;

 protected:
  ~TimerSink() = default;
};

class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  // Starts a system timer of `milliseconds` periods, stopping any running
  // one; false when the system refuses it.
  virtual bool Start(unsigned milliseconds) = 0;
  virtual void Stop() = 0;
};

}  // namespace vcl::peers
