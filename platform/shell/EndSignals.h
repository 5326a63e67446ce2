// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), turned into a call on
// the window thread, so that the program ends as a close would, its unload included.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace shell {

class EndSignals {
 public:
  // From now on each of the three signals runs `onSignal` from the event loop, once the
  // loop runs, in place of ending the process. Only one object at a time.
  explicit EndSignals(std::function<void()> onSignal);
  // Gives the three signals back what they had before.
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // True once a signal has come through the event loop.
  bool Received() const { return received_; }

 private:
  void Drain();

  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool received_ = false;
};

}  // namespace shell
