#include <array>
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/console/control_signals.h"

namespace vorn::platform {
namespace {

/// In the order of ControlSignal.
constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
constexpr size_t kCount = kSignals.size();
static_assert(static_cast<size_t>(ControlSignal::Terminate) + 1 == kCount);

// What the pipe carries to the thread, a byte each: the index of a signal that arrived; kHoldEnded with the bits of the
// signals of a hold that ended; or kEnd. One byte is written whole or not at all, so writers need no lock between them.
constexpr unsigned char kHoldEnded = 0x10;
constexpr unsigned char kHeldBits = 0x0F;
constexpr unsigned char kEnd = 0xFF;
static_assert(kCount <= 4);

// Written by the constructor before any handler is installed, and read by the handlers and the thread.
pthread_t g_waiter;
std::atomic<pid_t> g_owner = 0;  ///< The process whose thread serves the signals; a forked copy has none.
struct sigaction g_previous[kCount];
struct sigaction g_own;
bool g_installed[kCount];
int g_read = -1;                      ///< The thread's end of the pipe.
std::atomic<int> g_write = -1;        ///< The other end, which never blocks; -1 once the thread has ended.
std::atomic<uint32_t> g_writing = 0;  ///< Handlers between their look at g_write and their write.
/// A signal whose byte is in the pipe and hasn't been taken out yet: one that arrives meanwhile adds none, as the
/// system merges a signal that is sent again before it is delivered.
std::atomic<bool> g_pending[kCount];
/// What the system told of the sender of the signal whose byte is in the pipe; written before the byte.
siginfo_t g_senders[kCount];

/// How many holds keep each signal. Counted without the lock, so that a copy forked while a thread held the lock can
/// still make and end its holds.
std::atomic<uint32_t> g_held[kCount];

/// The ends of holds that the thread has settled, for the holds that wait for it. Never destroyed, as a hold may end
/// during the exit.
constinit pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
constinit pthread_cond_t g_settled = PTHREAD_COND_INITIALIZER;
bool g_serving = false;
uint64_t g_asked = 0;
uint64_t g_done = 0;

class Locked {
 public:
  Locked() noexcept { pthread_mutex_lock(&g_mutex); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() { pthread_mutex_unlock(&g_mutex); }
};

size_t index_of(int number) noexcept {
  size_t index = 0;
  while (index < kCount && kSignals[index] != number) ++index;
  return index;
}

bool send(int descriptor, unsigned char message) noexcept {
  ssize_t written = 0;
  while ((written = write(descriptor, &message, 1)) < 0 && errno == EINTR) {
  }
  return written == 1;
}

/// Sends the signal again to the calling thread, with what the system told of its sender, so that a handler of the
/// program's own that asks who sent it learns the same as without the module.
void send_again(int number, const siginfo_t& info) noexcept {
  siginfo_t copy = info;
  if (syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), number, &copy) != 0) raise(number);
}

/// The handler, on whichever thread the system chose: it only tells the waiting thread. In a forked copy, which has no
/// such thread, the signal acts as it did before it was taken, from then on.
void take(int number, siginfo_t* info, void* /*context*/) {
  const int saved = errno;
  const size_t index = index_of(number);
  if (getpid() != g_owner.load()) {
    sigaction(number, &g_previous[index], nullptr);
    send_again(number, *info);  // delivered as the handler returns, when the signal is no longer blocked
  } else {
    g_writing.fetch_add(1);
    const int descriptor = g_write.load();
    if (descriptor >= 0 && !g_pending[index].exchange(true)) {
      g_senders[index] = *info;
      send(descriptor, static_cast<unsigned char>(index));
    }
    g_writing.fetch_sub(1);
  }
  errno = saved;
}

bool ignored(const struct sigaction& action) noexcept {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

/// Whether the signal still has the module's handler: a program that set a disposition of its own since keeps it.
bool still_taken(size_t index) noexcept {
  struct sigaction now {};
  sigaction(kSignals[index], nullptr, &now);
  return (now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == &take;
}

/// Lets the previous disposition act on a signal that nobody handled, then takes the signal back; or lets the
/// disposition that the program has set since act on it.
void pass_on(size_t index, const siginfo_t& info) noexcept {
  const bool taken = still_taken(index);
  if (taken) sigaction(kSignals[index], &g_previous[index], nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, kSignals[index]);
  sigset_t before;
  pthread_sigmask(SIG_UNBLOCK, &only, &before);
  send_again(kSignals[index], info);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (taken) sigaction(kSignals[index], &g_own, nullptr);
}

void close_pipe() noexcept {
  if (g_read >= 0) close(g_read);
  if (const int descriptor = g_write.exchange(-1); descriptor >= 0) {
    while (g_writing.load() != 0) sched_yield();
    close(descriptor);
  }
  g_read = -1;
}

/// Restores the dispositions that the signals had before they were taken, where the module's handler is still
/// installed.
void restore_previous() noexcept {
  for (size_t index = 0; index < kCount; ++index) {
    if (g_installed[index] && still_taken(index)) sigaction(kSignals[index], &g_previous[index], nullptr);
  }
}

void release(uint8_t bits) noexcept {
  for (size_t index = 0; index < kCount; ++index) g_held[index].fetch_sub((bits >> index) & 1u);
}

bool open_pipe() noexcept {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  g_read = ends[0];
  g_write = ends[1];
  return fcntl(ends[1], F_SETFL, O_NONBLOCK) == 0;
}

/// A copy forked without exec gets the dispositions of before at once, so the signals act on it directly even under
/// a run time that defers handlers in a forked copy (ThreadSanitizer). A child that the fork handlers skip, as _Fork()
/// makes, is left to the handler itself.
void after_fork_in_child() noexcept { restore_previous(); }

}  // namespace

ControlSignals::ControlSignals(Routine routine) noexcept : routine_(routine) {
  for (size_t index = 0; index < kCount; ++index) {
    sigaction(kSignals[index], nullptr, &g_previous[index]);
    g_installed[index] = !ignored(g_previous[index]);
  }
  pthread_t thread;
  if (!open_pipe() || pthread_create(&thread, nullptr, &ControlSignals::serve, this) != 0) {
    close_pipe();
    return;
  }
  thread_ = static_cast<uintptr_t>(thread);
  g_waiter = thread;
  g_owner = getpid();
  static const bool watching = pthread_atfork(nullptr, nullptr, &after_fork_in_child) == 0;
  static_cast<void>(watching);
  {
    const Locked lock;
    g_serving = true;
  }
  g_own = {};
  g_own.sa_sigaction = &take;
  g_own.sa_flags = SA_RESTART | SA_SIGINFO;
  sigemptyset(&g_own.sa_mask);
  for (size_t index = 0; index < kCount; ++index) {
    if (g_installed[index]) sigaction(kSignals[index], &g_own, nullptr);
  }
}

ControlSignals::~ControlSignals() {
  // A forked copy has no thread to end.
  if (!thread_ || getpid() != g_owner.load()) return;
  restore_previous();
  {
    // Holds that end from now on wait for nobody; those that asked before are settled before the thread ends.
    const Locked lock;
    g_serving = false;
    if (!send(g_write, kEnd)) return;
  }
  pthread_join(static_cast<pthread_t>(thread_), nullptr);
  close_pipe();
}

void* ControlSignals::serve(void* self) noexcept {
  // Born with the mask of whichever thread came first, which may block the signals; this thread hears them anyway, so
  // that they reach the routine when every thread of the program blocks them.
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : kSignals) sigaddset(&signals, number);
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  const Routine routine = static_cast<ControlSignals*>(self)->routine_;
  for (;;) {
    // Waits in poll(), which a signal interrupts whatever SA_RESTART says, so that even a run time that defers handlers
    // until a blocking call (ThreadSanitizer) runs the handler of a signal that comes to this thread at once.
    pollfd ready{g_read, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0 && errno == EINTR) continue;
    unsigned char messages[64];
    const ssize_t count = read(g_read, messages, sizeof messages);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return nullptr;
    for (ssize_t at = 0; at < count; ++at) {
      const unsigned char message = messages[at];
      if (message == kEnd) return nullptr;
      if (message < kCount) {
        const siginfo_t sender = g_senders[message];
        g_pending[message] = false;
        if (!routine(static_cast<ControlSignal>(message)) && g_held[message].load() == 0) pass_on(message, sender);
        continue;
      }
      // Whatever arrived before the hold ended has been dealt with under it.
      release(message & kHeldBits);
      const Locked lock;
      ++g_done;
      pthread_cond_broadcast(&g_settled);
    }
  }
}

ControlSignalHold::ControlSignalHold(std::initializer_list<ControlSignal> signals) noexcept {
  for (const ControlSignal signal : signals) held_ |= static_cast<uint8_t>(1u << static_cast<unsigned>(signal));
  for (size_t index = 0; index < kCount; ++index) g_held[index].fetch_add((held_ >> index) & 1u);
}

ControlSignalHold::~ControlSignalHold() {
  // In a forked copy nothing is taken, and the lock may have been held by a thread that the copy lacks.
  if (getpid() != g_owner.load()) {
    release(held_);
    return;
  }
  const Locked lock;
  // Without the thread nothing is taken; on it, the signals that came meanwhile wait for it to return. The messages
  // are sent under the lock, so the thread settles them in the order of their tickets.
  if (!g_serving || pthread_equal(pthread_self(), g_waiter) || !send(g_write, kHoldEnded | held_)) {
    release(held_);
    return;
  }
  const uint64_t ticket = ++g_asked;
  while (g_done < ticket) pthread_cond_wait(&g_settled, &g_mutex);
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
