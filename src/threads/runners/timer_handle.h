#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace vorn {

/// One reference to a runner's timer, as the plain number that IThreadRunner hands out.
template <class Timer>
class TimerHandle {
 public:
  explicit TimerHandle(std::shared_ptr<Timer> timer)
      : reference_(std::make_unique<std::shared_ptr<Timer>>(std::move(timer))) {}

  /// Passes the reference to the number.
  uint64_t release() noexcept { return reinterpret_cast<uintptr_t>(reference_.release()); }

  /// Takes it back; the number is void afterwards.
  static std::shared_ptr<Timer> redeem(uint64_t number) noexcept {
    const Reference reference(reinterpret_cast<std::shared_ptr<Timer>*>(number));
    return std::move(*reference);
  }

 private:
  using Reference = std::unique_ptr<std::shared_ptr<Timer>>;

  Reference reference_;
};

}  // namespace vorn
