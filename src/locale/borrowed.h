#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

namespace vorn {

/// The use, for one scope, of an ICU object that is costly to set up and can't be shared between threads.
///
/// Each thread keeps the tools of each class that it used last, so borrowing takes no lock and usually makes nothing.
/// A Tool has a constructor from a key and `bool serves(key...) const`. While it is borrowed, nested calls can neither
/// get nor evict it.
template <class Tool>
class Borrowed {
 public:
  template <class... Key>
  explicit Borrowed(const Key&... key) : shelf_(Shelf::ofThisThread()) {
    if (shelf_) tool_ = shelf_->take(key...);
    if (!tool_) tool_ = std::make_unique<Tool>(key...);
  }

  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;

  ~Borrowed() {
    if (shelf_) shelf_->putFirst(std::move(tool_));
  }

  Tool* operator->() const noexcept { return tool_.get(); }

 private:
  class Shelf {
   public:
    /// Null once the thread's shelf is destroyed: destructors that run later still format and convert.
    static Shelf* ofThisThread() noexcept {
      if (destroyed_) return nullptr;
      thread_local Shelf shelf;
      return &shelf;
    }

    ~Shelf() { destroyed_ = true; }

    template <class... Key>
    std::unique_ptr<Tool> take(const Key&... key) {
      for (std::unique_ptr<Tool>& tool : tools_) {
        if (tool && tool->serves(key...)) return std::move(tool);
      }
      return nullptr;
    }

    /// Drops the tool that has gone unused the longest when there is no room.
    void putFirst(std::unique_ptr<Tool> tool) noexcept {
      const auto room = std::find(tools_.begin(), tools_.end() - 1, nullptr);
      std::move_backward(tools_.begin(), room, room + 1);
      tools_.front() = std::move(tool);
    }

   private:
    static constexpr size_t kCapacity = 16;
    static inline thread_local bool destroyed_ = false;

    std::array<std::unique_ptr<Tool>, kCapacity> tools_;
  };

  Shelf* shelf_;
  std::unique_ptr<Tool> tool_;
};

}  // namespace vorn
