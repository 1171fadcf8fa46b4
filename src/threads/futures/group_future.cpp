/*
 * Joins several futures into one that completes when enough children have: the first for an
 * any-group, the last for an all-group. Children are given a GroupLink rather than the group, so a
 * subscription doesn't keep the group alive. The child whose completion brings the count to
 * needed_ gives the group its outcome. The destructor cuts the link and then unsubscribes, so a
 * late call from a child finds no group.
 */
#include <algorithm>
#include <atomic>
#include <mutex>

#include <vorn/base/io/failures.h>

#include "threads/futures/future_state.h"

namespace vorn {
namespace {

class GroupFuture;

/// The continuation through which children reach their group. A child that is completing can't be unsubscribed from,
/// so this may be called while the group is being destroyed, or later.
class GroupLink final : public Implements<GroupLink, IFutureContinuation> {
 public:
  explicit GroupLink(GroupFuture* group) noexcept : group_(group) {}

  void onComplete(IFuture* child) override;

  void cut() {
    const std::lock_guard lock(mutex_);
    group_ = nullptr;
  }

 private:
  InterfacePtr<GroupFuture> livingGroup();

  std::mutex mutex_;
  GroupFuture* group_;
};

FutureOutcome outcome_of(IFuture& future) {
  // Asked first, because a cancelled ReadyFuture answers false to isDone and would otherwise end
  // in the exception.
  if (future.isCancelled()) return FutureOutcome::cancellation();
  if (!future.isDone()) throw_illegal_state();
  return future.isSucceeded() ? FutureOutcome::success(future.get()) : FutureOutcome::failure(future.error());
}

class GroupFuture final : public Implements<GroupFuture, PendingFuture<IGroupFuture>> {
 public:
  static InterfacePtr<GroupFuture> create(const FutureList& children, size_t needed) {
    if (std::ranges::any_of(children, [](const auto& child) { return !child; })) throw_illegal_argument();
    // The group must be counted before a child that is already complete calls it.
    InterfacePtr<GroupFuture> group = make<GroupFuture>(children, needed);
    for (const auto& child : children) child->addContinuation(group->link_.get());
    // No child will ever call, so an empty group succeeds here with a null result.
    if (children.empty()) group->state_.complete(group.get(), FutureOutcome::success(nullptr));
    return group;
  }

  GroupFuture(const FutureList& children, size_t needed) : children_(children), needed_(needed) {}

  ~GroupFuture() {
    link_->cut();
    for (const auto& child : children_) child->removeContinuation(link_.get());
  }

  using Implements::tryAddRef;

  const FutureList& futures() override { return children_; }

  bool cancel() override {
    if (state_.isFinal()) return false;
    const InterfacePtr<GroupFuture> alive(this);
    for (const auto& child : children_) {
      if (child->cancel()) ++cancelled_;
    }
    // A child that cancels at once may have called childCompleted inside the loop and completed
    // the group already; complete then changes nothing, which is why the answer comes from the
    // status.
    if (cancelled_ == needed_) state_.complete(this, FutureOutcome::cancellation());
    return isCancelled();
  }

  void childCompleted(IFuture& child) {
    // The atomic increment lets exactly one child see needed_: of three children in an all-group,
    // the third to finish.
    if (++completed_ == needed_ && !state_.isFinal()) state_.complete(this, outcome_of(child));
  }

 private:
  const FutureList children_;
  const InterfacePtr<GroupLink> link_ = make<GroupLink>(this);
  const size_t needed_;
  std::atomic<size_t> cancelled_ = 0;
  std::atomic<size_t> completed_ = 0;
};

InterfacePtr<GroupFuture> GroupLink::livingGroup() {
  // Held over tryAddRef, so that a group already in its destructor waits in cut and can't be freed
  // between the test and the call.
  const std::lock_guard lock(mutex_);
  return InterfacePtr<GroupFuture>::adopt(group_ && group_->tryAddRef() ? group_ : nullptr);
}

void GroupLink::onComplete(IFuture* child) {
  if (const InterfacePtr<GroupFuture> group = livingGroup()) group->childCompleted(*child);
}

}  // namespace

InterfacePtr<IGroupFuture> create_any_complete_group_future(const FutureList& futures) {
  return GroupFuture::create(futures, 1);
}

InterfacePtr<IGroupFuture> create_all_complete_group_future(const FutureList& futures) {
  return GroupFuture::create(futures, futures.size());
}

}  // namespace vorn
