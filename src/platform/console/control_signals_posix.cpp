#include <array>
#include <cerrno>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "platform/console/control_signals.h"
#include "platform/files/posix_calls.h"

namespace vorn::platform {
namespace {

constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
constexpr std::array<ControlSignal, 4> kMeanings = {ControlSignal::Interrupt, ControlSignal::Quit,
                                                    ControlSignal::HangUp, ControlSignal::Terminate};
/// Tells the thread to end; no signal has the number 0.
constexpr unsigned char kStop = 0;

// Written by the constructor before any handler is installed, and read by the handlers.
int g_notifyFd = -1;
struct sigaction g_previous[kSignals.size()];
struct sigaction g_own;

void note_signal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  // The pipe doesn't block: a signal that finds it full is one of many that are waiting already.
  [[maybe_unused]] const ssize_t written = write(g_notifyFd, &byte, 1);
  errno = saved;
}

sigset_t control_set() noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (const int number : kSignals) sigaddset(&set, number);
  return set;
}

size_t index_of(int number) noexcept {
  size_t index = 0;
  while (index < kSignals.size() && kSignals[index] != number) ++index;
  return index;
}

/// Lets the previous disposition act on a signal that nobody handled, then takes the signal back.
void pass_on(size_t index) noexcept {
  sigaction(kSignals[index], &g_previous[index], nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, kSignals[index]);
  sigset_t before;
  pthread_sigmask(SIG_UNBLOCK, &only, &before);
  raise(kSignals[index]);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  sigaction(kSignals[index], &g_own, nullptr);
}

}  // namespace

ControlSignals::ControlSignals(Routine routine) noexcept : routine_(routine) {
  if (pipe2(pipe_, O_CLOEXEC) != 0) return;
  fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &ControlSignals::serve, this) != 0) {
    close(pipe_[0]);
    close(pipe_[1]);
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  thread_ = static_cast<uintptr_t>(thread);
  g_notifyFd = pipe_[1];
  g_own = {};
  g_own.sa_handler = &note_signal;
  g_own.sa_flags = SA_RESTART;
  sigemptyset(&g_own.sa_mask);
  for (size_t index = 0; index < kSignals.size(); ++index) sigaction(kSignals[index], &g_own, &g_previous[index]);
}

ControlSignals::~ControlSignals() {
  if (!thread_) return;
  for (size_t index = 0; index < kSignals.size(); ++index) sigaction(kSignals[index], &g_previous[index], nullptr);
  const unsigned char stop = kStop;
  uninterrupted([&] { return write(pipe_[1], &stop, 1); });
  pthread_join(static_cast<pthread_t>(thread_), nullptr);
  close(pipe_[0]);
  close(pipe_[1]);
}

ControlSignalMask::ControlSignalMask() noexcept {
  static_assert(sizeof(sigset_t) <= sizeof(previous_));
  const sigset_t blocked = control_set();
  pthread_sigmask(SIG_BLOCK, &blocked, reinterpret_cast<sigset_t*>(previous_));
}

ControlSignalMask::~ControlSignalMask() {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(previous_), nullptr);
}

void* ControlSignals::serve(void* self) noexcept {
  auto& signals = *static_cast<ControlSignals*>(self);
  // The handlers run on other threads, so that this one can always raise a signal again.
  const sigset_t blocked = control_set();
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  for (;;) {
    unsigned char byte = kStop;
    const ssize_t read = uninterrupted([&] { return ::read(signals.pipe_[0], &byte, 1); });
    if (read != 1 || byte == kStop) return nullptr;
    const size_t index = index_of(byte);
    if (index == kSignals.size()) continue;
    if (!signals.routine_(kMeanings[index])) pass_on(index);
  }
}

}  // namespace vorn::platform
