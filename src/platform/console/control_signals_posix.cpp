#include <array>
#include <atomic>
#include <cerrno>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/console/control_signals.h"

namespace vorn::platform {
namespace {

constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
constexpr std::array<ControlSignal, 4> kMeanings = {ControlSignal::Interrupt, ControlSignal::Quit,
                                                    ControlSignal::HangUp, ControlSignal::Terminate};

// Written by the constructor before any handler is installed, and read by the handlers.
pthread_t g_waiter;
struct sigaction g_previous[kSignals.size()];
struct sigaction g_own;
std::atomic<bool> g_ending = false;

/// A thread that doesn't block the signals hands them to the waiting thread, which blocks them and so takes them
/// with sigwaitinfo.
void forward(int number) {
  const int saved = errno;
  pthread_kill(g_waiter, number);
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
  pthread_t thread;
  bool started = false;
  {
    // The thread is born with the signals blocked, so that none reaches it but through sigwaitinfo.
    const ControlSignalMask mask;
    started = pthread_create(&thread, nullptr, &ControlSignals::serve, this) == 0;
  }
  if (!started) return;
  thread_ = static_cast<uintptr_t>(thread);
  g_waiter = thread;
  g_own = {};
  g_own.sa_handler = &forward;
  g_own.sa_flags = SA_RESTART;
  sigemptyset(&g_own.sa_mask);
  for (size_t index = 0; index < kSignals.size(); ++index) sigaction(kSignals[index], &g_own, &g_previous[index]);
}

ControlSignals::~ControlSignals() {
  if (!thread_) return;
  for (size_t index = 0; index < kSignals.size(); ++index) sigaction(kSignals[index], &g_previous[index], nullptr);
  g_ending = true;
  pthread_kill(static_cast<pthread_t>(thread_), kSignals[0]);
  pthread_join(static_cast<pthread_t>(thread_), nullptr);
}

ControlSignalMask::ControlSignalMask() noexcept {
  static_assert(sizeof(sigset_t) <= sizeof(previous_));
  const sigset_t blocked = control_set();
  pthread_sigmask(SIG_BLOCK, &blocked, reinterpret_cast<sigset_t*>(previous_));
}

ControlSignalMask::~ControlSignalMask() {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(previous_), nullptr);
}

int spawn_unmasked(int& child, const char* program, bool searchPath, char* const* arguments,
                   char* const* environment) noexcept {
  static_assert(sizeof(pid_t) == sizeof(int));
  posix_spawnattr_t attributes;
  if (const int error = posix_spawnattr_init(&attributes)) return error;
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t id = 0;
  const int error = searchPath ? posix_spawnp(&id, program, &actions, &attributes, arguments, environment)
                               : posix_spawn(&id, program, &actions, &attributes, arguments, environment);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  child = id;
  return error;
}

void* ControlSignals::serve(void* self) noexcept {
  auto& signals = *static_cast<ControlSignals*>(self);
  const sigset_t awaited = control_set();
  for (;;) {
    siginfo_t info{};
    const int number = sigwaitinfo(&awaited, &info);
    if (g_ending) return nullptr;
    if (number < 0) continue;  // EINTR
    const size_t index = index_of(number);
    if (index == kSignals.size()) continue;
    if (!signals.routine_(kMeanings[index])) pass_on(index);
  }
}

}  // namespace vorn::platform
