#include <array>
#include <cerrno>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "platform/console/control_signals.h"

namespace vorn::platform {
namespace {

/// In the order of ControlSignal.
constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
constexpr size_t kCount = kSignals.size();
static_assert(static_cast<size_t>(ControlSignal::Terminate) + 1 == kCount);

// Written by the constructor before any handler is installed and before the thread starts, and read by the handlers
// and the thread.
pthread_t g_waiter;
ControlSignalMask::Origin g_waiterOrigin = 0;  ///< What the thread that started the waiter blocked of its own accord.
pid_t g_owner = 0;                             ///< The process whose thread serves the signals; a forked copy has none.
struct sigaction g_previous[kCount];
struct sigaction g_own;
bool g_installed[kCount];
int g_arrivals = -1;  ///< The signal descriptor of the installed signals.
int g_wake = -1;      ///< An event descriptor that asks the thread to settle the holds' ends, or to end.

/// The holds, and the ends of holds that the thread has yet to settle: it settles them only once it has dealt with
/// every signal that arrived before it was asked. Never destroyed, as a hold may end during the exit.
constinit pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
constinit pthread_cond_t g_settled = PTHREAD_COND_INITIALIZER;
bool g_serving = false;
bool g_ending = false;
uint32_t g_held[kCount] = {};
uint32_t g_releasing[kCount] = {};
uint64_t g_asked = 0;
uint64_t g_done = 0;

/// How many masks keep the control signals from this thread (one that it was born under counts for its life, and none
/// in a forked copy, which hears the signals itself), and which of them it had blocked before the outermost.
[[gnu::tls_model("initial-exec")]] constinit thread_local uint32_t t_masks = 0;
[[gnu::tls_model("initial-exec")]] constinit thread_local ControlSignalMask::Origin t_origin = 0;

class Locked {
 public:
  Locked() noexcept { pthread_mutex_lock(&g_mutex); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() { pthread_mutex_unlock(&g_mutex); }
};

/// Under the lock.
void settle() noexcept {
  for (size_t index = 0; index < kCount; ++index) g_held[index] -= std::exchange(g_releasing[index], 0);
  g_done = g_asked;
  pthread_cond_broadcast(&g_settled);
}

/// Under the lock, so that the descriptor outlives the write.
void wake() noexcept {
  const uint64_t one = 1;
  while (write(g_wake, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool held(size_t index) noexcept {
  const Locked lock;
  return g_held[index] > 0;
}

/// A thread that doesn't block the signals hands them to the waiting thread, which blocks them and so reads them from
/// its descriptor.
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

size_t index_of(uint32_t number) noexcept {
  size_t index = 0;
  while (index < kCount && kSignals[index] != static_cast<int>(number)) ++index;
  return index;
}

ControlSignalMask::Origin origin_of(const sigset_t& mask) noexcept {
  ControlSignalMask::Origin origin = 0;
  for (size_t index = 0; index < kCount; ++index) {
    if (sigismember(&mask, kSignals[index]) == 1) origin |= static_cast<ControlSignalMask::Origin>(1u << index);
  }
  return origin;
}

bool ignored(const struct sigaction& action) noexcept {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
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

void close_descriptors() noexcept {
  if (g_arrivals >= 0) close(g_arrivals);
  if (g_wake >= 0) close(g_wake);
  g_arrivals = g_wake = -1;
}

/// Restores the dispositions that the signals had before they were taken.
void restore_previous() noexcept {
  for (size_t index = 0; index < kCount; ++index) {
    if (g_installed[index]) sigaction(kSignals[index], &g_previous[index], nullptr);
  }
}

/// Gives the forking thread's copy the control signals that a mask kept from the thread. What the copy blocks from then
/// on is its own, and a copy that it forks keeps it.
void unmask_copy() noexcept {
  if (std::exchange(t_masks, 0) == 0) return;
  sigset_t own;
  sigemptyset(&own);
  for (size_t index = 0; index < kCount; ++index) {
    if (((t_origin >> index) & 1u) == 0) sigaddset(&own, kSignals[index]);
  }
  pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
}

// A process forked without exec has no signal thread, so the signals act on it as they did before they were taken,
// with the mask and the dispositions of before, and its holds end at once rather than wait for a thread that isn't
// there. The lock is held across the fork so that the copy finds it free and the state whole.
void before_fork() noexcept { pthread_mutex_lock(&g_mutex); }
void after_fork_in_parent() noexcept { pthread_mutex_unlock(&g_mutex); }
void after_fork_in_child() noexcept {
  if (g_serving) {
    g_serving = false;
    restore_previous();
    close_descriptors();
  }
  pthread_mutex_unlock(&g_mutex);
  unmask_copy();
}

void watch_forks() noexcept {
  static const bool watching = pthread_atfork(&before_fork, &after_fork_in_parent, &after_fork_in_child) == 0;
  static_cast<void>(watching);
}

}  // namespace

ControlSignals::ControlSignals(Routine routine) noexcept : routine_(routine) {
  watch_forks();
  sigset_t taken;
  sigemptyset(&taken);
  for (size_t index = 0; index < kCount; ++index) {
    sigaction(kSignals[index], nullptr, &g_previous[index]);
    g_installed[index] = !ignored(g_previous[index]);
    if (g_installed[index]) sigaddset(&taken, kSignals[index]);
  }
  g_arrivals = signalfd(-1, &taken, SFD_CLOEXEC | SFD_NONBLOCK);
  g_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  pthread_t thread;
  bool started = false;
  if (g_arrivals >= 0 && g_wake >= 0) {
    // The thread is born with the signals blocked, so that none reaches it but through its descriptor.
    const ControlSignalMask mask;
    g_waiterOrigin = ControlSignalMask::origin();
    started = pthread_create(&thread, nullptr, &ControlSignals::serve, this) == 0;
  }
  if (!started) {
    close_descriptors();
    return;
  }
  thread_ = static_cast<uintptr_t>(thread);
  g_waiter = thread;
  g_owner = getpid();
  {
    const Locked lock;
    g_serving = true;
    g_ending = false;
  }
  g_own = {};
  g_own.sa_handler = &forward;
  g_own.sa_flags = SA_RESTART;
  sigemptyset(&g_own.sa_mask);
  for (size_t index = 0; index < kCount; ++index) {
    if (g_installed[index]) sigaction(kSignals[index], &g_own, nullptr);
  }
}

ControlSignals::~ControlSignals() {
  // A forked copy gave the signals back when it was made, and has no thread to end.
  if (!thread_ || getpid() != g_owner) return;
  restore_previous();
  {
    const Locked lock;
    g_ending = true;
    wake();
  }
  pthread_join(static_cast<pthread_t>(thread_), nullptr);
  close_descriptors();
}

void* ControlSignals::serve(void* self) noexcept {
  // The routine may fork a copy, which hears the signals as the thread that started this one did.
  ControlSignalMask::adopt(g_waiterOrigin);
  const Routine routine = static_cast<ControlSignals*>(self)->routine_;
  const auto take_arrived = [routine] {
    signalfd_siginfo info{};
    while (read(g_arrivals, &info, sizeof info) == sizeof info) {
      const size_t index = index_of(info.ssi_signo);
      if (index == kCount) continue;
      if (!routine(static_cast<ControlSignal>(index)) && !held(index)) pass_on(index);
    }
  };
  for (;;) {
    pollfd ready[2] = {{g_arrivals, POLLIN, 0}, {g_wake, POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) continue;  // EINTR
    take_arrived();
    if (ready[1].revents == 0) continue;
    uint64_t requests = 0;
    while (read(g_wake, &requests, sizeof requests) < 0 && errno == EINTR) {
    }
    // Whatever arrived before the request has been dealt with under the holds that it ends.
    const Locked lock;
    settle();
    if (g_ending) {
      g_serving = false;
      return nullptr;
    }
  }
}

ControlSignalHold::ControlSignalHold(std::initializer_list<ControlSignal> signals) noexcept {
  for (const ControlSignal signal : signals) held_ |= static_cast<uint8_t>(1u << static_cast<unsigned>(signal));
  const Locked lock;
  for (size_t index = 0; index < kCount; ++index) g_held[index] += (held_ >> index) & 1u;
}

ControlSignalHold::~ControlSignalHold() {
  const Locked lock;
  // Without the thread nothing is taken; on it, the signals that came meanwhile wait for it to return.
  const bool direct = !g_serving || pthread_equal(pthread_self(), g_waiter);
  if (direct) {
    for (size_t index = 0; index < kCount; ++index) g_held[index] -= (held_ >> index) & 1u;
    return;
  }
  for (size_t index = 0; index < kCount; ++index) g_releasing[index] += (held_ >> index) & 1u;
  const uint64_t ticket = ++g_asked;
  wake();
  while (g_done < ticket) pthread_cond_wait(&g_settled, &g_mutex);
}

ControlSignalMask::ControlSignalMask() noexcept {
  static_assert(sizeof(sigset_t) <= sizeof(previous_));
  watch_forks();
  const sigset_t blocked = control_set();
  auto* const previous = reinterpret_cast<sigset_t*>(previous_);
  pthread_sigmask(SIG_BLOCK, &blocked, previous);
  if (t_masks++ == 0) t_origin = origin_of(*previous);
}

ControlSignalMask::~ControlSignalMask() {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(previous_), nullptr);
  if (t_masks > 0) --t_masks;  // none when it ends in a forked copy
}

ControlSignalMask::Origin ControlSignalMask::origin() noexcept { return t_origin; }

void ControlSignalMask::adopt(Origin origin) noexcept {
  ++t_masks;
  t_origin = origin;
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

}  // namespace vorn::platform
