/*
 * Uses a self-pipe: the signal handler only writes one byte into a non-blocking pipe, and a
 * QSocketNotifier on the read end calls Drain in the event loop, which empties the pipe, marks the
 * signal received and runs the callback. The pipe and the earlier handlers are globals, so a
 * second object finds the pipe open and installs nothing.
 */
#include "platform/shell/EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <iterator>

namespace shell {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write to a pipe; the event loop reads the other end.
int gPipe[2] = {-1, -1};
struct sigaction gBefore[std::size(kSignals)];

void OnSignal(int signal) {
  // errno is saved because write may change it under the code the signal interrupted.
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  (void)!::write(gPipe[1], &byte, 1);  // a full pipe already holds a wake-up
  errno = saved;
}

}  // namespace

EndSignals::EndSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  // A failing pipe2 also leaves notifier_ null, which makes the destructor do nothing.
  if (gPipe[0] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &gBefore[i]);
}

EndSignals::~EndSignals() {
  if (!notifier_) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &gBefore[i], nullptr);
  notifier_.reset();
  for (int& fd : gPipe) {
    ::close(fd);
    fd = -1;
  }
}

void EndSignals::Drain() {
  char bytes[64];
  bool any = false;
  while (::read(gPipe[0], bytes, sizeof bytes) > 0) any = true;
  if (!any) return;
  received_ = true;
  if (onSignal_) onSignal_();
}

}  // namespace shell
