#pragma once

#include <functional>
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/script/value_changes.h>

namespace vorn::test {

/// Counts the changes that it is told of, and runs `reaction` for each.
struct ChangeSink final : Implements<ChangeSink, IValueChangeSink> {
  void changed() override {
    ++calls;
    if (reaction) reaction();
  }

  /// The calls since the last time that this was asked.
  int takeCalls() { return std::exchange(calls, 0); }

  using Implements::refcount;

  int calls = 0;
  std::function<void()> reaction;
};

}  // namespace vorn::test
