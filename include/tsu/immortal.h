#pragma once

#include <utility>

namespace tsu {

/// Holds a `T` that is never destroyed, for a static that other statics' destructors or late threads may still use:
///
///     static tsu::Immortal<Registry> registry;
template <class T>
class Immortal {
 public:
  template <class... Args>
  constexpr explicit Immortal(Args&&... args) : object_(std::forward<Args>(args)...) {}
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;
  constexpr ~Immortal() {}

  constexpr T& operator*() noexcept { return object_; }
  constexpr const T& operator*() const noexcept { return object_; }
  constexpr T* operator->() noexcept { return &object_; }
  constexpr const T* operator->() const noexcept { return &object_; }

 private:
  union {
    T object_;
  };
};

}  // namespace tsu
