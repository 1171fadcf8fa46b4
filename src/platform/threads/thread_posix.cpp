#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/threads/thread.h"

namespace vorn::platform {
namespace {

constexpr size_t kThreadStackSize = 0x100000;
constexpr int kHighPriorityNiceness = -5;

constinit std::atomic<int> threadShortages = 0;

std::optional<uint64_t> read_cpu_clock(clockid_t id) noexcept {
  constexpr uint64_t kUnitsPerSecond = 10'000'000;
  constexpr uint64_t kNanosecondsPerUnit = 100;
  timespec used{};
  if (clock_gettime(id, &used) != 0) return std::nullopt;
  return static_cast<uint64_t>(used.tv_sec) * kUnitsPerSecond +
         static_cast<uint64_t>(used.tv_nsec) / kNanosecondsPerUnit;
}

/// The calling thread's alternate signal stack. One that somebody else installed is used as long as it is big enough.
class OverflowStack {
 public:
  OverflowStack() noexcept {
    sigaltstack(nullptr, &inherited_);
    if ((inherited_.ss_flags & SS_DISABLE) == 0) size_ = inherited_.ss_size;
  }
  OverflowStack(const OverflowStack&) = delete;
  OverflowStack& operator=(const OverflowStack&) = delete;

  ~OverflowStack() {
    if (!mapping_) return;
    sigaltstack(&inherited_, nullptr);
    munmap(mapping_, mapped_);
  }

  size_t size() const noexcept { return size_; }

  bool grow(size_t bytes) noexcept {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // The kernel puts the interrupted context on this stack before the handler gets any of it.
    const size_t usable = (bytes + static_cast<size_t>(MINSIGSTKSZ) + page - 1) / page * page;
    // The crash handlers of the host run here as well: one that needs more than there is faults on the page below
    // rather than writing over the memory that lies there.
    const size_t mapped = usable + page;
    void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return false;
    const stack_t stack{.ss_sp = static_cast<std::byte*>(mapping) + page, .ss_flags = 0, .ss_size = usable};
    if (mprotect(mapping, page, PROT_NONE) != 0 || sigaltstack(&stack, nullptr) != 0) {
      munmap(mapping, mapped);
      return false;
    }
    if (mapping_) munmap(mapping_, mapped_);
    mapping_ = mapping;
    mapped_ = mapped;
    size_ = bytes;
    return true;
  }

 private:
  stack_t inherited_{};
  void* mapping_ = nullptr;
  size_t mapped_ = 0;
  size_t size_ = 0;
};

void* run_body(void* argument) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
  (*body)();
  return nullptr;
}

int create_pthread(pthread_t& thread, std::function<void()>* body) noexcept {
  if (threadShortages > 0) return EAGAIN;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kThreadStackSize);
  const int error = pthread_create(&thread, &attributes, run_body, body);
  pthread_attr_destroy(&attributes);
  return error;
}

}  // namespace

uint64_t thread_id() noexcept {
  [[gnu::tls_model("initial-exec")]] static constinit thread_local uint64_t id = 0;
  if (id == 0) [[unlikely]] {
    id = static_cast<uint64_t>(gettid());
  }
  return id;
}

uint64_t process_id() noexcept { return static_cast<uint64_t>(getpid()); }

uint32_t processor_count() noexcept {
  return static_cast<uint32_t>(std::max<int64_t>(sysconf(_SC_NPROCESSORS_ONLN), 1));
}

uint64_t thread_cpu_time() noexcept { return read_cpu_clock(CLOCK_THREAD_CPUTIME_ID).value_or(0); }

std::optional<uint64_t> thread_cpu_time(uint64_t threadId) noexcept {
  // The kernel names a thread's clock by the complement of its ID, above three bits that say "one thread, all time".
  constexpr uint32_t kKindBits = 3;
  constexpr uint32_t kThreadSchedulerClock = 6;
  if (threadId == 0 || threadId > (INT32_MAX >> kKindBits)) return std::nullopt;
  return read_cpu_clock(static_cast<clockid_t>(~static_cast<uint32_t>(threadId) << kKindBits | kThreadSchedulerClock));
}

std::optional<StackBounds> stack_bounds() noexcept {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return std::nullopt;
  void* start = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attributes, &start, &size);
  pthread_attr_destroy(&attributes);
  const auto low = reinterpret_cast<uintptr_t>(start);
  return StackBounds{low, low + size};
}

std::optional<size_t> reserve_overflow_stack(size_t bytes) noexcept {
  static thread_local OverflowStack stack;
  const size_t previous = stack.size();
  if (bytes > previous && !stack.grow(bytes)) return std::nullopt;
  return previous;
}

bool raise_thread_priority() noexcept {
  return setpriority(PRIO_PROCESS, static_cast<id_t>(thread_id()), kHighPriorityNiceness) == 0;
}

void exit_immediately(int exitCode) noexcept { _exit(exitCode); }

SystemThread::~SystemThread() {
  if (handle_) pthread_detach(*handle_);
}

bool SystemThread::start(std::function<void()> body) {
  auto* const handedOver = new std::function<void()>(std::move(body));
  pthread_t thread{};
  if (const int error = create_pthread(thread, handedOver); error != 0) {
    delete handedOver;
    errno = error;
    return false;
  }
  handle_ = thread;
  return true;
}

void SystemThread::join() noexcept {
  if (handle_) pthread_join(*handle_, nullptr);
  handle_.reset();
}

ThreadShortage::ThreadShortage() noexcept { ++threadShortages; }

ThreadShortage::~ThreadShortage() { --threadShortages; }

TlsSlot::TlsSlot() noexcept {
  if (pthread_key_create(&key_, nullptr) != 0) std::abort();
}

TlsSlot::~TlsSlot() { pthread_key_delete(key_); }

uintptr_t TlsSlot::get() const noexcept { return reinterpret_cast<uintptr_t>(pthread_getspecific(key_)); }

void TlsSlot::set(uintptr_t value) const noexcept { pthread_setspecific(key_, reinterpret_cast<void*>(value)); }

bool is_only_thread() noexcept {
  // The folder has the two links of every folder, and one more for each thread.
  constexpr nlink_t kLinksWithOneThread = 3;
  struct stat tasks {};
  return stat("/proc/self/task", &tasks) == 0 && tasks.st_nlink == kLinksWithOneThread;
}

}  // namespace vorn::platform
