#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <vorn/threads/thread.h>

namespace vorn {

/// The threads that work for one Process, and the runners that still hold them. A thread's own lock comes before the
/// group's.
class ThreadGroup {
 public:
  /// A runner's hold on the group, from the start of a thread until the runner has let go of it and of its process.
  class Lease {
   public:
    /// A null group makes an empty lease.
    explicit Lease(std::shared_ptr<ThreadGroup> group) noexcept;
    Lease(Lease&&) noexcept = default;
    ~Lease();

    const ThreadGroup* group() const noexcept { return group_.get(); }

   private:
    std::shared_ptr<ThreadGroup> group_;
  };

  /// A group is closed at first, and accepts threads only while it is open.
  void open() noexcept { setOpen(true); }
  void close() noexcept { setOpen(false); }

  /// Takes a reference; false when the group is closed.
  bool add(Thread* thread);

  /// Hands back the group's reference.
  [[nodiscard]] SharedPtr<Thread> remove(Thread* thread) noexcept;

  /// Waits for the semaphore of every member, and then for every lease but the calling thread's own.
  void awaitEnd();

 private:
  void setOpen(bool open) noexcept;
  void awaitMembers();

  std::mutex mutex_;
  std::condition_variable leaseEnded_;
  std::unordered_map<const Thread*, SharedPtr<Thread>> members_;
  uint32_t leases_ = 0;
  bool open_ = false;
};

}  // namespace vorn
