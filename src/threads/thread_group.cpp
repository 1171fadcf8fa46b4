#include "threads/thread_group.h"

#include <utility>
#include <vector>

#include <halvo/monitors.h>

#include "threads/thread_job.h"

namespace vorn {

ThreadGroup::Lease::Lease(std::shared_ptr<ThreadGroup> group) noexcept : group_(std::move(group)) {
  if (!group_) return;
  const std::lock_guard lock(group_->mutex_);
  ++group_->leases_;
}

ThreadGroup::Lease::~Lease() {
  if (!group_) return;
  const std::lock_guard lock(group_->mutex_);
  --group_->leases_;
  group_->leaseEnded_.notify_all();
}

void ThreadGroup::setOpen(bool open) noexcept {
  const std::lock_guard lock(mutex_);
  open_ = open;
}

bool ThreadGroup::add(Thread* thread) {
  const std::lock_guard lock(mutex_);
  if (open_) members_.try_emplace(thread, thread);
  return open_;
}

SharedPtr<Thread> ThreadGroup::remove(Thread* thread) noexcept {
  const std::lock_guard lock(mutex_);
  return std::move(members_.extract(thread).mapped());
}

void ThreadGroup::awaitEnd() {
  awaitMembers();

  // A runner gets here when the thread that it drops held the last reference to the root process.
  const uint32_t ownLeases = ThreadJob::groupOfRunningJob() == this ? 1 : 0;
  std::unique_lock lock(mutex_);
  if (leases_ <= ownLeases) return;
  const halvo::SuspendScope suspended;
  leaseEnded_.wait(lock, [&] { return leases_ <= ownLeases; });
}

void ThreadGroup::awaitMembers() {
  // Only the semaphores are held: a reference to a timer's thread would hold up whoever stops it.
  std::vector<ISemaphoreBaseImpl> ends;
  {
    const std::lock_guard lock(mutex_);
    ends.reserve(members_.size());
    for (const auto& [address, member] : members_) ends.emplace_back(member->semaphore()->eventHandle());
  }
  for (ISemaphoreBaseImpl& end : ends) end.wait();
}

}  // namespace vorn
