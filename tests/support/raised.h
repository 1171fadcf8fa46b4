#pragma once

#include <optional>
#include <utility>

namespace vorn::test {

/// The reason of the `E` that `action` throws; nothing when it returns.
template <class E, class Action>
auto reason_raised(Action action) -> std::optional<decltype(std::declval<E>().reason())> {
  try {
    action();
  } catch (const E& exception) {
    return exception.reason();
  }
  return std::nullopt;
}

}  // namespace vorn::test
