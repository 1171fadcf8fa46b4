#pragma once

#include <memory>
#include <string_view>

#include "platform/threads/futex.h"

namespace vorn::platform {

/// A signal that threads wait for; not raised at first. It takes no resource of the system, and a waiter that has
/// passed may destroy it while `raise` is still returning.
class Event : public std::enable_shared_from_this<Event> {
 public:
  enum class Reset {
    Automatic,  ///< Each raise lets one waiter pass; raises that find no waiter count as one.
    Manual,     ///< A raise lets every waiter pass until `reset`.
  };

  explicit Event(Reset mode = Reset::Automatic) noexcept : mode_(mode) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  /// False when the time-out expired first.
  bool wait(uint32_t milliseconds = kForever) noexcept;

  void raise() noexcept;

  /// Lowers a manual event. Threads that were waiting when it was raised still pass.
  void reset() noexcept;

 protected:
  /// An automatic event whose state is in memory shared with other processes.
  explicit Event(FutexWord& shared) noexcept : word_(shared), scope_(FutexScope::System) {}

 private:
  bool takePermit(Deadline deadline) noexcept;
  bool awaitRaise(Deadline deadline) noexcept;

  FutexWord ownWord_ = 0;
  FutexWord& word_ = ownWord_;
  const Reset mode_ = Reset::Automatic;
  const FutexScope scope_ = FutexScope::Process;
};

enum class IfMissing { Create, Fail };

/// The automatic event of this name, shared by all processes of the user. It exists for as long as any of them holds
/// it. The empty name makes a new event that is shared with nobody. Null on failure.
std::shared_ptr<Event> open_named_event(std::u16string_view name, IfMissing ifMissing);

}  // namespace vorn::platform
