#pragma once

#include <optional>
#include <stdexcept>
#include <utility>

#include <vorn/base/strings.h>

// What an action throws. An exception that is no `E` passes through.

namespace vorn::test {

/// The `E` that `action` throws; nothing when it returns.
template <class E>
std::optional<E> raised(auto action) {
  try {
    action();
  } catch (const E& exception) {
    return exception;
  }
  return std::nullopt;
}

/// The same for an action that must throw: if it returns, std::logic_error fails the test.
template <class E>
E caught(auto action) {
  if (std::optional<E> exception = raised<E>(action)) return *exception;
  throw std::logic_error("nothing was thrown");
}

template <class E>
auto reason_raised(auto action) -> std::optional<decltype(std::declval<E>().reason())> {
  const std::optional<E> exception = raised<E>(action);
  return exception ? std::optional(exception->reason()) : std::nullopt;
}

/// The description of what is raised.
template <class E>
std::optional<WString> error_of(auto action) {
  const std::optional<E> exception = raised<E>(action);
  return exception ? std::optional(exception->descr()) : std::nullopt;
}

}  // namespace vorn::test
